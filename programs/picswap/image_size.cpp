// SPDX-License-Identifier: MIT
// Each reader checks every length against the bytes it has before it
// reads; a jpeg is walked segment by segment up to its frame header, an
// svg up to the end of its root element's start tag, so a reading costs
// O(n) for n bytes.
#include "programs/picswap/image_size.h"

#include <cmath>

namespace picswap {
namespace {

uint32_t byte_at(std::string_view s, size_t at) { return static_cast<unsigned char>(s[at]); }
uint32_t le16(std::string_view s, size_t at) { return byte_at(s, at) | byte_at(s, at + 1) << 8; }
uint32_t be16(std::string_view s, size_t at) { return byte_at(s, at) << 8 | byte_at(s, at + 1); }
uint32_t be32(std::string_view s, size_t at) { return be16(s, at) << 16 | be16(s, at + 2); }

void set_size(ImageSize& size, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return;
  size.known = true;
  size.width = width;
  size.height = height;
}

// GIF87a or GIF89a, then the logical screen's width and height.
void read_gif(std::string_view head, ImageSize& size) {
  size.kind = ImageKind::kGif;
  if (head.size() >= 10) set_size(size, le16(head, 6), le16(head, 8));
}

// The signature, then the IHDR chunk: length 13, "IHDR", width, height.
void read_png(std::string_view head, ImageSize& size) {
  size.kind = ImageKind::kPng;
  if (head.size() < 24 || head.substr(12, 4) != "IHDR") return;
  const uint32_t width = be32(head, 16);
  const uint32_t height = be32(head, 20);
  if (width > INT32_MAX || height > INT32_MAX) return;  // not a png's size
  set_size(size, width, height);
}

// A start-of-frame marker: C0 to CF but for C4 (Huffman tables), C8
// (reserved) and CC (arithmetic coding conditions).
bool frame_marker(uint32_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// SOI, then marker segments up to the frame header, which holds the
// precision, the height and the width. The scan's data (after SOS) is not
// walked: a frame header comes before it.
void read_jpeg(std::string_view head, ImageSize& size) {
  size.kind = ImageKind::kJpeg;
  size_t at = 2;
  for (;;) {
    if (at >= head.size() || byte_at(head, at) != 0xFF) return;
    while (at < head.size() && byte_at(head, at) == 0xFF) ++at;  // fill bytes
    if (at >= head.size()) return;
    const uint32_t marker = byte_at(head, at++);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA || at + 2 > head.size()) return;
    const uint32_t length = be16(head, at);
    if (length < 2) return;
    if (frame_marker(marker)) {
      if (length >= 7 && at + 7 <= head.size())
        set_size(size, be16(head, at + 5), be16(head, at + 3));
      return;
    }
    at += length;
  }
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Inches and the other absolute units in CSS pixels; a length in any
// other unit (em, ex, %) states no size.
bool css_pixels(std::string_view unit, double& per_unit) {
  struct Unit {
    std::string_view name;
    double pixels;
  };
  static constexpr Unit kUnits[] = {
      {"", 1},    {"px", 1},         {"pt", 96.0 / 72},  {"pc", 16},
      {"in", 96}, {"cm", 96 / 2.54}, {"mm", 9.6 / 2.54}, {"q", 2.4 / 2.54}};
  for (const Unit& u : kUnits) {
    if (unit == u.name) {
      per_unit = u.pixels;
      return true;
    }
  }
  return false;
}

// A length attribute's value: digits with at most one ".", then a unit.
// Returns its size in CSS pixels, or -1.
double svg_length(std::string_view value) {
  size_t at = 0;
  double number = 0;
  double scale = 0;  // above 0 after the "."
  bool digits = false;
  for (; at < value.size(); ++at) {
    const char c = value[at];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (scale > 0) {
        scale /= 10;
        number += (c - '0') * scale;
      } else {
        number = number * 10 + (c - '0');
      }
    } else if (c == '.' && scale == 0) {
      scale = 1;
    } else {
      break;
    }
  }
  double per_unit = 0;
  if (!digits || !css_pixels(value.substr(at), per_unit)) return -1;
  return number * per_unit;
}

// Skips what may stand before the root element: blanks, a byte-order mark,
// the XML declaration and other processing instructions, comments and a
// document type declaration. Returns where the root element's "<" is, or
// npos.
size_t root_element(std::string_view text) {
  size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (;;) {
    while (at < text.size() && blank(text[at])) ++at;
    const std::string_view rest = text.substr(at);
    size_t close = std::string_view::npos;
    if (rest.starts_with("<?")) {
      close = rest.find("?>");
      if (close != std::string_view::npos) close += 2;
    } else if (rest.starts_with("<!--")) {
      close = rest.find("-->", 4);
      if (close != std::string_view::npos) close += 3;
    } else if (rest.starts_with("<!DOCTYPE")) {
      // An internal subset in brackets may hold ">".
      const size_t bracket = rest.find_first_of("[>");
      const size_t from =
          bracket != std::string_view::npos && rest[bracket] == '[' ? rest.find(']', bracket) : 0;
      if (from != std::string_view::npos) close = rest.find('>', from);
      if (close != std::string_view::npos) close += 1;
    } else {
      return rest.starts_with("<") ? at : std::string_view::npos;
    }
    if (close == std::string_view::npos) return std::string_view::npos;
    at += close;
  }
}

// The width and height attributes of an <svg> root element.
void read_svg(std::string_view text, size_t root, ImageSize& size) {
  size.kind = ImageKind::kSvg;
  size_t at = root + 4;
  std::string_view width;
  std::string_view height;
  for (;;) {
    while (at < text.size() && blank(text[at])) ++at;
    if (at >= text.size() || text[at] == '>' || text[at] == '/') break;
    const size_t name = at;
    while (at < text.size() && !blank(text[at]) && text[at] != '=' && text[at] != '>') ++at;
    const std::string_view attribute = text.substr(name, at - name);
    while (at < text.size() && blank(text[at])) ++at;
    if (at >= text.size() || text[at] != '=') return;  // not the start tag of an svg file
    ++at;
    while (at < text.size() && blank(text[at])) ++at;
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return;
    const size_t close = text.find(text[at], at + 1);
    if (close == std::string_view::npos) return;
    std::string_view value = text.substr(at + 1, close - at - 1);
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && blank(value.back())) value.remove_suffix(1);
    if (attribute == "width") width = value;
    if (attribute == "height") height = value;
    at = close + 1;
  }
  const double w = svg_length(width);
  const double h = svg_length(height);
  // A size beyond any screen is no size to show.
  constexpr double kLargest = 1e7;
  if (w < 0.5 || h < 0.5 || w > kLargest || h > kLargest) return;
  set_size(size, static_cast<uint32_t>(std::lround(w)), static_cast<uint32_t>(std::lround(h)));
  const std::string_view pixels = "px";
  const bool in_pixels = (width.find_first_not_of("0123456789.") == std::string_view::npos ||
                          width.ends_with(pixels)) &&
                         (height.find_first_not_of("0123456789.") == std::string_view::npos ||
                          height.ends_with(pixels));
  if (!in_pixels) {
    size.stated_width = width;
    size.stated_height = height;
  }
}

}  // namespace

ImageSize image_size(std::string_view head) {
  ImageSize size;
  if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) {
    read_gif(head, size);
  } else if (head.starts_with("\x89PNG\r\n\x1A\n")) {
    read_png(head, size);
  } else if (head.starts_with("\xFF\xD8")) {
    read_jpeg(head, size);
  } else {
    const size_t root = root_element(head);
    if (root != std::string_view::npos && head.substr(root).starts_with("<svg") &&
        root + 4 < head.size() &&
        (blank(head[root + 4]) || head[root + 4] == '>' || head[root + 4] == '/')) {
      read_svg(head, root, size);
    }
  }
  return size;
}

}  // namespace picswap
