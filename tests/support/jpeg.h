// SPDX-License-Identifier: MIT
// Small real jpeg files for the tests that show images: a baseline jpeg
// (JFIF, 8-bit YCbCr, one quantisation table of ones) whose 8x8 blocks are
// each of one colour, in a checkerboard of two colours. Only the DC value
// of each block is coded, which any decoder reads.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

struct Rgb {
  uint8_t r, g, b;
};

// width and height from 1 to 65535.
std::string checker_jpeg(int width, int height, Rgb first, Rgb second);

}  // namespace testsupport
