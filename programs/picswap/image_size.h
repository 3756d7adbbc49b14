// SPDX-License-Identifier: MIT
// The pixel size that an image file states in its first bytes, for the
// preview page: a gif's logical screen, a png's IHDR chunk, a jpeg's frame
// header, an svg root element's width and height. Only the bytes given
// are looked at, whatever they hold; a file that states no size, or one
// cut off before it does, has none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace picswap {

enum class ImageKind : uint8_t { kUnknown, kGif, kPng, kJpeg, kSvg };

struct ImageSize {
  ImageKind kind = ImageKind::kUnknown;
  bool known = false;  // width and height were read
  uint32_t width = 0;  // pixels
  uint32_t height = 0;
  // An svg whose width and height are not in pixels: both as the file
  // states them (number and unit, as in "344.711pt"); width and height are
  // then their size in CSS pixels, rounded.
  std::string stated_width;
  std::string stated_height;
};

// How many first bytes of a file image_size is given: a jpeg's frame
// header may follow large metadata segments.
constexpr size_t kImageHeadBytes = 1 << 20;

ImageSize image_size(std::string_view head);

}  // namespace picswap
