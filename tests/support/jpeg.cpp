// SPDX-License-Identifier: MIT
#include "tests/support/jpeg.h"

#include <array>
#include <cmath>
#include <vector>

namespace testsupport {
namespace {

// The DC table of the standard's annex K: code lengths, then the
// categories 0 to 11 in code order.
constexpr std::array<uint8_t, 16> kDcBits = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
// The AC table holds one code, "0", for the end of the block.
constexpr std::array<uint8_t, 16> kAcBits = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

class BitWriter {
 public:
  void put(uint32_t bits, int count) {
    for (int k = count - 1; k >= 0; --k) {
      byte_ = static_cast<uint8_t>(byte_ << 1 | (bits >> k & 1));
      if (++used_ == 8) flush_byte();
    }
  }
  // Pads the last byte with ones.
  std::string finish() {
    while (used_ != 0) put(1, 1);
    return out_;
  }

 private:
  void flush_byte() {
    out_ += static_cast<char>(byte_);
    if (byte_ == 0xFF) out_ += '\0';  // a data byte 0xFF is followed by a stuffed 0
    byte_ = 0;
    used_ = 0;
  }
  std::string out_;
  uint8_t byte_ = 0;
  int used_ = 0;
};

void put16(std::string& s, int v) {
  s += static_cast<char>(v >> 8 & 0xFF);
  s += static_cast<char>(v & 0xFF);
}

void segment(std::string& s, uint8_t marker, const std::string& body) {
  s += '\xFF';
  s += static_cast<char>(marker);
  put16(s, static_cast<int>(body.size()) + 2);
  s += body;
}

std::string huffman_table(uint8_t klass, const std::array<uint8_t, 16>& bits, int symbols) {
  std::string body(1, static_cast<char>(klass << 4));
  for (uint8_t b : bits) body += static_cast<char>(b);
  for (int v = 0; v < symbols; ++v) body += static_cast<char>(v);
  return body;
}

// The DC codes by category, made from the code lengths as the standard
// makes them: consecutive codes, one bit longer after each length.
struct Code {
  uint32_t bits;
  int length;
};
std::array<Code, 12> dc_codes() {
  std::array<Code, 12> codes{};
  uint32_t code = 0;
  int symbol = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int k = 0; k < kDcBits[length - 1]; ++k) codes[symbol++] = {code++, length};
    code <<= 1;
  }
  return codes;
}

// A block's DC coefficient for a block of one value v: 8 (v - 128).
int dc_of(double v) { return static_cast<int>(std::lround(8 * (v - 128))); }

}  // namespace

std::string checker_jpeg(int width, int height, Rgb first, Rgb second) {
  std::string s = "\xFF\xD8";
  segment(s, 0xE0, std::string("JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14));
  segment(s, 0xDB, std::string(1, '\0') + std::string(64, '\x01'));
  std::string frame = "\x08";
  put16(frame, height);
  put16(frame, width);
  frame += std::string("\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 10);
  segment(s, 0xC0, frame);
  segment(s, 0xC4, huffman_table(0, kDcBits, 12));
  segment(s, 0xC4, huffman_table(1, kAcBits, 1));
  segment(s, 0xDA, std::string("\x03\x01\x00\x02\x00\x03\x00\x00\x3F\x00", 10));

  // Each colour's three DC values: Y, Cb and Cr.
  auto components = [](Rgb c) {
    const double y = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    const double cb = 128 - 0.168736 * c.r - 0.331264 * c.g + 0.5 * c.b;
    const double cr = 128 + 0.5 * c.r - 0.418688 * c.g - 0.081312 * c.b;
    return std::array<int, 3>{dc_of(y), dc_of(cb), dc_of(cr)};
  };
  const std::array<std::array<int, 3>, 2> colour = {components(first), components(second)};
  const std::array<Code, 12> codes = dc_codes();
  BitWriter data;
  std::array<int, 3> previous = {0, 0, 0};
  const int across = (width + 7) / 8;
  const int down = (height + 7) / 8;
  for (int row = 0; row < down; ++row) {
    for (int col = 0; col < across; ++col) {
      for (int c = 0; c < 3; ++c) {
        const int dc = colour[(row + col) % 2][c];
        const int diff = dc - previous[c];
        previous[c] = dc;
        int category = 0;
        while ((std::abs(diff) >> category) != 0) ++category;
        data.put(codes[category].bits, codes[category].length);
        if (category > 0) {
          const int magnitude = diff > 0 ? diff : diff + (1 << category) - 1;
          data.put(static_cast<uint32_t>(magnitude), category);
        }
        data.put(0, 1);  // end of block: no AC coefficient
      }
    }
  }
  s += data.finish();
  return s + "\xFF\xD9";
}

}  // namespace testsupport
