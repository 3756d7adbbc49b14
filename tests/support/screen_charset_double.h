// SPDX-License-Identifier: MIT
// Test support: the screen's character set as a test or a fuzz target
// says, in place of the locale's. screen_charset_double.cpp stands in for
// the platform's part of common/screen_charset.h (locale_speaks_utf8): a
// test program that links it (CMake's suite_screen_charset_double) asks
// no locale, and its screen passes bytes until it says otherwise.
#pragma once

namespace testsupport {

// From now on the screen speaks UTF-8 (true) or passes bytes (false).
void pretend_utf8_screen(bool utf8);

}  // namespace testsupport
