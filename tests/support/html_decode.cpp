// SPDX-License-Identifier: MIT
#include "tests/support/html_decode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

namespace testsupport {
namespace {

// One table row: the name as it follows the "&", with any ";" as part of it, and the one or two
// code points it shows; second is 0 when there is only one.
struct NamedReference {
  const char* name;
  uint32_t first;
  uint32_t second;
};

constexpr NamedReference kNamed[] = {
#include "tests/support/html_named_references.inc"
};

// Built on the first call. The keys view the names in kNamed and the values point at its rows, so
// both stay valid as long as the program runs; of rows with equal names the first is kept.
const std::unordered_map<std::string_view, const NamedReference*>& named_table() {
  static const std::unordered_map<std::string_view, const NamedReference*> table = [] {
    std::unordered_map<std::string_view, const NamedReference*> t;
    for (const NamedReference& r : kNamed) t.emplace(r.name, &r);
    return t;
  }();
  return table;
}

// Bounds the search in reference(), so that a long text after a "&" isn't tried at its full
// length.
std::size_t longest_name() {
  static const std::size_t longest = [] {
    std::size_t n = 0;
    for (const NamedReference& r : kNamed) n = std::max(n, std::string_view(r.name).size());
    return n;
  }();
  return longest;
}

// Appends one code point as one to four bytes: 0x20AC becomes E2 82 AC. It checks no range, so
// numeric_character() must first replace surrogates and values above 0x10FFFF.
void put_utf8(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// What a numeric reference to code shows: U+FFFD for 0, surrogates and
// values past Unicode; the Windows-1252 character for most of 0x80 to
// 0x9F; the code point itself otherwise.
uint32_t numeric_character(uint32_t code, bool too_large) {
  static constexpr std::array<uint32_t, 32> kC1 = {
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  if (too_large || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return 0xFFFD;
  }
  // 0x80 gives 0x20AC, while 0x81, which has no Windows-1252 character, gives itself.
  if (code >= 0x80 && code <= 0x9F) return kC1[code - 0x80];
  return code;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The reference at text[0] == '&': how many bytes it takes (0: none,
// the "&" is text) and what it shows.
std::size_t reference(std::string_view text, std::string& shown) {
  if (text.size() > 1 && text[1] == '#') {
    std::size_t i = 2;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const std::size_t digits = i;
    uint64_t code = 0;
    bool too_large = false;
    for (; i < text.size() && (hex ? is_hex(text[i]) : is_digit(text[i])); ++i) {
      const char c = text[i];
      // Setting bit 0x20 lowers the letter's case: "F" (0x46) becomes "f" (0x66), which gives 15.
      const uint32_t d = is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
      code = code * (hex ? 16 : 10) + d;
      if (code > 0x10FFFF) {
        too_large = true;
        // Pinned just past the limit, so that any number of further digits can't overflow code or
        // bring it back into range.
        code = 0x110000;
      }
    }
    if (i == digits) return 0;  // "&#" or "&#x" with no digits: text
    if (i < text.size() && text[i] == ';') ++i;
    put_utf8(numeric_character(static_cast<uint32_t>(code), too_large), shown);
    return i;
  }
  // The longest name of the table that the text goes on with.
  for (std::size_t n = std::min(longest_name(), text.size() - 1); n > 0; --n) {
    // Tried from the longest down, so a shorter name that begins a longer one wins only when the
    // longer isn't there.
    const auto it = named_table().find(text.substr(1, n));
    if (it == named_table().end()) continue;
    put_utf8(it->second->first, shown);
    if (it->second->second != 0) put_utf8(it->second->second, shown);
    // The name's length plus one for the "&".
    return n + 1;
  }
  return 0;
}

}  // namespace

// One pass from left to right; what a reference shows isn't read again, so "&#38;lt;" gives "&lt;"
// and not "<".
std::string html_decode(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '&' && i + 1 < text.size() && (text[i + 1] == '#' || is_alnum(text[i + 1]))) {
      const std::size_t used = reference(text.substr(i), out);
      if (used > 0) {
        i += used;
        continue;
      }
    }
    // Also taken by a "&" that starts no reference; the bytes after it are then read as usual.
    out += text[i++];
  }
  return out;
}

}  // namespace testsupport
