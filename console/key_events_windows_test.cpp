// SPDX-License-Identifier: MIT
// Keys of the Windows console as a terminal's bytes, read by the same
// decoder as on POSIX systems.
#include "console/key_events_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "console/escape.h"

namespace console {
namespace {

KEY_EVENT_RECORD key(WORD virtual_key, wchar_t unit = 0, DWORD state = 0, WORD repeat = 1) {
  KEY_EVENT_RECORD event = {};
  event.bKeyDown = TRUE;
  event.wRepeatCount = repeat;
  event.wVirtualKeyCode = virtual_key;
  event.uChar.UnicodeChar = unit;
  event.dwControlKeyState = state;
  return event;
}

std::string bytes(const KEY_EVENT_RECORD& event, bool utf8 = true) {
  KeyEventState state;
  return key_event_bytes(event, utf8, state);
}

// The sequence, fed to the decoder after its ESC, is one key.
EscapeKey decoded(const std::string& sequence) {
  EXPECT_GE(sequence.size(), 2u);
  EXPECT_EQ(sequence[0], '\x1b');
  EscapeSequence decoder;
  for (std::size_t i = 1; i < sequence.size(); ++i) {
    const bool done = decoder.feed(static_cast<unsigned char>(sequence[i]));
    EXPECT_EQ(done, i + 1 == sequence.size()) << i;
  }
  return decoder.key();
}

TEST(WindowsKeyEvents, EditingKeysAreTheTerminalsSequences) {
  EXPECT_EQ(bytes(key(VK_UP)), "\x1b[A");
  EXPECT_EQ(decoded(bytes(key(VK_UP))), EscapeKey::kUp);
  EXPECT_EQ(decoded(bytes(key(VK_DOWN))), EscapeKey::kDown);
  EXPECT_EQ(decoded(bytes(key(VK_RIGHT))), EscapeKey::kRight);
  EXPECT_EQ(decoded(bytes(key(VK_LEFT))), EscapeKey::kLeft);
  EXPECT_EQ(decoded(bytes(key(VK_HOME))), EscapeKey::kHome);
  EXPECT_EQ(decoded(bytes(key(VK_END))), EscapeKey::kEnd);
  EXPECT_EQ(bytes(key(VK_DELETE)), "\x1b[3~");
  EXPECT_EQ(decoded(bytes(key(VK_DELETE))), EscapeKey::kDeleteHere);
}

// Keys the console does not use are still whole sequences: one bad key.
TEST(WindowsKeyEvents, OtherKeysAreWholeSequences) {
  EXPECT_EQ(bytes(key(VK_PRIOR)), "\x1b[5~");
  EXPECT_EQ(bytes(key(VK_F1)), "\x1bOP");
  EXPECT_EQ(bytes(key(VK_F5)), "\x1b[15~");
  EXPECT_EQ(bytes(key(VK_F12)), "\x1b[24~");
  EXPECT_EQ(bytes(key(VK_UP, 0, SHIFT_PRESSED)), "\x1b[1;2A");
  EXPECT_EQ(bytes(key(VK_DELETE, 0, LEFT_CTRL_PRESSED)), "\x1b[3;5~");
  for (const WORD k : {VK_PRIOR, VK_NEXT, VK_INSERT, VK_F1, VK_F5, VK_F12}) {
    EXPECT_EQ(decoded(bytes(key(k))), EscapeKey::kOther) << k;
    EXPECT_EQ(decoded(bytes(key(k, 0, LEFT_ALT_PRESSED))), EscapeKey::kOther) << k;
  }
  EXPECT_EQ(decoded(bytes(key(VK_UP, 0, SHIFT_PRESSED))), EscapeKey::kOther);
}

TEST(WindowsKeyEvents, CharactersAndControlKeys) {
  EXPECT_EQ(bytes(key('A', L'a')), "a");
  EXPECT_EQ(bytes(key('C', 3, LEFT_CTRL_PRESSED)), "\x03");  // Ctrl-C is a key
  EXPECT_EQ(bytes(key(VK_RETURN, L'\r')), "\r");
  EXPECT_EQ(bytes(key(VK_BACK, 8)), "\b");
  EXPECT_EQ(bytes(key(VK_ESCAPE, 0x1b)), "\x1b");
  EXPECT_EQ(bytes(key('X', L'x', LEFT_ALT_PRESSED)), "\x1bx");
  // AltGr (Ctrl and Alt) types its own character, without ESC.
  EXPECT_EQ(bytes(key('E', L'\u20ac', LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED)), "\xe2\x82\xac");
  EXPECT_EQ(bytes(key('A', L'a', 0, 3)), "aaa");
  EXPECT_EQ(bytes(key(VK_SHIFT, 0, SHIFT_PRESSED)), "");
  KEY_EVENT_RECORD released = key('A', L'a');
  released.bKeyDown = FALSE;
  EXPECT_EQ(bytes(released), "");
}

TEST(WindowsKeyEvents, CharactersBeyondAsciiInEitherCharacterSet) {
  EXPECT_EQ(bytes(key(0, L'\u00e9')), "\xc3\xa9");
  EXPECT_EQ(bytes(key(0, L'\u00e9'), false), "\xe9");
  EXPECT_EQ(bytes(key(0, L'\u20ac'), false), "?");
  // A character beyond U+FFFF comes in two events.
  KeyEventState state;
  EXPECT_EQ(key_event_bytes(key(0, 0xD83D), true, state), "");
  EXPECT_EQ(key_event_bytes(key(0, 0xDE00), true, state), "\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace console
