// SPDX-License-Identifier: MIT
#include "programs/runhead/entities.h"

#include <algorithm>
#include <string>

#include "common/shown_text.h"
#include "console/charset.h"
#include "console/keys.h"

namespace runhead {

namespace {

constexpr uint32_t kLastCodePoint = 0x10FFFF;

// The entity of codstr entry k, up to and including its ";".
std::string_view entity(std::size_t k) { return codstr[k].substr(0, codstr[k].find(';') + 1); }

// The codchr position of ch, or -1.
int code_of(char ch) {
  const auto it = std::find(codchr.begin(), codchr.end(), ch);
  return it == codchr.end() ? -1 : static_cast<int>(it - codchr.begin());
}

// True when the "&" at position at of the reply starts an entity
// reference such as "&nbsp;".
bool starts_reference(std::string_view reply, std::size_t at) {
  const std::size_t semicolon = reply.find(';', at + 1);
  if (semicolon == std::string_view::npos || semicolon == at + 1) return false;
  const std::string_view name = reply.substr(at + 1, semicolon - at - 1);
  return name.find_first_of("& \t") == std::string_view::npos;
}

// A character the field shows for a numeric reference: printable, not
// the blank (a run of blanks is written as references so as to stay) and
// not the "&" (shown, it would read as the start of a reference when
// the reply is encoded).
bool shown_for_reference(uint32_t code) {
  return (code > ' ' && code <= '~' && code != '&') || console::holds_latin1(code);
}

// A byte of the title as the field shows it: a Tab as a blank, any other
// control byte and DEL as "?" (the bytes themselves are kept beside the
// field, console::ReplyOrigin).
char shown_title_byte(char byte) { return byte == '\t' ? ' ' : suite::shown_byte(byte); }

// What the title at position i shows where the console passes bytes as
// they are, and how many of its bytes that takes: a Tab as a blank, any
// other control as the screen shows it (suite::screen_piece: a C1 control
// too, alone or in its UTF-8 form, as one "?"), any other byte as it is.
std::string_view shown_bytes(std::string_view title, std::size_t i, std::size_t& used,
                             std::string& shown) {
  const suite::ScreenPiece screen = suite::screen_piece(title, i, false);
  used = screen.length;
  shown.assign(1, title[i] == '\t' ? ' ' : screen.control ? '?' : title[i]);
  return shown;
}

// The length of the numeric reference ("&#233;" or "&#xE9;") at the start
// of text, with the character it stands for; 0 when text does not start
// with one.
std::size_t numeric_reference(std::string_view text, uint32_t& code) {
  if (!text.starts_with("&#")) return 0;
  std::size_t i = 2;
  uint32_t base = 10;
  if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  }
  const std::size_t digits = i;
  code = 0;
  for (; i < text.size() && text[i] != ';'; ++i) {
    const char ch = text[i];
    uint32_t digit = 16;
    if (ch >= '0' && ch <= '9') digit = static_cast<uint32_t>(ch - '0');
    if (base == 16 && ch >= 'a' && ch <= 'f') digit = static_cast<uint32_t>(ch - 'a' + 10);
    if (base == 16 && ch >= 'A' && ch <= 'F') digit = static_cast<uint32_t>(ch - 'A' + 10);
    if (digit >= base) return 0;
    code = code * base + digit;
    if (code > kLastCodePoint) return 0;
  }
  if (i == digits || i == text.size()) return 0;  // no digits, or no ";"
  return i + 1;
}

// What the title at position i shows in a UTF-8 console, and how many of
// its bytes that takes: an entity or a numeric reference of a character
// the field holds, decoded; a UTF-8 sequence of such a character, as that
// character; one of any other character, as its numeric reference; any
// other byte 160 to 255 as the Latin-1 character it is; a C1 control and
// a byte 128 to 159 as "?".
std::string_view shown_utf8(std::string_view title, std::size_t i, std::size_t& used,
                            std::string& shown) {
  uint32_t code = 0;
  if (title[i] == '&' && (used = numeric_reference(title.substr(i), code)) > 0 &&
      shown_for_reference(code)) {
    shown.assign(1, static_cast<char>(code));
    return shown;
  }
  used = 1;
  const auto first = static_cast<unsigned char>(title[i]);
  if (first < 0x80) {
    shown.assign(1, shown_title_byte(title[i]));
    return shown;
  }
  console::Utf8Char ch;
  console::Utf8Char::Fed fed = console::Utf8Char::Fed::kMore;
  std::size_t n = 0;
  while (fed == console::Utf8Char::Fed::kMore && i + n < title.size()) {
    fed = ch.feed(static_cast<unsigned char>(title[i + n++]));
  }
  if (fed == console::Utf8Char::Fed::kChar && console::holds_latin1(ch.code())) {
    used = n;
    shown.assign(1, static_cast<char>(ch.code()));
  } else if (fed == console::Utf8Char::Fed::kChar && ch.code() > console::kLastLatin1) {
    used = n;
    shown = "&#" + std::to_string(ch.code()) + ";";
  } else if (fed == console::Utf8Char::Fed::kChar) {
    used = n;  // a C1 control
    shown.assign(1, '?');
  } else {
    shown.assign(1, console::holds_latin1(first) ? title[i] : '?');
  }
  return shown;
}

}  // namespace

int32_t decode_prompt(std::string_view title, console::PromptField& field, ShownMap* map) {
  field = console::make_field(kTitlePrompt);
  ShownMap pieces{};
  const bool utf8 = console::utf8_console();
  std::string piece;
  int32_t col = kFirstTitleColumn - 1;  // the last column used
  std::size_t i = 0;
  while (i < title.size()) {
    std::size_t used = 1;
    std::string_view shown;
    if (title[i] == '&') {
      for (std::size_t k = 0; k < codchr.size(); ++k) {
        if (title.substr(i).starts_with(entity(k))) {
          piece.assign(1, codchr[k]);
          shown = piece;
          used = entity(k).size();
          break;
        }
      }
    }
    if (shown.empty() && utf8) shown = shown_utf8(title, i, used, piece);
    if (shown.empty()) shown = shown_bytes(title, i, used, piece);
    const auto width = static_cast<int32_t>(shown.size());
    if (col + width > console::kLastColumn) {
      // Shortened: "..." from column kTailColumn stands for the rest of
      // the title from the piece shown there. A piece of several columns
      // is never cut: the "..." begins where it would begin.
      int32_t dots = col + 1;
      auto tail_from = static_cast<int32_t>(i);
      if (col >= kTailColumn) {
        dots = pieces[kTailColumn - 1].first;
        tail_from = pieces[kTailColumn - 1].from;
      }
      const ShownPiece tail{tail_from, static_cast<int32_t>(title.size()), dots, dots + 2, true};
      std::fill(field.begin() + dots - 1, field.end(), ' ');
      std::copy_n("...", 3, field.begin() + dots - 1);
      std::fill(pieces.begin() + dots - 1, pieces.end(), ShownPiece{});
      std::fill(pieces.begin() + dots - 1, pieces.begin() + dots + 2, tail);
      if (map != nullptr) *map = pieces;
      return dots + 2;
    }
    const ShownPiece source{static_cast<int32_t>(i), static_cast<int32_t>(i + used), col + 1,
                            col + width, false};
    for (const char ch : shown) {
      ++col;
      field[col - 1] = ch;
      pieces[col - 1] = source;
    }
    i += used;
  }
  if (map != nullptr) *map = pieces;
  return col;
}

namespace {

// Adds bytes to the encoded title; past 1024 characters the program ends
// with message.
void append(console::Dialogue& dialogue, std::string_view bytes, std::string_view message,
            TitleField& title, int32_t& length) {
  const auto n = static_cast<int32_t>(bytes.size());
  if (length + n > kTitleWidth) dialogue.fail(message);
  std::copy(bytes.begin(), bytes.end(), title.begin() + length);
  length += n;
}

// Encodes the character at position i of the reply.
void encode_char(console::Dialogue& dialogue, std::string_view reply, std::size_t i, bool utf8,
                 TitleField& title, int32_t& length) {
  const auto byte = static_cast<unsigned char>(reply[i]);
  int k = code_of(reply[i]);
  if (k == 0 && starts_reference(reply, i)) k = -1;
  std::string reference;
  if (utf8 && byte >= 0x80) reference = "&#" + std::to_string(byte) + ";";
  if (k < 0 && reference.empty()) {
    append(dialogue, reply.substr(i, 1), "*** Encoded title is too long!", title, length);
  } else {
    append(dialogue, reference.empty() ? entity(k) : std::string_view(reference),
           "*** Encoded string is too long!", title, length);
  }
}

}  // namespace

void encode_reply(console::Dialogue& dialogue, std::string_view reply, TitleField& title,
                  int32_t& length) {
  const bool utf8 = console::utf8_console();
  length = 0;
  for (std::size_t i = 0; i < reply.size(); ++i)
    encode_char(dialogue, reply, i, utf8, title, length);
}

namespace {

// The columns a piece of the shown title takes.
std::size_t width_of(const ShownPiece& piece) {
  return static_cast<std::size_t>(piece.last - piece.first + 1);
}

// The piece of the shown title that the reply holds whole from position
// i on (the user neither deleted nor retyped any of its columns), or
// nullptr.
const ShownPiece* whole_piece(std::string_view reply, const console::ReplyOrigin& origin,
                              const ShownMap& map, std::size_t i) {
  const int32_t col = i < origin.size() ? origin[i] : 0;
  if (col < 1 || col > console::kFieldWidth) return nullptr;
  const ShownPiece& piece = map[col - 1];
  const std::size_t width = width_of(piece);
  bool whole = piece.last > 0 && col == piece.first && i + width <= reply.size();
  for (std::size_t k = 1; whole && k < width; ++k) {
    whole = origin[i + k] == col + static_cast<int32_t>(k);
  }
  // The "..." stands for the hidden tail only where the reply ends.
  if (piece.tail && i + width != reply.size()) whole = false;
  return whole ? &piece : nullptr;
}

bool ascii_digit(char ch) { return ch >= '0' && ch <= '9'; }
bool ascii_hex(char ch) {
  return ascii_digit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}
bool ascii_alnum(char ch) {
  return ascii_digit(ch) || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// Where the character reference that a browser may read from the "&" at
// position at of text ends: after "#" and the decimal digits, "#x" and
// the hexadecimal digits, or else the letters and digits that follow it,
// and a ";" right after them.
std::size_t reference_end(std::string_view text, std::size_t at) {
  std::size_t end = at + 1;
  bool (*part)(char) = ascii_alnum;
  if (end < text.size() && text[end] == '#') {
    part = ascii_digit;
    ++end;
    if (end < text.size() && (text[end] == 'x' || text[end] == 'X')) {
      part = ascii_hex;
      ++end;
    }
  }
  while (end < text.size() && part(text[end])) ++end;
  if (end < text.size() && text[end] == ';') ++end;
  return end;
}

// The first byte that the encoding of the reply's character at position
// i stores: "&" for each of the five and, in a UTF-8 console, for a
// character past ASCII; the character itself otherwise.
char first_encoded_byte(std::string_view reply, std::size_t i, bool utf8) {
  const char ch = reply[i];
  if (code_of(ch) >= 0 || (utf8 && static_cast<unsigned char>(ch) >= 0x80)) return '&';
  return ch;
}

// True when the "&" of the stored title kept whole at position i of the
// reply still begins what it began in the file: the reply holds the rest
// of its reference, as far as a browser may read it, in kept pieces that
// follow one another as in the file, and nothing after them that a
// browser would read as more of it.
bool ampersand_means_the_same(std::string_view reply, const console::ReplyOrigin& origin,
                              std::string_view stored, const ShownMap& map, std::size_t i,
                              bool utf8) {
  const ShownPiece* amp = whole_piece(reply, origin, map, i);
  const auto from = static_cast<std::size_t>(amp->from);
  const std::size_t end = reference_end(stored, from);
  std::size_t at = from;
  std::size_t k = i;
  while (at < end) {
    const ShownPiece* piece = whole_piece(reply, origin, map, k);
    if (piece == nullptr || static_cast<std::size_t>(piece->from) != at) return false;
    at = static_cast<std::size_t>(piece->to);
    k += width_of(*piece);
  }
  // Kept text that runs on past the reference runs on as in the file.
  if (at > end || k == reply.size()) return true;
  const ShownPiece* next = whole_piece(reply, origin, map, k);
  std::string joined(stored.substr(from, end - from));
  joined += next != nullptr ? stored[next->from] : first_encoded_byte(reply, k, utf8);
  return reference_end(joined, 0) == end - from;
}

}  // namespace

void encode_edited_reply(console::Dialogue& dialogue, std::string_view reply,
                         const console::ReplyOrigin& origin, std::string_view stored,
                         const ShownMap& map, TitleField& title, int32_t& length) {
  const bool utf8 = console::utf8_console();
  length = 0;
  std::size_t i = 0;
  while (i < reply.size()) {
    const ShownPiece* piece = whole_piece(reply, origin, map, i);
    // A kept "&" of the file keeps its byte only while it begins what it
    // began there; otherwise it is encoded as a typed one, by what the
    // reply around it holds.
    if (piece != nullptr && piece->to - piece->from == 1 && stored[piece->from] == '&' &&
        !ampersand_means_the_same(reply, origin, stored, map, i, utf8)) {
      piece = nullptr;
    }
    if (piece != nullptr) {
      append(dialogue, stored.substr(piece->from, piece->to - piece->from),
             "*** Encoded title is too long!", title, length);
      i += width_of(*piece);
      continue;
    }
    encode_char(dialogue, reply, i, utf8, title, length);
    ++i;
  }
}

}  // namespace runhead
