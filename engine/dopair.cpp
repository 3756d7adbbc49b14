// SPDX-License-Identifier: MIT
// The substitution driver. One call reads one pair or command through
// getsub and applies it: an ordinary or mapping pair goes to dosubs, which
// writes the new text into the other buffer, and the buffers flip (a pair that
// finds nothing leaves the text in the current buffer, and one that never
// lengthens it changes it there); a selecting pair locates one occurrence
// and selects it, copies it to the memory, changes its case or only counts
// it.
//
// Selection levels keep the text around each selected occurrence at the
// top of both buffers: level j's saved prefix at levtop(j)+1..levsuf(j)-1
// and its saved suffix at levsuf(j)..levtop(j-1). Both buffers hold the
// same saved regions, so either can become the current one.
#include "engine/dopair.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/output.h"
#include "engine/dosubs.h"
#include "engine/fatal.h"
#include "engine/getsub.h"
#include "engine/language.h"
#include "engine/run_state.h"

namespace engine {

namespace {

// Largest buffer whose positions stay clear of the count range.
constexpr int32_t kMaxBufsiz = kMaxCount / 2 - 2;

// Columns of the original and bytes of the substitution in the report.
constexpr int32_t kReportColumns = 79;
constexpr int32_t kReportSubstitution = 22;

// The current text (S) and the other buffer (D).
struct BufferView {
  uint8_t* cur;
  int32_t& curlen;
  uint8_t* other;
  int32_t& otherlen;
};

BufferView view(TextBuffers& text) {
  return {text.current(), text.current_len(), text.other(), text.other_len()};
}

// Copies n bytes from[first..] to to[at..], positions counted from 1; the
// two stretches never overlap.
void copy_bytes(const uint8_t* from, int32_t first, int32_t n, uint8_t* to, int32_t at) {
  if (n > 0) std::memcpy(to + at - 1, from + first - 1, static_cast<size_t>(n));
}

void initialise(RunState& run, const TextBuffers& text, Memory& mem) {
  Cmpair& cmpair = run.cmpair;
  run.init = false;
  run.text_index.forget();
  if (text.bufsiz > kMaxBufsiz) {
    fatal("Program error: buffer size exceeds 123456788/2-2 limit");
  }
  mem.memmax = -1;
  cmpair.levnum = 0;
  cmpair.levtop[0] = text.bufsiz;
  cmpair.totchg = 0;
  cmpair.totfnd = 0;
  cmpair.totunc = 0;
  cmpair.totfal = 0;
  cmpair.xmark = -1;
}

// Makes the occurrence b..e of the current text the current text of a new
// level; the text before and after it goes to the top of both buffers.
void select(Cmpair& cmpair, TextBuffers& text, int32_t b, int32_t e) {
  if (cmpair.levnum >= kMaxLevels) fatal("Too many selection levels");
  BufferView v = view(text);
  const int32_t len = v.curlen;
  const int32_t top = cmpair.levtop[cmpair.levnum];
  ++cmpair.levnum;
  const int32_t sel = e - b + 1;
  const int32_t l = top - len + sel;
  cmpair.levtop[cmpair.levnum] = l;
  cmpair.levsuf[cmpair.levnum] = l + b;
  copy_bytes(v.cur, b, sel, v.other, 1);
  v.otherlen = sel;
  copy_bytes(v.cur, 1, b - 1, v.other, l + 1);
  copy_bytes(v.cur, e + 1, len - e, v.other, l + b);
  copy_bytes(v.other, l + 1, top - l, v.cur, l + 1);
  text.flip();
}

// Puts the current text back between the saved prefix and suffix of the
// innermost level.
void deselect(Cmpair& cmpair, TextBuffers& text) {
  BufferView v = view(text);
  const int32_t j = cmpair.levnum;
  const int32_t top = cmpair.levtop[j];
  const int32_t suf = cmpair.levsuf[j];
  const int32_t outer = cmpair.levtop[j - 1];
  const int32_t prefix = suf - 1 - top;
  const int32_t len = v.curlen;
  copy_bytes(v.cur, top + 1, prefix, v.other, 1);
  copy_bytes(v.cur, 1, len, v.other, prefix + 1);
  copy_bytes(v.cur, suf, outer - suf + 1, v.other, prefix + len + 1);
  v.otherlen = prefix + len + (outer - suf + 1);
  text.flip();
  --cmpair.levnum;
}

// The letter a value 0..31 or 127 is written with after a backslash.
char code_character(int v) {
  if (v == 0) return ' ';
  if (v <= 26) return static_cast<char>(v + 64);
  if (v <= 29) return static_cast<char>('7' + v - 27);
  if (v <= 31) return static_cast<char>('0' + v - 30);
  return '2';  // 127
}

std::string count10(int32_t n) {
  char field[16];
  std::snprintf(field, sizeof field, "%10d", static_cast<int>(n));
  return field;
}

// The first n bytes of trnstr, anything outside 32..126 shown as "?".
std::string printable(const uint8_t* bytes, int32_t n) {
  std::string shown;
  for (int32_t q = 0; q < n; ++q) {
    const uint8_t c = bytes[q];
    shown += (c >= 32 && c <= 126) ? static_cast<char>(c) : '?';
  }
  return shown;
}

void report(const CompiledPair& pair, const FoundRecord& found, bool selecting, int32_t pchang) {
  std::string line1;
  std::string line2;
  const int32_t columns = std::min(pair.orgmax, kReportColumns);
  for (int32_t i = 0; i < columns; ++i) {
    const uint8_t code = pair.orgmod[i];
    const uint8_t c = pair.orgstr[i];
    if (code != 0) {
      line1 += code == '&' ? '(' : code == '*' ? ')' : static_cast<char>(code);
      line2 += ' ';
    } else if (c >= 32 && c <= 126) {
      line1 += ' ';
      line2 += static_cast<char>(c);
    } else if (c >= 160 && c <= 254) {
      line1 += '3';
      line2 += static_cast<char>(c);
    } else if (c < 128) {
      line1 += '\\';
      line2 += code_character(c);
    } else {
      line1 += '/';
      line2 += code_character(c - 128);
    }
  }
  std::string line3 =
      "   found:" + count10(found.nfound) + "   changed:" + count10(pchang) + "   substitution:";
  if (selecting) {
    line3 += '\\';
    line3 += static_cast<char>(pair.trnstr[0]);
    if (pair.trnmax != kNoCount) line3 += count10(-pair.trnmax);
  } else if (pair.trnmax >= 0) {
    line3 += ' ';
    line3 += printable(pair.trnstr, std::min(pair.trnmax, kReportSubstitution));
  } else {
    line3 += '\\';
    line3 += printable(pair.trnstr, std::min(-pair.trnmax, kReportSubstitution));
  }
  suite::write_out(line1 + "\n" + line2 + "\n" + line3 + "\n");
}

// Replaces the "\m" original by the memory text, every byte literal. An
// empty memory gives a negated group of any byte or the end of the text,
// which matches nowhere.
void memory_as_original(CompiledPair& pair, const Memory& mem) {
  if (mem.memmax < 0) fatal("Nothing stored to use as original");
  if (mem.memmax > 0) {
    if (mem.memmax > pair.orgsiz) fatal("Original too long");
    pair.orgmax = mem.memmax;
    std::copy(mem.memstr, mem.memstr + mem.memmax, pair.orgstr);
    std::fill(pair.orgmod, pair.orgmod + mem.memmax, 0);
  } else {
    constexpr std::string_view kNever = "~&a]*";
    if (pair.orgsiz < static_cast<int32_t>(kNever.size())) fatal("Original too long");
    pair.orgmax = static_cast<int32_t>(kNever.size());
    std::fill(pair.orgstr, pair.orgstr + kNever.size(), 0);
    std::copy(kNever.begin(), kNever.end(), pair.orgmod);
  }
}

// Acts on the original specials d, r and x; returns the call's result.
int32_t original_command(Cmpair& cmpair, const CompiledPair& pair, TextBuffers& text) {
  switch (pair.orgmod[0]) {
    case 'd': {
      int32_t n = -pair.orgmax;
      if (n == -kNoCount) n = cmpair.levnum;
      if (n > cmpair.levnum) fatal("There are not so many selection levels");
      for (int32_t q = 0; q < n; ++q) deselect(cmpair, text);
      return kPairDone;
    }
    case 'r':
      return kReopen;
    default:  // 'x'
      if (cmpair.totchg > cmpair.xmark) {
        cmpair.xmark = cmpair.totchg;
        return kPairDone;
      }
      return kSourceEnd;
  }
}

// Changes the case of the occurrence b..e in place: to capitals for "^",
// to small letters for "v". True if any byte changed.
bool change_case(uint8_t* text, int32_t b, int32_t e, bool to_capitals) {
  const uint8_t first = to_capitals ? 'a' : 'A';
  const int shift = to_capitals ? -32 : 32;
  bool changed = false;
  for (int32_t p = b; p <= e; ++p) {
    uint8_t& c = text[p - 1];
    if (c >= first && c <= first + 25) {
      c = static_cast<uint8_t>(c + shift);
      changed = true;
    }
  }
  return changed;
}

// Acts on the occurrence located by a selecting pair. A selection
// forgets the index of the text; a case change adds the byte pairs it
// makes.
void act_on_occurrence(Cmpair& cmpair, uint8_t letter, Memory& mem, TextBuffers& text,
                       TextIndex& index, int32_t& pchang) {
  const int32_t b = cmpair.found.fndbeg;
  const int32_t e = cmpair.found.fndend;
  BufferView v = view(text);
  switch (letter) {
    case 's':
      index.forget();
      select(cmpair, text, b, e);
      break;
    case 'c':
      if (e - b + 1 > mem.memsiz) fatal("memory exceeded");
      copy_bytes(v.cur, b, e - b + 1, mem.memstr, 1);
      mem.memmax = e - b + 1;
      break;
    case '^':
    case 'v':
      if (change_case(v.cur, b, e, letter == '^')) {
        pchang = 1;
        index.add_written(v.cur, b - 1, e, e < v.curlen, e < v.curlen ? v.cur[e] : 0);
      }
      break;
    default:  // 'f' only counts
      break;
  }
}

}  // namespace

void dopair_start(RunState& run, const TextBuffers& text, Memory& mem) {
  initialise(run, text, mem);
}

int32_t dopair(RunState& run, int32_t reset, int32_t verbos, int32_t sbchan,
               std::string_view sbname, CompiledPair& pair, Memory& mem, TextBuffers& text,
               int32_t& pfound, int32_t& pchang) {
  if (run.init || reset != 0) initialise(run, text, mem);
  Cmpair& cmpair = run.cmpair;
  const int32_t newsiz = cmpair.levtop[cmpair.levnum];

  if (run.pair_cache != nullptr) {
    run.pair_cache->next(run, sbchan, sbname, pair);
  } else {
    getsub(run, sbchan, sbname, pair);
  }
  if (pair.orgmax == 0) return kSourceEnd;
  PairObserver* const observer = run.observer;
  // 'm' for a "\m" original, before the memory takes its place.
  const uint8_t original_special = pair.orgmax < 0 ? pair.orgmod[0] : uint8_t{0};
  if (pair.orgmax < 0) {
    if (pair.orgmod[0] != 'm') {
      // A deselection puts back text that the index does not hold.
      if (pair.orgmod[0] == 'd') run.text_index.forget();
      const int32_t result = original_command(cmpair, pair, text);
      if (result == kReopen) {
        run.pass_top = run.getsub_state.linect;
        if (observer != nullptr) observer->rewound();
      }
      return result;
    }
    memory_as_original(pair, mem);
  }

  const bool selecting =
      pair.trnmax < 0 && kTrnspn.find(static_cast<char>(pair.trnstr[0])) != kTrnspn.npos;
  // The substitution special, before the memory takes the place of a "\m".
  PairRecord record{run.getsub_state.pair_line - run.pass_top + 1,
                    original_special,
                    pair.trnmax < 0 ? pair.trnstr[0] : uint8_t{0},
                    0,
                    0,
                    cmpair.levnum};
  if (pair.trnmax < 0 && pair.trnstr[0] == 'm') {
    if (mem.memmax < 0) fatal("Nothing stored to use as substitution");
    if (mem.memmax > pair.trnsiz) fatal("Substitution too long");
    pair.trnmax = mem.memmax;
    std::copy(mem.memstr, mem.memstr + mem.memmax, pair.trnstr);
  }

  FoundRecord& found = cmpair.found;
  if (selecting && pair.orgmax == 3 && pair.orgmod[0] == 'a' && pair.orgmod[1] == '?' &&
      pair.orgmod[2] == 'a') {
    // "\a\?\a" is the whole text, also when it is empty.
    found.nfound = 1;
    found.fndbeg = 1;
    found.fndend = view(text).curlen;
    pchang = 0;
  } else {
    BufferView v = view(text);
    // The new text is in the other buffer only when dosubs wrote it there;
    // otherwise the text is still, or again, in the current one.
    int32_t newlen = 0;
    switch (dosubs(run.matcher, pair, newsiz, v.curlen, v.cur, newlen, v.other, found, pchang,
                   &run.text_index, observer)) {
      case Applied::kNewText:
        v.otherlen = newlen;
        text.flip();
        break;
      case Applied::kInPlace:
        v.curlen = newlen;
        break;
      case Applied::kUnchanged:
        break;
    }
  }

  pfound = found.nfound;
  cmpair.totchg += pchang;
  cmpair.totfnd += found.nfound;
  if (selecting && pair.trnmax == kNoCount) {
    if (found.nfound <= 0) ++cmpair.totfal;
  } else if (selecting) {
    if (found.nfound < -pair.trnmax) ++cmpair.totfal;
  } else {
    if (found.nfound <= 0) ++cmpair.totfal;
    cmpair.totunc += found.nfound - pchang;
  }
  if (verbos != 0) report(pair, found, selecting, pchang);
  if (observer == nullptr) {
    if (selecting) act_on_occurrence(cmpair, pair.trnstr[0], mem, text, run.text_index, pchang);
    return kPairDone;
  }
  record.found = found.nfound;
  record.changed = pchang;
  if (!selecting) {
    const BufferView v = view(text);
    observer->applied(record, v.cur, v.curlen);
    return kPairDone;
  }
  // The occurrence located, if any; a selection is shown in the text it
  // is taken from, a case change after it.
  const bool located = pair.trnmax == kNoCount ? found.nfound > 0 : found.nfound >= -pair.trnmax;
  const uint8_t letter = pair.trnstr[0];
  if (letter == 's') {
    const BufferView v = view(text);
    if (located) observer->occurrence(found.fndbeg - 1, found.fndend, false);
    observer->applied(record, v.cur, v.curlen);
  }
  const int32_t reported = pchang;
  act_on_occurrence(cmpair, letter, mem, text, run.text_index, pchang);
  if (letter != 's') {
    const BufferView v = view(text);
    if (located) observer->occurrence(found.fndbeg - 1, found.fndend, pchang != reported);
    observer->applied(record, v.cur, v.curlen);
  }
  return kPairDone;
}

}  // namespace engine
