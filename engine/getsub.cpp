// SPDX-License-Identifier: MIT
#include "engine/getsub.h"

#include <string>

#include "engine/fatal.h"
#include "engine/getchr.h"
#include "engine/language.h"
#include "engine/run_state.h"

namespace engine {

namespace {

// Longest source name that fits the place suffix: " in file " + name +
// ", line " in 200 characters.
constexpr size_t kMaxNameLength = 184;

bool member(uint8_t c, std::string_view list) {
  return list.find(static_cast<char>(c)) != list.npos;
}

// A count read so far that is above this passes kMaxCount with its next
// digit.
constexpr int32_t kLastCountBeforeDigit = kMaxCount / 10;

bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

std::string letter(uint8_t c) { return std::string(1, static_cast<char>(c)); }

// "\X" as messages name a command.
std::string quoted(uint8_t c) { return "\"\\" + letter(c) + "\""; }

// The one-character escapes: the character a backslash and byte stand
// for, or -1 when the pair is no escape. "\3" is handled by the reader.
int escape_value(uint8_t c) {
  if (c == '\\') return 92;
  if (c == ' ') return 0;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
  if (c >= '7' && c <= '9') return c - '7' + 27;
  if (c == '0' || c == '1') return c - '0' + 30;
  if (c == '2') return 127;
  return -1;
}

// Reads one line of the source byte by byte and tracks the state that
// carries from one byte to the next: a pending carriage return, a pending
// backslash and a pending 8-bit raise.
class LineReader {
 public:
  LineReader(RunState& run, int32_t channel, std::string_view name, const std::string& suffix)
      : state_(run.getsub_state),
        ciobuf_(run.ciobuf),
        channels_(run.channels),
        channel_(channel),
        name_(name),
        suffix_(suffix) {}

  GetsubState& state() { return state_; }

  enum class Event { kByte, kLineEnd, kEnd };

  // The next byte that belongs to the line, or the end of the line or of
  // the source. Checks the carriage return rules; end_line checks what
  // else may not wait at the ends.
  Event next(uint8_t& byte) {
    for (;;) {
      const int32_t result = getchr(ciobuf_, channels_, channel_, byte);
      if (result == 1) {
        state_.eof = true;
        if (cr_) place("Carriage return", state_.linect);
        return Event::kEnd;
      }
      if (result == 2) fatal2("Disk error reading file ", name_);
      if (byte == '\n') {
        cr_ = false;
        return Event::kLineEnd;
      }
      if (cr_) place("Carriage return", state_.linect);
      if (byte != '\r') return Event::kByte;
      cr_ = true;
    }
  }

  void clear() { cr_ = bs_ = raise_ = false; }

  // At the end of the line or the source: a backslash or "\3" may not be
  // left waiting. Counts the line.
  void end_line(std::string_view backslash_message) {
    if (bs_) place(backslash_message, state_.linect);
    if (raise_) place("Incomplete \"\\3\" command", state_.linect);
    ++state_.linect;
  }

  // A byte that would take position used + 1 beyond the capacity; a
  // character that fills the position "\3" reserved takes no new one.
  void check_room(int32_t used, int32_t capacity, std::string_view message) const {
    if (!raise_ && used + 1 > capacity) place(message, state_.linect);
  }

  enum class Kind { kNothing, kChar, kCommand };

  // What the byte stands for: a character (escapes decoded) or the
  // command letter after a backslash, in value; kNothing when the byte
  // only starts an escape. "\3" reserves position used + 1 for the
  // character it raises; a second "\3" before that character is refused.
  Kind decode(uint8_t b, int32_t& used, uint8_t& value) {
    value = b;
    if (bs_) {
      bs_ = false;
      const int escaped = escape_value(b);
      if (escaped >= 0) {
        value = static_cast<uint8_t>(escaped);
        return Kind::kChar;
      }
      if (b != '3') return Kind::kCommand;
      if (raise_) place("Incomplete \"\\3\" command", state_.linect);
      raise_ = true;
      raised_ = used++;
      return Kind::kNothing;
    }
    if (b == '\\') {
      bs_ = true;
      return Kind::kNothing;
    }
    return Kind::kChar;
  }

  // Stores a character: into the reserved position while "\3" waits,
  // else at the next position. Returns the position used.
  int32_t store(uint8_t* array, int32_t& used, uint8_t c) {
    if (!raise_) {
      array[used] = c;
      return used++;
    }
    if (c >= 128) place("Illegal 8 bit character", state_.linect);
    raise_ = false;
    array[raised_] = static_cast<uint8_t>(c + 128);
    return raised_;
  }

  [[noreturn]] void place(std::string_view text, int32_t line) const {
    fatali(std::string(text) + suffix_, line);
  }

  bool bs_ = false;     // a backslash waits for its character
  bool raise_ = false;  // "\3" waits for the character it raises
  int32_t raised_ = 0;  // the position "\3" reserved

 private:
  GetsubState& state_;
  Ciobuf& ciobuf_;
  const suite::Channels& channels_;
  int32_t channel_;
  std::string_view name_;
  const std::string& suffix_;
  bool cr_ = false;
};

// Reads the original line (skipping empty lines) into orgstr/orgmod.
// Returns the number of positions; 0 when the source ended first.
int32_t read_original(LineReader& in, CompiledPair& pair) {
  int32_t n = 0;
  in.clear();
  for (;;) {
    uint8_t b = 0;
    const LineReader::Event ev = in.next(b);
    if (ev == LineReader::Event::kEnd) {
      in.end_line("Incomplete \\ command at eof");
      return n;
    }
    if (ev == LineReader::Event::kLineEnd) {
      in.end_line("Incomplete \\ command at new line");
      if (n > 0) return n;
      in.clear();  // an empty line: the original is the next line
      continue;
    }
    in.check_room(n, pair.orgsiz, "String to translate too long");
    uint8_t value;
    switch (in.decode(b, n, value)) {
      case LineReader::Kind::kNothing:
        break;
      case LineReader::Kind::kCommand:
        if (in.raise_) in.place("Incomplete \"\\3\" command", in.state().linect);
        pair.orgstr[n] = 0;
        pair.orgmod[n] = value;
        ++n;
        break;
      case LineReader::Kind::kChar:
        pair.orgmod[in.store(pair.orgstr, n, value)] = 0;
        break;
    }
  }
}

// The count of "\d" from the digits of the positions after it.
int32_t special_count(const CompiledPair& pair, int32_t n) {
  const uint8_t c = pair.orgmod[0];
  int64_t count = 0;
  for (int32_t i = 1; i < n; ++i) {
    if (!is_digit(pair.orgstr[i])) fatal2("Invalid number behind original special ", letter(c));
  }
  for (int32_t i = 1; i < n; ++i) {
    count = count * 10 + (pair.orgstr[i] - '0');
    if (count > kMaxCount) {
      fatal("Original special " + letter(c) + " has a too large count");
    }
  }
  return count == 0 ? kNoCount : static_cast<int32_t>(-count);
}

// Checks the original's commands from left to right and recognises the
// original specials. Sets pair.orgmax.
void examine_original(LineReader& in, CompiledPair& pair, int32_t n) {
  const int32_t line = in.state().linect - 1;
  pair.orgmax = n;
  bool in_group = false;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t c = pair.orgmod[i];
    if (member(c, kScms) || c == '-' || c == '=') continue;
    if (c == '(') c = pair.orgmod[i] = '&';
    if (c == ')') c = pair.orgmod[i] = '*';
    if (member(c, kOrgspc)) {
      if (n != 1) fatal("Illegal original special: " + letter(c));
      pair.orgmax = -1;
      return;
    }
    if (member(c, kOrgspn)) {
      if (i != 0) fatal("Illegal original special: " + letter(c));
      pair.orgmax = special_count(pair, n);
      return;
    }
    if (in_group && (c == '&' || c == '?' || c == '~')) {
      in.place("Illegal " + quoted(c) + " in group", line);
    }
    if (!in_group && c == '*') in.place("No group for \"\\*\" to terminate", line);
    if (c == '&' || c == '*') {
      in_group = c == '&';
    } else if (c == '?' || c == '~') {
      const uint8_t next = pair.orgmod[i + 1 < n ? i + 1 : i];
      const bool ok =
          next == '&' || next == '(' || member(next, kScms) || (c == '?' && next == '~');
      if (!ok) in.place("Incomplete command " + quoted(c), line);
    } else {
      in.place("Illegal command " + quoted(c), line);
    }
  }
  if (in_group) in.place("Unterminated \"\\&\" group", line);
}

// Reads the substitution line into trnstr. Returns the number of
// characters stored; special is set when the line begins with a
// substitution special.
int32_t read_substitution(LineReader& in, CompiledPair& pair, bool& special) {
  int32_t m = 0;
  special = false;
  in.clear();
  for (;;) {
    uint8_t b = 0;
    if (in.next(b) != LineReader::Event::kByte) {
      in.end_line("Incomplete \\ command");
      return m;
    }
    in.check_room(m, pair.trnsiz, "Substitution string too long");
    uint8_t value;
    switch (in.decode(b, m, value)) {
      case LineReader::Kind::kNothing:
        break;
      case LineReader::Kind::kCommand:
        // No test for a waiting "\3": the command's own message comes.
        if (member(value, kTrnspc) || member(value, kTrnspn)) {
          if (m != 0) fatal("Misplaced substitution special: " + letter(value));
          pair.trnstr[m++] = value;
          special = true;
          break;
        }
        if (member(value, "-=&*?~") || member(value, kScms)) {
          in.place("Misplaced command " + quoted(value), in.state().linect);
        }
        in.place("Invalid command " + quoted(value), in.state().linect);
      case LineReader::Kind::kChar:
        in.store(pair.trnstr, m, value);
        break;
    }
  }
}

// The count after "\c", "\f", "\s", "\v" or "\^".
int32_t substitution_count(const CompiledPair& pair, int32_t n) {
  const uint8_t c = pair.trnstr[0];
  const std::string too_large = "Substitution special " + letter(c) + " has a too large count";
  int32_t count = 0;
  for (int32_t i = 1; i < n; ++i) {
    const uint8_t d = pair.trnstr[i];
    if (!is_digit(d)) fatal2("Invalid number behind substitution special ", letter(c));
    if (count > kLastCountBeforeDigit) fatal(too_large);
    count = count * 10 + (d - '0');
  }
  if (count > kMaxCount) fatal(too_large);
  return count == 0 ? kNoCount : -count;
}

// Checks a substitution special and sets pair.trnmax.
void finish_special(CompiledPair& pair, int32_t n) {
  const uint8_t c = pair.trnstr[0];
  if (n > kMaxCount) fatal2("Too many characters behind substitution special ", letter(c));
  if (member(c, kTrnspc)) {
    if (c == 'e' && n < 3)
      fatal("Substitution special e must be followed by at least 2 characters");
    if (c == 'r' && n < 2)
      fatal("Substitution special r must be followed by at least one character");
    if (member(c, "lmux") && n != 1) fatal("Substitution special " + letter(c) + " must be alone");
    pair.trnmax = -n;
    return;
  }
  if (member(c, kTrnspn)) {
    pair.trnmax = substitution_count(pair, n);
    return;
  }
  fatal("Program error in getsub");
}

}  // namespace

void getsub(RunState& run, int32_t sbchan, std::string_view sbname, CompiledPair& pair,
            GetsubExtent* extent) {
  GetsubExtent wrote;
  GetsubExtent& out = extent != nullptr ? *extent : wrote;
  out = {};
  GetsubState& state = run.getsub_state;
  pair.orgmax = 0;
  if (state.eof) return;
  if (sbname.size() > kMaxNameLength) fatal("Substitutions file name is too long");
  const std::string suffix = " in file " + std::string(sbname) + ", line ";
  LineReader in(run, sbchan, sbname, suffix);

  const int32_t n = read_original(in, pair);
  out.org_positions = n;
  if (n == 0) return;
  state.pair_line = state.linect - 1;
  examine_original(in, pair, n);
  if (pair.orgmax < 0 && pair.orgmod[0] == 'r') state.eof = false;
  if (pair.orgmax < 0 && member(pair.orgmod[0], kNotran)) return;

  bool special = false;
  const int32_t m = read_substitution(in, pair, special);
  out.trn_chars = m;
  if (special) {
    finish_special(pair, m);
  } else {
    pair.trnmax = m;
  }
}

}  // namespace engine
