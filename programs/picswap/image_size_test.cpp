// SPDX-License-Identifier: MIT
#include "programs/picswap/image_size.h"

#include <gtest/gtest.h>

#include <string>

namespace picswap {
namespace {

using namespace std::string_literals;

// One file head and the ImageSize it must give. Where known is false, width and height are 0, as a
// reading without a size leaves the defaults alone.
struct Case {
  std::string what;
  std::string head;
  ImageKind kind;
  bool known;
  uint32_t width;
  uint32_t height;
  std::string stated;  // "w x h" for an svg not in pixels
};

// A png's first 24 bytes for the size.
std::string png(uint32_t w, uint32_t h) {
  // The s suffix keeps the zero bytes, at which a plain literal would end. Eight signature bytes
  // and the four-byte length 13 put "IHDR" at offset 12, where read_png looks for it.
  std::string s = "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s;
  for (const uint32_t v : {w, h}) {
    // Highest byte first, as be32 reads it: 640 becomes 00 00 02 80.
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>(v >> shift & 0xFF);
  }
  // The five bytes that complete IHDR's 13 after width and height; read_png does not look at them.
  return s + "\x08\x02\0\0\0"s;
}

// SOI, n APP1 segments of 14 bytes each, then the frame header.
std::string jpeg(char sof, size_t segments, uint16_t h, uint16_t w) {
  std::string s = "\xFF\xD8"s;
  // The length 0x0010 counts its own two bytes and the 14 of filler, but not the two marker bytes,
  // so each segment takes 18 bytes.
  for (size_t k = 0; k < segments; ++k) s += "\xFF\xE1\x00\x10"s + std::string(14, 'j');
  // The length 0x000B is 11: two length bytes, the precision, four bytes of height and width, and
  // the four bytes added at the end.
  s += "\xFF\xFF"s + sof + "\x00\x0B\x08"s;  // a fill byte before the marker
  // Height comes before width in a frame header, hence the parameter order: jpeg(sof, n, 600, 800)
  // must read as 800 wide and 600 high.
  for (const uint16_t v : {h, w}) {
    s += static_cast<char>(v >> 8);
    s += static_cast<char>(v & 0xFF);
  }
  return s + "\x01\x01\x11\x00"s;
}

TEST(ImageSize, StatedSizes) {
  // Metadata segments of 80000 bytes before the frame header.
  const std::string big_app = jpeg('\xC0', 5000, 600, 800);
  // The kind is expected even where the size is not known, as each reader sets it first. A gif's
  // 20 01 is low byte first, 0x0120 or 288. The frame header cut at 27 bytes has its length at
  // offset 23 and would need 30 bytes to hold the width. For the svg in pt, 344.711 * 96 / 72 is
  // 459.6, rounded to 460.
  const Case cases[] = {
      {"gif89a", "GIF89a\x20\x01\x30\x00\xF7\x00"s, ImageKind::kGif, true, 288, 48, ""},
      {"gif87a", "GIF87a\x01\x00\x02\x00"s, ImageKind::kGif, true, 1, 2, ""},
      {"gif cut short", "GIF89a\x20\x01\x30"s, ImageKind::kGif, false, 0, 0, ""},
      {"gif of width 0", "GIF89a\x00\x00\x30\x00"s, ImageKind::kGif, false, 0, 0, ""},
      {"png", png(640, 480), ImageKind::kPng, true, 640, 480, ""},
      {"png cut in IHDR", png(640, 480).substr(0, 22), ImageKind::kPng, false, 0, 0, ""},
      {"png without IHDR first", png(640, 480).replace(12, 4, "IDAT"), ImageKind::kPng, false, 0, 0,
       ""},
      {"png width over 2^31", png(0x80000000u, 1), ImageKind::kPng, false, 0, 0, ""},
      {"jpeg baseline", jpeg('\xC0', 1, 600, 800), ImageKind::kJpeg, true, 800, 600, ""},
      {"jpeg progressive", jpeg('\xC2', 1, 3, 5), ImageKind::kJpeg, true, 5, 3, ""},
      {"jpeg after 80000 bytes of metadata", big_app, ImageKind::kJpeg, true, 800, 600, ""},
      {"jpeg cut in its metadata", big_app.substr(0, 1000), ImageKind::kJpeg, false, 0, 0, ""},
      {"jpeg cut in its frame header", jpeg('\xC0', 1, 600, 800).substr(0, 27), ImageKind::kJpeg,
       false, 0, 0, ""},
      {"jpeg: Huffman table, not a frame", jpeg('\xC4', 1, 600, 800), ImageKind::kJpeg, false, 0, 0,
       ""},
      {"jpeg: scan before a frame", "\xFF\xD8\xFF\xDA\x00\x08xxxxxx"s, ImageKind::kJpeg, false, 0,
       0, ""},
      {"jpeg: segment length 1", "\xFF\xD8\xFF\xE0\x00\x01"s, ImageKind::kJpeg, false, 0, 0, ""},
      {"jpeg: no marker after SOI", "\xFF\xD8 hello"s, ImageKind::kJpeg, false, 0, 0, ""},
      {"jpeg: only fill bytes", "\xFF\xD8\xFF\xFF\xFF"s, ImageKind::kJpeg, false, 0, 0, ""},
      {"svg in pt",
       "<?xml version=\"1.0\"?>\n<svg xmlns=\"x\" width=\"344.711pt\" "
       "height=\"86.044pt\" viewBox=\"0 0 344 86\">",
       ImageKind::kSvg, true, 460, 115, "344.711pt x 86.044pt"},
      {"svg in px after a comment and a doctype",
       "\xEF\xBB\xBF<!-- a > b --><!DOCTYPE svg [ <!ENTITY e \">\"> ]>\n"
       "<svg width = '120px' height=\"40\">",
       ImageKind::kSvg, true, 120, 40, ""},
      {"svg in cm", "<svg height=\"2.54cm\" width=\"1in\"/>", ImageKind::kSvg, true, 96, 96,
       "1in x 2.54cm"},
      {"svg in percent", "<svg width=\"100%\" height=\"50%\">", ImageKind::kSvg, false, 0, 0, ""},
      {"svg with a viewBox only", "<svg viewBox=\"0 0 10 10\">", ImageKind::kSvg, false, 0, 0, ""},
      {"svg cut in a value", "<svg width=\"10\" height=\"1", ImageKind::kSvg, false, 0, 0, ""},
      {"svg of a huge size", "<svg width=\"99999999999\" height=\"1\">", ImageKind::kSvg, false, 0,
       0, ""},
      {"svg with width 0", "<svg width=\"0\" height=\"1\">", ImageKind::kSvg, false, 0, 0, ""},
      {"other root element", "<html width=\"10\" height=\"10\">", ImageKind::kUnknown, false, 0, 0,
       ""},
      {"svgz, gzipped", "\x1F\x8B\x08\x00"s, ImageKind::kUnknown, false, 0, 0, ""},
      {"unclosed comment", "<!-- <svg width=\"1\" height=\"1\">", ImageKind::kUnknown, false, 0, 0,
       ""},
      {"empty", "", ImageKind::kUnknown, false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, since all cases share the checks below.
    SCOPED_TRACE(c.what);
    const ImageSize s = image_size(c.head);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.known, c.known);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    // The width alone tells whether there is a stated size, because read_svg sets both texts or
    // neither.
    EXPECT_EQ(s.stated_width.empty() ? "" : s.stated_width + " x " + s.stated_height, c.stated);
  }
}

}  // namespace
}  // namespace picswap
