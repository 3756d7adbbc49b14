// SPDX-License-Identifier: MIT
// For the Windows console only (terminal_windows.cpp): a key event as the
// bytes a terminal sends for the key, so that console/escape.h decodes
// keys from the Windows console as it decodes them from a terminal. Used
// where the console has no virtual-terminal input.
#pragma once

#include <windows.h>

#include <string>

namespace console {

// The first half of a character beyond U+FFFF, kept from one event to
// the next.
struct KeyEventState {
  wchar_t high_surrogate = 0;
};

// A key press as bytes, as many times as it repeats: a character as
// UTF-8 (utf8) or as its Latin-1 byte ('?' beyond), after ESC when Alt
// alone is held; a key without a character as xterm's sequence (arrows
// ESC [ A to D, Home ESC [ H, End ESC [ F, Insert, Delete, Page Up and
// Down ESC [ 2, 3, 5, 6 ~, F1 to F4 ESC O P to S, F5 to F12 ESC [ 15 ~ to
// 24 ~, with ";" and xterm's modifier number when Shift, Alt or Ctrl is
// held); nothing for a key release or a key such as Shift alone.
std::string key_event_bytes(const KEY_EVENT_RECORD& event, bool utf8, KeyEventState& state);

}  // namespace console
