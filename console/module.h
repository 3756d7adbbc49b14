// SPDX-License-Identifier: MIT
// What a console module gives the portable layer lib0: the key input a
// Dialogue is built with. congnu's KeyEditor edits the reply key by key
// (console/congnu.h), congnuw's LineReader reads whole lines
// (console/congnuw.h); each reads through the Terminal it is given
// (console/terminal.h) and speaks the character set it is given
// (console/charset.h). Message output, which both share, is outcon.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/lib0.h"

namespace console {

// outcon's two flags, by their codes: the no-line-end flag and the bell
// flag.
enum class LineEnd : int32_t { kWrite = 0, kNone = 1 };
enum class Bell : int32_t { kNone = 0, kRing = 1 };

// Writes a BEL when asked to, the text, and a line end unless told not to.
// The text is shown as suite::shown_text shows it in the given character
// set: a name or an excerpt of a file in a message brings no control to
// the screen.
void outcon(LineEnd noeol, Bell bell, std::string_view text, bool utf8);

// The steps of inconk, by their codes.
enum class KeyStep : int32_t {
  kFirst = 0,     // the first read
  kAgain = 1,     // a read after a refused key
  kAccepted = 2,  // the key was accepted: echo it and end the line
};

// The key input of a dialogue. The dialogue passes itself, so that the
// module's messages and error exits are the dialogue's.
class KeyInput {
 public:
  virtual ~KeyInput() = default;
  // Runs one question on the prompt field; the reply comes back from
  // column 1, blank-filled, and, when asked for, where its characters
  // came from.
  virtual void incon(Dialogue& dialogue, PromptField& field, ReplyOrigin* origin) = 0;
  // Reads one key for inkey, or ends its question.
  virtual void inconk(Dialogue& dialogue, KeyStep step, PromptField& field, char& key) = 0;
  // True when the console speaks UTF-8 (console/charset.h).
  virtual bool utf8() const = 0;
};

}  // namespace console
