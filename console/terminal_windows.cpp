// SPDX-License-Identifier: MIT
// FdTerminal on Windows: the console's input mode, and its key events
// turned into a terminal's bytes.
#include <io.h>
#include <windows.h>

#include <optional>
#include <string>

#include "common/ending_signals.h"
#include "console/charset.h"
#include "console/key_events_windows.h"
#include "console/terminal.h"

namespace console {

namespace {

// The console input in key mode and the mode to put back, where the
// console control handler can reach them: the one state of this file.
// Only one terminal is in key mode at a time.
HANDLE raw_handle = nullptr;
DWORD saved_mode = 0;
void restore_and_end(int sig) {
  if (raw_handle != nullptr) ::SetConsoleMode(raw_handle, saved_mode);
  suite::end_by_signal(sig);
}

// The console's input handle behind fd, or nullptr when fd is no console.
HANDLE console_input(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

// A typed character as the program reads it: UTF-8 in a UTF-8 console,
// else its Latin-1 byte ('?' for any other).
void add_char(std::string& pending, char32_t code, bool utf8) {
  if (!utf8) {
    pending += code <= 0xFF ? static_cast<char>(code) : '?';
  } else if (code < 0x80) {
    pending += static_cast<char>(code);
  } else if (code < 0x800) {
    pending += static_cast<char>(0xC0 | (code >> 6));
    pending += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    pending += static_cast<char>(0xE0 | (code >> 12));
    pending += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    pending += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    pending += static_cast<char>(0xF0 | (code >> 18));
    pending += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    pending += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    pending += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void add_unit(std::string& pending, wchar_t unit, bool utf8, KeyEventState& state) {
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    state.high_surrogate = unit;
    return;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (state.high_surrogate != 0) {
      add_char(pending,
               0x10000 + ((static_cast<char32_t>(state.high_surrogate) - 0xD800) << 10) +
                   (static_cast<char32_t>(unit) - 0xDC00),
               utf8);
    }
    state.high_surrogate = 0;
    return;
  }
  state.high_surrogate = 0;
  add_char(pending, unit, utf8);
}

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4.
int modifier_of(DWORD state) {
  int modifier = 1;
  if ((state & SHIFT_PRESSED) != 0) modifier += 1;
  if ((state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0) modifier += 2;
  if ((state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0) modifier += 4;
  return modifier;
}

// ESC [ final, or ESC [ 1 ; modifier final with a modifier.
std::string csi_letter(char final, int modifier) {
  std::string key = "\x1b[";
  if (modifier != 1) key.append("1;").append(std::to_string(modifier));
  key.push_back(final);
  return key;
}

// ESC [ number ~, or ESC [ number ; modifier ~.
std::string csi_tilde(int number, int modifier) {
  std::string key = "\x1b[";
  key.append(std::to_string(number));
  if (modifier != 1) key.append(";").append(std::to_string(modifier));
  key.push_back('~');
  return key;
}

// The bytes xterm sends for a key that has no character; empty for keys
// that send nothing (Shift, Ctrl, Caps Lock and the like).
std::string sequence_of(WORD key, DWORD state) {
  const int modifier = modifier_of(state);
  switch (key) {
    case VK_UP:
      return csi_letter('A', modifier);
    case VK_DOWN:
      return csi_letter('B', modifier);
    case VK_RIGHT:
      return csi_letter('C', modifier);
    case VK_LEFT:
      return csi_letter('D', modifier);
    case VK_HOME:
      return csi_letter('H', modifier);
    case VK_END:
      return csi_letter('F', modifier);
    case VK_INSERT:
      return csi_tilde(2, modifier);
    case VK_DELETE:
      return csi_tilde(3, modifier);
    case VK_PRIOR:
      return csi_tilde(5, modifier);
    case VK_NEXT:
      return csi_tilde(6, modifier);
    case VK_F1:
    case VK_F2:
    case VK_F3:
    case VK_F4:
      if (modifier == 1) return {'\x1b', 'O', static_cast<char>('P' + (key - VK_F1))};
      return csi_letter(static_cast<char>('P' + (key - VK_F1)), modifier);
    default:
      break;
  }
  if (key >= VK_F5 && key <= VK_F12) {
    static const int kNumbers[] = {15, 17, 18, 19, 20, 21, 23, 24};
    return csi_tilde(kNumbers[key - VK_F5], modifier);
  }
  return {};
}

}  // namespace

std::string key_event_bytes(const KEY_EVENT_RECORD& event, bool utf8, KeyEventState& state) {
  std::string bytes;
  if (!event.bKeyDown) return bytes;
  const WORD repeat = event.wRepeatCount > 0 ? event.wRepeatCount : 1;
  for (WORD i = 0; i < repeat; ++i) {
    const wchar_t unit = event.uChar.UnicodeChar;
    if (unit != 0) {
      // Alt with a character (AltGr, which is Ctrl and Alt, types its own
      // character): ESC first, as xterm's metaSendsEscape.
      const bool alt = (event.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
                       (event.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
      if (alt) bytes += '\x1b';
      add_unit(bytes, unit, utf8, state);
    } else {
      bytes += sequence_of(event.wVirtualKeyCode, event.dwControlKeyState);
    }
  }
  return bytes;
}

namespace {

// Reads what the console has, at least one event; false on a failure.
// Key events are read in both modes: with virtual-terminal input the
// console sends a key's sequence as events of its characters, which pass
// as they are; a key without a character (a console without that input,
// or one that takes the mode and sends no sequence, as wine's does) is
// turned into the sequence here.
bool read_console(std::string& pending, KeyEventState& key_state) {
  INPUT_RECORD records[16];
  DWORD got = 0;
  if (!::ReadConsoleInputW(raw_handle, records, 16, &got) || got == 0) return false;
  for (DWORD i = 0; i < got; ++i) {
    if (records[i].EventType == KEY_EVENT) {
      pending += key_event_bytes(records[i].Event.KeyEvent, utf8_console(), key_state);
    }
  }
  return true;
}

}  // namespace

// Bytes of a key already read and not yet handed over, the first half of
// a character beyond U+FFFF, and the handlers of key mode while it lasts.
struct FdTerminal::PlatformState {
  std::string pending;
  KeyEventState key_state;
  std::optional<suite::EndingSignalHandlers> key_mode_ending;
};

void FdTerminal::DropPlatformState::operator()(PlatformState* state) const { delete state; }

FdTerminal::PlatformState& FdTerminal::platform_state() {
  if (!platform_) platform_.reset(new PlatformState);
  return *platform_;
}

int FdTerminal::read_byte() {
  for (;;) {
    if (platform_ && !platform_->pending.empty()) {
      const auto byte = static_cast<unsigned char>(platform_->pending.front());
      platform_->pending.erase(0, 1);
      return byte;
    }
    if (raw_ && raw_handle != nullptr) {
      if (!read_console(platform_->pending, platform_->key_state)) return kReadError;
      continue;
    }
    unsigned char byte = 0;
    const int n = ::_read(fd_, &byte, 1);
    return n == 1 ? byte : n == 0 ? -1 : kReadError;
  }
}

void FdTerminal::enter_key_mode() {
  if (depth_++ > 0) return;
  const HANDLE handle = console_input(fd_);
  if (handle == nullptr || !::GetConsoleMode(handle, &saved_mode)) return;
  const DWORD mode = saved_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                      ENABLE_PROCESSED_INPUT);
  raw_handle = handle;
  std::optional<suite::EndingSignalHandlers>& key_mode_ending = platform_state().key_mode_ending;
  key_mode_ending.emplace(restore_and_end);
  // Virtual-terminal input where the console has it; else the mode alone.
  if (!::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_INPUT) &&
      !::SetConsoleMode(handle, mode)) {
    raw_handle = nullptr;
    key_mode_ending.reset();
    return;
  }
  raw_ = true;
}

void FdTerminal::leave_key_mode() {
  if (depth_ == 0 || --depth_ > 0) return;
  if (!raw_) return;
  {
    suite::EndingSignalsBlocked blocked;
    ::SetConsoleMode(raw_handle, saved_mode);
    raw_handle = nullptr;
  }
  raw_ = false;
  platform_->key_mode_ending.reset();
}

bool FdTerminal::suspend() { return false; }

}  // namespace console
