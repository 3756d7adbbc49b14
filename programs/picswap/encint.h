// SPDX-License-Identifier: MIT
// The decimal text of an integer, as picswap writes gif numbers into the
// substitution pairs it builds.
#pragma once

#include <array>
#include <cstdint>

namespace picswap {

constexpr int32_t kEncintWidth = 20;
using EncintField = std::array<char, kEncintWidth>;

// Writes value's decimal digits (with a minus sign when negative) to the
// front of text and their count to length; the rest of text is blanks.
void encint(int32_t value, int32_t& length, EncintField& text);

}  // namespace picswap
