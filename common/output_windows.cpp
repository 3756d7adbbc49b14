// SPDX-License-Identifier: MIT
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/output.h"

namespace suite {
namespace {

// The console behind standard output, or nullptr when it goes elsewhere.
HANDLE output_console() {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stdout)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

// The bytes of a character cut at the end of the last write, which the
// next write completes: standard output's own state, as the C stream's
// buffer is, reached by every write of every module of the program, and
// the one state of this file.
std::string unfinished;

// The length of the valid UTF-8 sequence at the start of bytes; 0 when
// none starts there, -1 when the bytes end before it does.
int sequence_length(std::string_view bytes) {
  const auto first = static_cast<unsigned char>(bytes[0]);
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (first < 0x80) return 1;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= bytes.size()) return -1;
    const auto next = static_cast<unsigned char>(bytes[i]);
    if (next < low || next > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

void add_code(std::wstring& wide, char32_t code) {
  if (code < 0x10000) {
    wide += static_cast<wchar_t>(code);
  } else {
    code -= 0x10000;
    wide += static_cast<wchar_t>(0xD800 + (code >> 10));
    wide += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
  }
}

void write_to_console(HANDLE console, std::string_view bytes) {
  std::string text = unfinished;
  text.append(bytes);
  unfinished.clear();
  std::wstring wide;
  std::string_view rest(text);
  while (!rest.empty()) {
    const int length = sequence_length(rest);
    if (length < 0) {
      unfinished.assign(rest);
      break;
    }
    if (length == 0) {
      add_code(wide, static_cast<unsigned char>(rest[0]));  // as Latin-1
      rest.remove_prefix(1);
      continue;
    }
    auto code = static_cast<char32_t>(static_cast<unsigned char>(rest[0]));
    if (length > 1) code &= 0x7Fu >> length;
    for (int i = 1; i < length; ++i) code = (code << 6) | (static_cast<unsigned char>(rest[i]) & 0x3Fu);
    add_code(wide, code);
    rest.remove_prefix(static_cast<std::size_t>(length));
  }
  DWORD written = 0;
  for (std::size_t at = 0; at < wide.size(); at += written) {
    if (!::WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(wide.size() - at), &written,
                         nullptr) ||
        written == 0) {
      break;
    }
  }
}

}  // namespace

void write_standard_output(std::string_view bytes) {
  const HANDLE console = output_console();
  if (console == nullptr) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    if (!bytes.empty() && bytes.back() != '\n') std::fflush(stdout);
    return;
  }
  std::fflush(stdout);  // what went through the stream comes first
  write_to_console(console, bytes);
}

}  // namespace suite
