// SPDX-License-Identifier: MIT
// The screen's character set on Windows.
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "common/screen_charset.h"

namespace suite {

namespace {

// Decides whether the screen speaks UTF-8, from the locale variables or else from whether
// descriptor 0 or 1 is a console.
bool is_console(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  // GetConsoleMode fails for a file or a pipe, so redirected streams do not count.
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

bool set(const char* value) { return value != nullptr && *value != '\0'; }

bool ask_locale() {
  const char* lc_all = std::getenv("LC_ALL");
  const char* lc_ctype = std::getenv("LC_CTYPE");
  const char* lang = std::getenv("LANG");
  if (set(lc_all) || set(lc_ctype) || set(lang))
    return locale_name_says_utf8(lc_all, lc_ctype, lang);
  return is_console(0) || is_console(1);
}

}  // namespace

bool locale_speaks_utf8() {
  // Initialized on the first call; later changes to the environment have no effect.
  static const bool utf8 = ask_locale();
  return utf8;
}

}  // namespace suite
