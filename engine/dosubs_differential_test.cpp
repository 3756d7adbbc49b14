// SPDX-License-Identifier: MIT
// The fast matcher compared with the reference matcher (tests/reference),
// which reads the written pair itself and shares no code with the engine:
// on every small pair and text of a few pieces and letters, and on seeded
// random pairs and texts. Written pairs are compiled by getsub for the
// engine, so that only pairs the compiler really produces are compared,
// and read by the reference from the same lines; originals built directly
// from random codes, including combinations the compiler rejects and codes
// it never writes, reach the reference as the compiled pair. Every outcome
// must agree: the new text and its length, the counts, the located
// stretch, and the exact output of a fatal end. Each test runs at every
// vector width the processor has.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/program_exit.h"
#include "engine/dosubs.h"
#include "engine/getsub.h"
#include "engine/intio.h"
#include "engine/matcher.h"
#include "engine/run_state.h"
#include "engine/text_index.h"
#include "tests/reference/dosubs_reference.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/pair_store.h"
#include "tests/support/vector_widths.h"

namespace engine {
namespace {

using testsupport::compile_pair;
using testsupport::PairStore;

constexpr int32_t kUntouched = -77;   // what newlen and the record hold before a call
constexpr uint8_t kUnwritten = 0xEE;  // what the other buffer holds before a call

std::string shown(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    }
  }
  return out;
}

struct Outcome {
  bool fatal = false;
  std::string output;  // what the call wrote: a fatal end's lines
  Applied applied = Applied::kUnchanged;
  int32_t newlen = kUntouched;
  std::string newtext;  // from the buffer applied names
  FoundRecord found{kUntouched, kUntouched, kUntouched};
  int32_t pchang = kUntouched;
  bool old_kept = true;    // the old text's buffer holds the old text
  bool other_kept = true;  // the other buffer holds what it held
};

// Calls the matcher with a copy of the text as the old buffer and a
// buffer of newsiz bytes as the new one; what it writes is taken from the
// capture, which stays open.
template <typename Call>
Outcome run(Call call, const std::string& text, int32_t newsiz,
            testsupport::CapturedStdout& capture) {
  Outcome o;
  // The same buffers for all calls, refilled so that no byte carries over.
  static std::vector<uint8_t> oldstr;
  static std::vector<uint8_t> newstr;
  oldstr.assign(text.begin(), text.end());
  oldstr.push_back(kUnwritten);
  newstr.assign(static_cast<size_t>(std::max(newsiz, 1)), kUnwritten);
  try {
    o.applied = call(oldstr.data(), newstr.data(), o.newlen, o.found, o.pchang);
  } catch (const suite::ProgramExit& e) {
    o.fatal = true;
    EXPECT_EQ(e.code, 1);
  }
  o.output = capture.taken();
  const std::vector<uint8_t>& holder = o.applied == Applied::kInPlace ? oldstr : newstr;
  if (o.newlen >= 0 && o.newlen <= static_cast<int32_t>(holder.size())) {
    o.newtext.assign(holder.begin(), holder.begin() + o.newlen);
  }
  o.old_kept =
      std::string(oldstr.begin(), oldstr.begin() + static_cast<ptrdiff_t>(text.size())) == text;
  o.other_kept =
      std::all_of(newstr.begin(), newstr.end(), [](uint8_t b) { return b == kUnwritten; });
  return o;
}

// What the two matchers did with one pair and text, and whether they
// agree; a mismatch is reported with everything needed to repeat it.
// Standard output is caught for as long as a tally lives: a capture made
// and ended for each of a million calls would take most of the test's time
// where the descriptor calls are slow (under wine).
struct Tally {
  int cases = 0, found = 0, in_place = 0, out_of_storage = 0, program_errors = 0, failures = 0;
  int ruled_out = 0;  // found nothing without a search: the index ruled the pair out
  testsupport::CapturedStdout capture;
};

// What the reference makes of the pair.
Outcome reference_outcome(const reference::Pair& pair, const std::string& text, int32_t newsiz) {
  const reference::Result r = reference::apply(pair, text, newsiz);
  Outcome o;
  o.fatal = !r.end.empty();
  o.output = r.end;
  o.newtext = r.newtext;
  o.newlen = static_cast<int32_t>(r.newtext.size());
  o.found = {r.nfound, r.fndbeg, r.fndend};
  o.pchang = r.pchang;
  return o;
}

// The matcher's tables: large, so one for the whole test program, whose
// settings a test may change (Matcher::simulate_all).
MatcherTables& shared_tables() {
  static MatcherTables tables;
  return tables;
}

// The engine applies pair, the reference ref_pair, the same pair as the
// reference reads it.
void compare(const CompiledPair& pair, const reference::Pair& ref_pair, const std::string& text,
             int32_t newsiz, const std::string& label, Tally& tally) {
  const int32_t oldlen = static_cast<int32_t>(text.size());
  const Outcome ref = reference_outcome(ref_pair, text, newsiz);
  // The index of the old text: the call may rule the pair out by it, and
  // must keep it for the new text.
  static TextIndex index;
  const Outcome fast = run(
      [&](uint8_t* oldstr, uint8_t* newstr, int32_t& newlen, FoundRecord& found, int32_t& pchang) {
        index.build(oldstr, oldlen);
        return dosubs(shared_tables(), pair, newsiz, oldlen, oldstr, newlen, newstr, found, pchang,
                      &index);
      },
      text, newsiz, tally.capture);
  ++tally.cases;
  const Matcher& matcher = shared_tables().get();
  if (!fast.fatal && fast.found.nfound == 0 && !matcher.has_error() &&
      !index.may_match(matcher.original())) {
    ++tally.ruled_out;
  }
  const bool locating =
      pair.trnmax < 0 &&
      std::string_view("cfsv^").find(static_cast<char>(pair.trnstr[0])) != std::string_view::npos;
  std::string why;
  if (ref.fatal || fast.fatal) {
    if (ref.fatal != fast.fatal || ref.output != fast.output) why = "fatal end";
    if (ref.output.find("Out of storage") != std::string::npos) ++tally.out_of_storage;
    if (ref.output.find("Program error") != std::string::npos) ++tally.program_errors;
  } else if (ref.found.nfound != fast.found.nfound || ref.pchang != fast.pchang ||
             !fast.output.empty()) {
    why = "counts";
  } else if (locating) {
    if (ref.found.fndbeg != fast.found.fndbeg || ref.found.fndend != fast.found.fndend) {
      why = "located stretch";
    } else if (fast.applied != Applied::kUnchanged || fast.newlen != kUntouched || !fast.old_kept ||
               !fast.other_kept) {
      why = "locating pair wrote a new text";
    }
  } else if (ref.found.nfound == 0) {
    if (fast.applied != Applied::kUnchanged || fast.newlen != kUntouched || !fast.old_kept ||
        !fast.other_kept || ref.newtext != text) {
      why = "unchanged text";
    }
  } else if (fast.applied == Applied::kUnchanged || ref.newlen != fast.newlen ||
             ref.newtext != fast.newtext) {
    why = "new text";
  } else if (fast.applied == Applied::kInPlace ? !fast.other_kept : !fast.old_kept) {
    why = "the buffer that does not hold the new text was written";
  }
  if (why.empty() && !fast.fatal && fast.applied != Applied::kUnchanged) {
    TextIndex fresh;
    fresh.build(reinterpret_cast<const uint8_t*>(fast.newtext.data()), fast.newlen);
    if (!index.covers(fresh)) why = "the index lacks a byte pair of the new text";
  }
  if (!ref.fatal && ref.found.nfound > 0) ++tally.found;
  if (!fast.fatal && fast.applied == Applied::kInPlace) ++tally.in_place;
  if (why.empty()) return;
  ++tally.failures;
  ADD_FAILURE() << why << ": " << label << "\ntext \"" << shown(text) << "\" newsiz " << newsiz
                << "\nreference: fatal " << ref.fatal << " \"" << shown(ref.output) << "\" nfound "
                << ref.found.nfound << " pchang " << ref.pchang << " fnd " << ref.found.fndbeg
                << ".." << ref.found.fndend << " newlen " << ref.newlen << " \""
                << shown(ref.newtext) << "\"\nfast:      fatal " << fast.fatal << " \""
                << shown(fast.output) << "\" nfound " << fast.found.nfound << " pchang "
                << fast.pchang << " fnd " << fast.found.fndbeg << ".." << fast.found.fndend
                << " newlen " << fast.newlen << " applied " << static_cast<int>(fast.applied)
                << " kept " << fast.old_kept << fast.other_kept << " \"" << shown(fast.newtext)
                << "\"";
}

// The pair as written: compiled by getsub for the engine into store, and
// read by the reference from the same lines into ref_pair. False when the
// compiler refuses it; a pair the compiler takes and the reference cannot
// read fails the test.
bool take_written(PairStore& store, reference::Pair& ref_pair, const std::string& original,
                  const std::string& substitution, Tally& tally) {
  if (!compile_pair(store, original, substitution, &tally.capture)) return false;
  std::optional<reference::Pair> read = reference::parse(original, substitution);
  if (!read) {
    ++tally.failures;
    ADD_FAILURE() << "the reference cannot read " << shown(original) << " / "
                  << shown(substitution);
    return false;
  }
  ref_pair = std::move(*read);
  return true;
}

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return below(100) < percent; }
  char pick(std::string_view from) {
    return from[static_cast<size_t>(below(static_cast<int>(from.size())))];
  }

  // A character of an original or substitution, written in the language.
  std::string character() {
    switch (below(12)) {
      case 0:
        return "\\\\";  // the backslash
      case 1:
        return "\\ ";  // NUL
      case 2:
        return "\\J";  // line feed
      case 3:
        return "\\3a";  // 225
      case 4:
        return std::string(1, pick("xz -<>'\"\t0+9"));
      default:
        return std::string(1, pick("abAB"));
    }
  }

  std::string class_code() { return std::string("\\") + pick("'_+56alu]"); }

  std::string member() {
    const int r = below(10);
    if (r < 5) return character();
    if (r < 8) return class_code();
    return chance(50) ? "\\-" : "\\=";
  }

  std::string atom() {
    const int r = below(20);
    if (r < 11) return character();
    if (r < 16) return class_code();
    std::string group = chance(80) ? "\\&" : "\\(";
    for (int n = below(4); n > 0; --n) group += member();
    return group + (chance(80) ? "\\*" : "\\)");
  }

  std::string original() {
    std::string o;
    for (int n = 1 + below(6); n > 0; --n) {
      if (chance(10)) o += chance(60) ? "\\-" : "\\=";
      if (chance(10)) {
        // One or more: the same atom once and then repeated, as in "\l\?\l".
        const std::string a = atom();
        o += a + "\\?" + a;
        continue;
      }
      if (chance(20)) o += "\\?";
      if (chance(15)) o += "\\~";
      o += atom();
    }
    return o;
  }

  std::string substitution() {
    const int r = below(20);
    if (r < 8) {
      std::string s;
      for (int n = below(5); n > 0; --n)
        s += chance(85) ? std::string(1, pick("abAB-")) : character();
      return s;
    }
    if (r < 13) {
      // A counted special, with or without its count.
      std::string s = std::string("\\") + pick("cfsv^");
      if (chance(60)) s += static_cast<char>('1' + below(4));
      return s;
    }
    switch (below(5)) {
      case 0:
        return "\\l";
      case 1:
        return "\\u";
      case 2:
        return "\\x";
      case 3: {
        std::string s = std::string("\\e") + pick("abAB-");
        for (int n = below(3); n > 0; --n) s += pick("abAB-");
        return s + pick("xyab");
      }
      default: {
        std::string s = std::string("\\r") + pick("abAB-");
        for (int n = below(4); n > 0; --n) s += pick("abAB-xy");
        return s;
      }
    }
  }

  std::string text() {
    static constexpr std::string_view kAlphabets[] = {"ab", "abAB", "aAbB -1\n", "aAbBxz\t'\"+9<>"};
    // Mostly short texts; long ones reach the vector scans, which look at
    // 16, 32 or 64 start positions at a time.
    const int r = below(20);
    const int len = r == 0 ? 0 : r < 17 ? below(40) : 64 + below(240);
    std::string t;
    if (chance(10)) {
      // A long text of common bytes with a few clusters of rare ones, for
      // searches that look for the rarest byte of the original.
      for (int n = 64 + below(200); n > 0; --n) t += pick("ab \n");
      for (int n = 1 + below(4); n > 0; --n) {
        std::string cluster;
        for (int m = 1 + below(3); m > 0; --m) cluster += pick("AB");
        t.insert(static_cast<size_t>(below(static_cast<int>(t.size()))), cluster);
      }
    } else if (chance(15)) {
      for (int n = 0; n < len; ++n) t += static_cast<char>(below(256));
    } else {
      const std::string_view alphabet = kAlphabets[below(4)];
      for (int n = 0; n < len; ++n) t += pick(alphabet);
      // Now and then a byte from outside, as the originals' escapes are.
      if (len > 0 && chance(30))
        t[static_cast<size_t>(below(len))] = pick(std::string_view("\\\0\xe1", 3));
    }
    return t;
  }

  // Rows of one letter, long and short, now and then another byte: len
  // bytes.
  std::string rows(int len) {
    std::string text;
    const int letters = 1 + below(3);
    while (static_cast<int>(text.size()) < len) {
      text.append(static_cast<size_t>(1 + below(chance(50) ? 4 : 200)), "ab<"[below(letters)]);
      if (chance(10)) text += pick("cB1 ");
    }
    text.resize(static_cast<size_t>(len));
    return text;
  }

  // Mostly room to spare, sometimes about as much as the text needs.
  int32_t newsiz(const std::string& text) {
    if (chance(70)) return 2000;
    return below(static_cast<int>(text.size()) * 2 + 6);
  }

 private:
  std::mt19937 rng_;
};

// Every original of up to three pieces from a small set, with every
// substitution of a small set, on every text of up to three letters of
// "aAb" and of four or five of "ab": each limit the text fits or just
// misses, or room to spare. Texts this short never reach the vector scans,
// so one width does.
TEST(DosubsDifferentialTest, EverySmallPairAgreesWithTheReference) {
  static constexpr std::array<std::string_view, 10> kPieces = {
      "a", "b", R"(\a)", R"(\])", R"(\~a)", R"(\?a)", R"(\?\~b)", R"(\&ab\*)", R"(\-)", R"(\l)"};
  // "\raa" puts back what it takes: no change.
  static constexpr std::array<std::string_view, 9> kSubstitutions = {
      "", "X", R"(\u)", R"(\x)", R"(\rab)", R"(\raa)", R"(\eabX)", R"(\f)", R"(\f2)"};
  std::vector<std::string> originals;
  for (std::string_view p : kPieces) {
    originals.emplace_back(p);
    for (std::string_view q : kPieces) {
      originals.push_back(std::string(p) + std::string(q));
      for (std::string_view r : kPieces) {
        originals.push_back(std::string(p) + std::string(q) + std::string(r));
      }
    }
  }
  std::vector<std::string> texts = {""};
  for (size_t from = 0; texts.back().size() < 5;) {
    const size_t to = texts.size();
    const std::string_view letters = texts.back().size() < 3 ? "aAb" : "ab";
    for (size_t k = from; k < to; ++k) {
      if (texts[k].find('A') != std::string::npos && texts[k].size() >= 3) continue;
      for (char c : letters) texts.push_back(texts[k] + c);
    }
    from = to;
  }
  Tally tally;
  PairStore store;
  reference::Pair ref_pair;
  int pairs = 0;
  for (const std::string& original : originals) {
    for (std::string_view substitution : kSubstitutions) {
      if (tally.failures >= 5) break;
      if (!take_written(store, ref_pair, original, std::string(substitution), tally)) continue;
      ++pairs;
      const std::string label = original + " / " + std::string(substitution);
      for (const std::string& text : texts) {
        const int32_t len = static_cast<int32_t>(text.size());
        const int32_t newsiz = std::array<int32_t, 3>{2000, len, len + 1}[(pairs + len) % 3];
        compare(store.pair, ref_pair, text, newsiz, label, tally);
      }
    }
  }
  EXPECT_GT(pairs, 9000);
  EXPECT_GT(tally.found, tally.cases / 5);
  EXPECT_GT(tally.out_of_storage, 1000);
  EXPECT_GT(tally.ruled_out, tally.cases / 20);
}

TEST(DosubsDifferentialTest, CompiledPairsAgreeWithTheReference) {
  at_every_width(shared_tables().get(), [&] {
    Generator gen(20261215);
    Tally tally;
    int compiled = 0;
    int n = 0;
    PairStore store;
    reference::Pair ref_pair;
    for (; n < 12000 && tally.failures < 5; ++n) {
      const std::string original = gen.original();
      const std::string substitution = gen.substitution();
      if (!take_written(store, ref_pair, original, substitution, tally)) continue;
      ++compiled;
      for (int t = 0; t < 3; ++t) {
        const std::string text = gen.text();
        compare(store.pair, ref_pair, text, gen.newsiz(text), original + " / " + substitution,
                tally);
      }
    }
    // The generator must keep producing pairs that compile, find and fail.
    EXPECT_GT(compiled, n * 3 / 4);
    EXPECT_GT(tally.found, tally.cases / 10);
    EXPECT_GT(tally.in_place, tally.found / 10);
    EXPECT_GT(tally.out_of_storage, 100);
    EXPECT_GT(tally.ruled_out, tally.cases / 20);
  });
}

// Originals built from random codes: any order of switches, negation,
// repetition and groups, characters at command positions, and codes the
// compiler never writes.
TEST(DosubsDifferentialTest, ConstructedOriginalsAgreeWithTheReference) {
  at_every_width(shared_tables().get(), [&] {
    static constexpr std::string_view kCodes = "=-~?&*'_+56alu]";
    Generator gen(777);
    Tally tally;
    PairStore store;
    PairStore written;
    for (int n = 0; n < 12000 && tally.failures < 5; ++n) {
      const int32_t orgmax = 1 + gen.below(8);
      std::string label = "codes";
      bool in_group = false;
      for (int32_t k = 0; k < orgmax; ++k) {
        uint8_t c = 0;
        uint8_t code = 0;
        const int r = gen.below(20);
        if (r < 7) {
          c = static_cast<uint8_t>(gen.pick("abAB"));
        } else if (r < 18) {
          code = static_cast<uint8_t>(gen.pick(kCodes));
          if (gen.chance(3)) c = 'a';  // a character wins over the code
        } else if (r < 19) {
          code = 0;  // NUL
        } else {
          code = static_cast<uint8_t>(gen.chance(50) ? 'b' : 200);  // never written
        }
        if (c == 0 && (code == '&' || code == '*')) in_group = code == '&';
        store.org[static_cast<size_t>(k)] = c;
        store.mod[static_cast<size_t>(k)] = code;
        label.append(" ").append(std::to_string(c)).append("/").append(std::to_string(code));
      }
      // A group left open at the end would leave its members set for the
      // next attempt in the reference; the compiler never lets one through.
      store.pair.orgmax = orgmax;
      if (in_group) {
        store.org[static_cast<size_t>(orgmax)] = 0;
        store.mod[static_cast<size_t>(orgmax)] = '*';
        label += " 0/42";
        ++store.pair.orgmax;
      }
      // The substitution comes from the compiler, the original is replaced.
      const std::string substitution = gen.substitution();
      if (!compile_pair(written, "a", substitution, &tally.capture)) continue;
      store.pair.trnmax = written.pair.trnmax;
      store.trn = written.trn;
      store.pair.trnstr = store.trn.data();
      const std::string text = gen.text();
      compare(store.pair, reference::from_compiled(store.pair), text, gen.newsiz(text),
              label + " / " + substitution, tally);
    }
    EXPECT_GT(tally.found, tally.cases / 10);
    EXPECT_GT(tally.program_errors, 100);
  });
}

// Originals that begin with a repetition or with one or more of an atom,
// followed by a mix of bytes, negations, the end of the text and more
// repetitions, on short texts of a few letters where streaks stop at every
// place, the last byte included.
TEST(DosubsDifferentialTest, RepetitionsFirstAgreeWithTheReference) {
  at_every_width(shared_tables().get(), [&] {
    static constexpr std::array<std::string_view, 10> kFirst = {
        R"(\?a)",  R"(\?\&ab\*)",  R"(\?\l)",  R"(\?\~b)",  R"(\?\5)",
        R"(a\?a)", R"(\&ab\*\?a)", R"(ba\?a)", R"(\5\?\5)", R"(\-a\?\-a)"};
    static constexpr std::array<std::string_view, 12> kNext = {
        "a",          "b",      "c",     R"(\~a)", R"(\~b)", R"(\])",
        R"(\&b\]\*)", R"(\-b)", R"(\5)", R"(\?b)", R"(\a)",  "1"};
    static constexpr std::array<std::string_view, 4> kSubstitutions = {"", "Z", R"(\rb)", R"(\u)"};
    Generator gen(4242);
    Tally tally;
    PairStore store;
    reference::Pair ref_pair;
    for (int n = 0; n < 12000 && tally.failures < 5; ++n) {
      std::string original(kFirst[static_cast<size_t>(gen.below(kFirst.size()))]);
      for (int k = gen.below(4); k >= 0; --k) {
        original += kNext[static_cast<size_t>(gen.below(kNext.size()))];
      }
      const std::string substitution(
          kSubstitutions[static_cast<size_t>(gen.below(kSubstitutions.size()))]);
      if (!take_written(store, ref_pair, original, substitution, tally)) continue;
      const int letters = 2 + gen.below(5);
      std::string text(static_cast<size_t>(gen.chance(70) ? gen.below(20) : gen.below(400)), ' ');
      for (char& c : text) c = "aabbc1B"[gen.below(letters)];
      compare(store.pair, ref_pair, text, gen.newsiz(text), original + " / " + substitution, tally);
    }
    EXPECT_GT(tally.found, tally.cases / 5);
  });
}

// Originals whose attempts are costly when each one walks on its own:
// several repetitions, repetitions in the middle and at the end, negated
// and grouped repetitions before the end of the text, and long stretches
// of one-byte elements, on texts of few letters with long rows. The
// attempts share what earlier ones walked, and a long stretch is followed
// through the text for all starts at once once testing it byte by byte
// grows costly: each must give what the plain scan gives.
TEST(DosubsDifferentialTest, CostlyShapesAgreeWithTheReference) {
  at_every_width(shared_tables().get(), [&] {
    static constexpr std::array<std::string_view, 12> kRepeated = {
        "a",           "b",      R"(\a)", R"(\l)", R"(\~a)",      R"(\&ab\*)",
        R"(\~\&ab\*)", R"(\-a)", R"(\5)", "<",     R"(\~\&<a\*)", R"(\&\-b\]\*)"};
    static constexpr std::array<std::string_view, 10> kOne = {
        "a", "b", "c", R"(\a)", R"(\~b)", R"(\-A)", R"(\&ab\*)", R"(\])", "<", R"(\&b\]\*)"};
    static constexpr std::array<std::string_view, 5> kSubstitutions = {"", "Z", "ZZZZ", R"(\u)",
                                                                       R"(\f)"};
    Generator gen(1107);
    Tally tally;
    PairStore store;
    reference::Pair ref_pair;
    int long_stretches = 0;
    for (int n = 0; n < 2500 && tally.failures < 5; ++n) {
      std::string original;
      int positions = 0;
      for (int piece = 1 + gen.below(5); piece > 0; --piece) {
        const int r = gen.below(10);
        if (r < 4) {
          original += "\\?";
          original += kRepeated[static_cast<size_t>(gen.below(kRepeated.size()))];
        } else if (r < 6 && positions < 100) {
          // A long stretch of one-byte elements, mostly alike.
          const int k = 40 + gen.below(120);
          const std::string_view a = kOne[static_cast<size_t>(gen.below(4))];
          for (int m = 0; m < k; ++m) {
            original += gen.chance(95) ? a : kOne[static_cast<size_t>(gen.below(kOne.size()))];
          }
          positions += k;
          if (k >= 64) ++long_stretches;
        } else {
          original += kOne[static_cast<size_t>(gen.below(kOne.size()))];
        }
        ++positions;
      }
      if (gen.chance(30)) original += gen.chance(50) ? R"(\?\~b\])" : R"(\?\&ab\*\])";
      const std::string substitution(
          kSubstitutions[static_cast<size_t>(gen.below(kSubstitutions.size()))]);
      if (!take_written(store, ref_pair, original, substitution, tally)) continue;
      const std::string text = gen.rows(gen.chance(20) ? gen.below(30) : 100 + gen.below(500));
      compare(store.pair, ref_pair, text, gen.newsiz(text), original + " / " + substitution, tally);
    }
    EXPECT_GT(tally.found, tally.cases / 5);
    EXPECT_GT(long_stretches, 200);
    EXPECT_GT(tally.out_of_storage, 50);
  });
}

// Long literals (a stretch's needle, searched by Two-Way): periodic ones
// of a short piece, with now and then one byte changed, behind one-byte
// elements or repetitions and before more of them, on texts of the same
// pieces with near misses, occurrences side by side, overlapping, and at
// the text's ends. Replacements shorter and longer than the occurrence
// write over the old text or into the other buffer.
TEST(DosubsDifferentialTest, LongLiteralsAgreeWithTheReference) {
  at_every_width(shared_tables().get(), [&] {
    static constexpr std::array<std::string_view, 6> kPieces = {"a",     "ab",  "aab",
                                                                "abaab", "abc", "ba"};
    static constexpr std::array<std::string_view, 7> kAround = {
        "b", R"()", R"(\~a)", R"(\?a)", R"(\?\~c)", R"(\])", R"(\-B)"};
    static constexpr std::array<std::string_view, 4> kSubstitutions = {"", "Z", R"()",
                                                                       "ZZZZZZZZZZZZZZZZ"};
    Generator gen(3511);
    Tally tally;
    PairStore store;
    reference::Pair ref_pair;
    for (int n = 0; n < 1500 && tally.failures < 5; ++n) {
      const std::string piece(kPieces[static_cast<size_t>(gen.below(kPieces.size()))]);
      std::string needle;
      while (static_cast<int>(needle.size()) < 64 + gen.below(120)) needle += piece;
      if (gen.chance(30))
        needle[static_cast<size_t>(gen.below(static_cast<int>(needle.size())))] = 'c';
      std::string original;
      for (int k = gen.below(3); k > 0; --k)
        original += kAround[static_cast<size_t>(gen.below(kAround.size()))];
      original += needle;
      for (int k = gen.below(3); k > 0; --k)
        original += kAround[static_cast<size_t>(gen.below(kAround.size()))];
      const std::string substitution(
          kSubstitutions[static_cast<size_t>(gen.below(kSubstitutions.size()))]);
      if (!take_written(store, ref_pair, original, substitution, tally)) continue;
      // The needle whole or cut, side by side, between other pieces.
      std::string text;
      const int len = gen.chance(10) ? gen.below(70) : 100 + gen.below(900);
      while (static_cast<int>(text.size()) < len) {
        const int r = gen.below(10);
        if (r < 4) {
          text += needle;
        } else if (r < 7) {
          text += needle.substr(static_cast<size_t>(gen.below(static_cast<int>(needle.size()))));
        } else {
          text += gen.chance(50) ? piece : std::string(1, gen.pick("abc<"));
        }
      }
      if (gen.chance(50)) text.resize(static_cast<size_t>(len));
      compare(store.pair, ref_pair, text, gen.newsiz(text), original + " / " + substitution, tally);
    }
    EXPECT_GT(tally.found, tally.cases / 4);
    EXPECT_GT(tally.in_place, tally.cases / 10);
  });
}

// Originals of hundreds of repetitions, which an attempt alone would walk
// one by one, mixed with rows of one-byte elements: sets that hold and
// that lack the text's letters, negations, groups and the end of the text.
// The search follows all attempts at once once they grow costly, and
// with the test switch from its first search on; now and then a code the
// compiler never writes keeps the search in order. Both must give what
// the plain scan gives.
TEST(DosubsDifferentialTest, ManyRepetitionsAgreeWithTheReference) {
  at_every_width(shared_tables().get(), [&] {
    static constexpr std::array<std::string_view, 14> kRepeated = {
        "a",        "b",     R"(\a)", R"(\l)",       R"(\~a)",       R"(\&ab\*)", R"(\~\&ab\*)",
        R"(\-\?a)", R"(\5)", "<",     R"(\~\&<a\*)", R"(\&\-b\]\*)", R"(\~\])",   R"(\])"};
    static constexpr std::array<std::string_view, 11> kOne = {
        "a",         "b",     "c", R"(\a)",      R"(\~b)", R"(\-A)",
        R"(\&ab\*)", R"(\])", "<", R"(\&b\]\*)", R"(\~\])"};
    static constexpr std::array<std::string_view, 7> kSubstitutions = {
        "", "Z", "ZZZZ", R"(\u)", R"(\f)", R"(\s2)", R"(\rbxy)"};
    constexpr int32_t kPositions = 2000;
    Generator gen(31337);
    Tally tally;
    PairStore store(kPositions + 2);
    int64_t taken_up = 0;  // searches that took it up without the switch
    for (int n = 0; n < 600 && tally.failures < 5; ++n) {
      std::string original;
      int positions = 0;
      for (int piece = 1 + gen.below(6); piece > 0 && positions < kPositions - 700; --piece) {
        const int r = gen.below(10);
        if (r < 4) {
          // A row of repetitions, mostly of one element.
          const std::string_view a = kRepeated[static_cast<size_t>(gen.below(kRepeated.size()))];
          for (int k = 1 + gen.below(gen.chance(50) ? 300 : 20); k > 0; --k) {
            original += "\\?";
            original +=
                gen.chance(90) ? a : kRepeated[static_cast<size_t>(gen.below(kRepeated.size()))];
            positions += 2;
          }
        } else if (r < 6) {
          // A row of one-byte elements, or of one-byte elements and
          // repetitions in turn.
          const std::string_view a = kOne[static_cast<size_t>(gen.below(4))];
          const bool mixed = gen.chance(50);
          for (int k = 1 + gen.below(80); k > 0; --k) {
            original += gen.chance(90) ? a : kOne[static_cast<size_t>(gen.below(kOne.size()))];
            if (mixed) original += "\\?b";
            positions += mixed ? 3 : 1;
          }
        } else {
          original += kOne[static_cast<size_t>(gen.below(kOne.size()))];
          ++positions;
        }
      }
      const std::string substitution(
          kSubstitutions[static_cast<size_t>(gen.below(kSubstitutions.size()))]);
      reference::Pair ref_pair;
      if (!take_written(store, ref_pair, original, substitution, tally)) continue;
      std::string label = original + " / " + substitution;
      if (gen.chance(5)) {
        // A code the compiler never writes, somewhere in the original.
        const auto k = static_cast<size_t>(gen.below(store.pair.orgmax));
        store.org[k] = 0;
        store.mod[k] = 200;
        label += " with code 200 at " + std::to_string(k);
        ref_pair = reference::from_compiled(store.pair);
      }
      const int len = gen.chance(20) ? gen.below(30) : 100 + gen.below(gen.chance(30) ? 3000 : 500);
      const std::string text = gen.rows(len);
      const int32_t newsiz = gen.chance(70) ? 8000 : gen.below(len * 2 + 6);
      Matcher& matcher = shared_tables().get();
      const int64_t before = matcher.simulations();
      compare(store.pair, ref_pair, text, newsiz, label, tally);
      taken_up += matcher.simulations() - before;
      matcher.simulate_all(true);
      compare(store.pair, ref_pair, text, newsiz, label + " (followed at once)", tally);
      matcher.simulate_all(false);
    }
    EXPECT_GT(tally.found, tally.cases / 5);
    EXPECT_GT(tally.out_of_storage, 20);
    EXPECT_GT(tally.program_errors, 10);
    EXPECT_GT(taken_up, 20);
  });
}

// The limit at a selection level can be below the length of the text: a
// pair that finds nothing fails there as a copy of the text would, and a
// pair that deletes its last occurrence fails once the byte-by-byte copy
// holds more than the limit, although the finished text would fit.
TEST(DosubsDifferentialTest, LimitEdgesAgreeWithTheReference) {
  at_every_width(shared_tables().get(), [&] {
    const struct {
      std::string original, substitution, text;
    } cases[] = {
        {"q", "z", "abcdef"},   {"b", "", "ab"},          {"f", "", "abcdef"},
        {"a", "", "aaaa"},      {"\\]", "", "abc"},       {"\\?x", "", "ab"},
        {"b", "\\f", "abcb"},   {"b", "\\s1", "abcb"},    {"z", "\\c", "abc"},
        {"\\?x", "\\f2", "ab"}, {"b", "\\rbxy", "abcb"},  {"\\l\\?\\l", "\\x", "ab cd"},
        {"ab", "abab", "abab"}, {"\\~a", "\\ebx", "bbb"},
    };
    Tally tally;
    for (const auto& c : cases) {
      PairStore store;
      reference::Pair ref_pair;
      ASSERT_TRUE(take_written(store, ref_pair, c.original, c.substitution, tally)) << c.original;
      const int32_t len = static_cast<int32_t>(c.text.size());
      for (int32_t newsiz = 0; newsiz <= 2 * len + 2; ++newsiz) {
        compare(store.pair, ref_pair, c.text, newsiz, c.original + " / " + c.substitution, tally);
      }
    }
    EXPECT_GT(tally.out_of_storage, 20);
  });
}

}  // namespace
}  // namespace engine
