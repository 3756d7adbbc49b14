// SPDX-License-Identifier: MIT
// The reference matcher: NOT FOR PRODUCTION. Everything here is done the
// slow and obvious way, straight from the language's rules, so that a
// reader can check each line against them:
//
// - A pair is read into elements of its own. Each element is a set of
//   byte values (and the end of the text) with its negation and
//   repetition: "\-", "\=", "\~", "\?" and the group brackets only shape
//   the element they stand before or in, and the case mode holds for the
//   rest of the original.
// - An attempt at a start tries the elements one after the other. An
//   element that is not repeated takes one byte of its set (or, negated,
//   one byte outside it); at the end of the text it takes nothing and
//   succeeds if the end is in its set (or, negated, is not). A repetition
//   takes bytes as long as they fit and never gives one back, so there is
//   never a second choice to go back to: the first failing element fails
//   the attempt.
// - The scan tries every start from the first byte to the end of the
//   text, copying each byte to the new text before its attempt and taking
//   it back when the attempt succeeds; the new text may never grow past
//   its limit, the copies that are taken back included.
//
//   text "abbbc", original "a\?b", substitution "X"
//   start 1: copy "a", "a" takes "a", "\?b" takes "bbb": the occurrence
//            is 1..4; the copy is taken back and "X" put in
//   start 5: copy "c"; "a" fails, the copy stays         -> new text "Xc"
#include "tests/reference/dosubs_reference.h"

#include <string>

namespace reference {
namespace {

constexpr int kEnd = 256;  // the end of the text in an element's members

// The way a fatal end writes its line.
struct End {
  std::string lines;
};
[[noreturn]] void end_with(const std::string& before, const std::string& message) {
  throw End{before + "\a*** " + message + ".\n"};
}

bool small(int c) { return c >= 'a' && c <= 'z'; }
bool capital(int c) { return c >= 'A' && c <= 'Z'; }
bool letter(int c) { return small(c) || capital(c); }

// One position of an original: a character (code 0), or a command code.
struct Position {
  uint8_t character;
  uint8_t code;
};

// The character an escape letter stands for, or -1 when the letter makes
// no escape ("\3" is read by its caller).
int escape(char e) {
  // The letter of each value 0 to 31 is at that value's place.
  static constexpr std::string_view kLetters = " ABCDEFGHIJKLMNOPQRSTUVWXYZ78901";
  if (e == '\\') return '\\';
  if (e == '2') return 127;
  const size_t at = kLetters.find(e);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Reads the written line into positions. Commands are kept only when
// commands is true; a line end, an unknown command or an escape left
// unfinished gives nothing.
std::optional<std::vector<Position>> read_line(std::string_view line, bool commands) {
  static constexpr std::string_view kCommands = "'_+56alu]&(*)?~-=";
  std::vector<Position> out;
  size_t i = 0;
  // One character, plain or an escape other than "\3", from i on.
  auto character = [&]() -> int {
    if (i >= line.size() || line[i] == '\n' || line[i] == '\r') return -1;
    if (line[i] != '\\') return static_cast<uint8_t>(line[i++]);
    if (i + 1 >= line.size()) return -1;
    const int c = escape(line[i + 1]);
    if (c >= 0) i += 2;
    return c;
  };
  while (i < line.size()) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '3') {
      i += 2;
      const int c = character();
      if (c < 0 || c + 128 > 255) return std::nullopt;
      out.push_back({static_cast<uint8_t>(c + 128), 0});
      continue;
    }
    const int c = character();
    if (c >= 0) {
      out.push_back({static_cast<uint8_t>(c), 0});
      continue;
    }
    // Not a character: a command, if the line may hold one.
    if (!commands || line[i] != '\\' || i + 1 >= line.size()) return std::nullopt;
    char code = line[i + 1];
    if (kCommands.find(code) == std::string_view::npos) return std::nullopt;
    if (code == '(') code = '&';
    if (code == ')') code = '*';
    out.push_back({0, static_cast<uint8_t>(code)});
    i += 2;
  }
  return out;
}

void add(Element& e, int first, int last) {
  for (int c = first; c <= last; ++c) e.members.set(static_cast<size_t>(c));
}

// The elements of an original, position by position.
std::vector<Element> elements_of(const std::vector<Position>& positions) {
  std::vector<Element> elements;
  Element e;
  bool ignore_case = false;
  bool in_group = false;
  for (const Position& p : positions) {
    if (p.character != 0) {
      add(e, p.character, p.character);
      if (ignore_case && small(p.character)) add(e, p.character - 32, p.character - 32);
      if (ignore_case && capital(p.character)) add(e, p.character + 32, p.character + 32);
    } else {
      switch (p.code) {
        case 0:
          add(e, 0, 0);  // the character NUL
          break;
        case '=':
          ignore_case = false;
          continue;
        case '-':
          ignore_case = true;
          continue;
        case '~':
          e.negated = true;
          continue;
        case '?':
          e.repeated = true;
          continue;
        case '&':
          in_group = true;
          continue;
        case '*':
          in_group = false;  // the group is complete
          break;
        case '\'':
          add(e, '\'', '\'');
          add(e, '"', '"');
          break;
        case '_':
          add(e, ' ', ' ');
          add(e, '\t', '\t');
          break;
        case '+':
          add(e, ' ', ' ');
          add(e, '\t', '\t');
          add(e, '\r', '\r');
          add(e, '\n', '\n');
          break;
        case '5':
          add(e, '0', '9');
          break;
        case '6':
          add(e, '+', '+');
          add(e, '-', '-');
          break;
        case 'a':
          add(e, 0, 255);
          break;
        case 'l':
          add(e, 'a', 'z');
          if (ignore_case) add(e, 'A', 'Z');
          break;
        case 'u':
          add(e, 'A', 'Z');
          if (ignore_case) add(e, 'a', 'z');
          break;
        case ']':
          add(e, kEnd, kEnd);
          break;
        default: {
          // An attempt that gets this far ends the program; nothing after
          // it can be reached.
          Element bad;
          bad.bad_code = true;
          bad.bad_char = p.character;
          bad.bad_value = p.code;
          elements.push_back(bad);
          return elements;
        }
      }
    }
    if (in_group) continue;  // a member: the group goes on
    elements.push_back(e);
    e = Element{};
  }
  // Switches or an open group at the end have nothing left to shape.
  return elements;
}

bool takes(const Element& e, uint8_t byte) { return e.members[byte] != e.negated; }

// The end (index after the last byte taken) of an occurrence that starts
// at index start, or -1 when the attempt there fails.
int64_t attempt(const Pair& pair, std::string_view text, size_t start) {
  size_t at = start;
  for (const Element& e : pair.elements) {
    if (e.bad_code) {
      end_with(std::to_string(e.bad_char) + " " + std::to_string(e.bad_value) + "\n",
               "Program error in dosubs");
    }
    if (e.repeated) {
      while (at < text.size() && takes(e, static_cast<uint8_t>(text[at]))) ++at;
    } else if (at < text.size()) {
      if (!takes(e, static_cast<uint8_t>(text[at]))) return -1;
      ++at;
    } else if (e.members[kEnd] == e.negated) {
      return -1;
    }
  }
  return static_cast<int64_t>(at);
}

// The new text, never longer than its limit.
class NewText {
 public:
  explicit NewText(int32_t limit) : limit_(limit) {}
  void put(char c) {
    if (static_cast<int64_t>(text_.size()) + 1 > limit_) {
      end_with("", "Out of storage.  Buffer size is " + std::to_string(limit_));
    }
    text_ += c;
  }
  void put(std::string_view s) {
    for (char c : s) put(c);
  }
  void take_back() { text_.pop_back(); }
  const std::string& text() const { return text_; }

 private:
  int64_t limit_;
  std::string text_;
};

// Puts what the occurrence becomes into out; true when that differs from
// the occurrence. first_letter_done is the "\x" special's: once the first
// letter of the pair is met, every later letter stays as it is.
bool replace(const Pair& pair, std::string_view occurrence, bool& first_letter_done, NewText& out) {
  std::string made;
  // "\rXX" and "\eXX" put back what they take; the other specials count a
  // change where the new text differs.
  const bool puts_back =
      (pair.action == Action::kEachX && pair.text == std::string(1, static_cast<char>(pair.x))) ||
      (pair.action == Action::kXThenS && pair.text.empty() && pair.t == pair.x);
  bool special_change = false;
  for (size_t p = 0; p < occurrence.size(); ++p) {
    const uint8_t c = static_cast<uint8_t>(occurrence[p]);
    switch (pair.action) {
      case Action::kCapitals:
        made += static_cast<char>(small(c) ? c - 32 : c);
        break;
      case Action::kSmall:
        made += static_cast<char>(capital(c) ? c + 32 : c);
        break;
      case Action::kFirstCapital:
        if (!first_letter_done && letter(c)) {
          first_letter_done = true;
          made += static_cast<char>(small(c) ? c - 32 : c);
        } else {
          made += static_cast<char>(c);
        }
        break;
      case Action::kEachX:
        if (c == pair.x) {
          made += pair.text;
          special_change = true;
        } else {
          made += static_cast<char>(c);
        }
        break;
      case Action::kXThenS:
        if (c == pair.x && occurrence.substr(p + 1, pair.text.size()) == pair.text) {
          made += static_cast<char>(pair.t);
          special_change = true;
          p += pair.text.size();
        } else {
          made += static_cast<char>(c);
        }
        break;
      default:
        break;
    }
  }
  if (pair.action == Action::kText) made = pair.text;
  out.put(made);
  if (pair.action == Action::kEachX || pair.action == Action::kXThenS) {
    return special_change && !puts_back;
  }
  return made != occurrence;
}

}  // namespace

std::optional<Pair> parse(std::string_view original, std::string_view substitution) {
  const std::optional<std::vector<Position>> positions = read_line(original, true);
  if (!positions || positions->empty()) return std::nullopt;
  Pair pair;
  pair.elements = elements_of(*positions);

  static constexpr std::string_view kSpecials = "ulxercfsv^";
  if (substitution.size() < 2 || substitution[0] != '\\' ||
      kSpecials.find(substitution[1]) == std::string_view::npos) {
    const std::optional<std::vector<Position>> text = read_line(substitution, false);
    if (!text) return std::nullopt;
    for (const Position& p : *text) pair.text += static_cast<char>(p.character);
    return pair;
  }
  const char special = substitution[1];
  const std::optional<std::vector<Position>> rest = read_line(substitution.substr(2), false);
  if (!rest) return std::nullopt;
  std::string after;
  for (const Position& p : *rest) after += static_cast<char>(p.character);
  switch (special) {
    case 'u':
    case 'l':
    case 'x':
      if (!after.empty()) return std::nullopt;
      pair.action = special == 'u'   ? Action::kCapitals
                    : special == 'l' ? Action::kSmall
                                     : Action::kFirstCapital;
      return pair;
    case 'r':
      if (after.empty()) return std::nullopt;
      pair.action = Action::kEachX;
      pair.x = static_cast<uint8_t>(after[0]);
      pair.text = after.substr(1);
      return pair;
    case 'e':
      if (after.size() < 2) return std::nullopt;
      pair.action = Action::kXThenS;
      pair.x = static_cast<uint8_t>(after[0]);
      pair.t = static_cast<uint8_t>(after.back());
      pair.text = after.substr(1, after.size() - 2);
      return pair;
    default:
      pair.action = Action::kLocate;
      for (char d : after) {
        if (d < '0' || d > '9') return std::nullopt;
        pair.count = pair.count * 10 + (d - '0');
        if (pair.count > engine::kMaxCount) return std::nullopt;
      }
      return pair;
  }
}

Pair from_compiled(const engine::CompiledPair& compiled) {
  std::vector<Position> positions;
  for (int32_t k = 0; k < compiled.orgmax; ++k) {
    positions.push_back({compiled.orgstr[k], compiled.orgmod[k]});
  }
  Pair pair;
  pair.elements = elements_of(positions);
  const auto bytes = [&](int32_t from, int32_t to) {
    return std::string(compiled.trnstr + from, compiled.trnstr + to);
  };
  if (compiled.trnmax >= 0) {
    pair.text = bytes(0, compiled.trnmax);
    return pair;
  }
  const int32_t stored = -compiled.trnmax;  // for the specials without a count
  switch (compiled.trnstr[0]) {
    case 'u':
      pair.action = Action::kCapitals;
      break;
    case 'l':
      pair.action = Action::kSmall;
      break;
    case 'x':
      pair.action = Action::kFirstCapital;
      break;
    case 'r':
      pair.action = Action::kEachX;
      pair.x = compiled.trnstr[1];
      pair.text = bytes(2, stored);
      break;
    case 'e':
      pair.action = Action::kXThenS;
      pair.x = compiled.trnstr[1];
      pair.t = compiled.trnstr[stored - 1];
      pair.text = bytes(2, stored - 1);
      break;
    case 'c':
    case 'f':
    case 's':
    case 'v':
    case '^':
      pair.action = Action::kLocate;
      pair.count = compiled.trnmax == engine::kNoCount ? 0 : -int64_t{compiled.trnmax};
      break;
    default:
      pair.action = Action::kBadLetter;
      break;
  }
  return pair;
}

Result apply(const Pair& pair, std::string_view text, int32_t newsiz) {
  Result r;
  try {
    if (pair.action == Action::kBadLetter) end_with("", "Program error in dosubs");
    NewText out(newsiz);
    bool first_letter_done = false;
    size_t start = 0;
    while (start <= text.size()) {
      const bool at_byte = start < text.size();
      if (at_byte) out.put(text[start]);  // copied until an occurrence starts here
      const int64_t end = attempt(pair, text, start);
      if (end < 0) {
        ++start;
        continue;
      }
      ++r.nfound;
      if (at_byte) out.take_back();
      const std::string_view occurrence = text.substr(start, static_cast<size_t>(end) - start);
      if (pair.action == Action::kLocate) {
        r.fndbeg = static_cast<int32_t>(start) + 1;
        r.fndend = static_cast<int32_t>(end);
        if (r.nfound == pair.count) return r;
      } else if (replace(pair, occurrence, first_letter_done, out)) {
        ++r.pchang;
      }
      if (occurrence.empty()) {
        // The byte at an empty occurrence follows what replaced it.
        if (at_byte) out.put(text[start]);
        ++start;
      } else {
        start = static_cast<size_t>(end);
      }
    }
    if (pair.action == Action::kLocate && (pair.count != 0 || r.nfound == 0)) {
      // No count-th occurrence, or none at all: the empty stretch at the end.
      r.fndbeg = static_cast<int32_t>(text.size()) + 1;
      r.fndend = static_cast<int32_t>(text.size());
    }
    r.newtext = out.text();
  } catch (const End& e) {
    r.end = e.lines;
  }
  return r;
}

}  // namespace reference
