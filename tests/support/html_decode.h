// SPDX-License-Identifier: MIT
// A browser's reading of the character references in the text of an
// element, for tests that check what a stored title shows: written from
// HTML's rules for named references (the longest name of the table, some
// also without their ";") and numeric ones (decimal or hexadecimal, the
// ";" optional, the C1 range read as Windows-1252), never from the
// suite's own encoder.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// The characters text shows, in UTF-8; bytes that are no part of a
// reference are passed on as they are.
std::string html_decode(std::string_view text);

}  // namespace testsupport
