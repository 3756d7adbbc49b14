// SPDX-License-Identifier: MIT
#include "tests/support/screen_charset_double.h"

#include "common/screen_charset.h"

namespace testsupport {
namespace {

bool utf8_screen = false;

}  // namespace

void pretend_utf8_screen(bool utf8) { utf8_screen = utf8; }

}  // namespace testsupport

namespace suite {

bool locale_speaks_utf8() { return testsupport::utf8_screen; }

}  // namespace suite
