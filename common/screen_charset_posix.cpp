// SPDX-License-Identifier: MIT
// The screen's character set on POSIX systems: the locale's codeset.
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/screen_charset.h"

namespace suite {

namespace {

bool ask_locale() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  } else {
    // A locale that is not installed: its name still says what the
    // terminal speaks.
    utf8 =
        locale_name_says_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

}  // namespace

bool locale_speaks_utf8() {
  static const bool utf8 = ask_locale();
  return utf8;
}

}  // namespace suite
