// SPDX-License-Identifier: MIT
// The line-mode console module: LineReader reads every reply as one whole
// line through the Terminal main gives it (standard input, FdTerminal)
// and leaves echo and line editing to the terminal, for consoles that
// cannot hand over single keys. It sets no terminal mode and keeps no
// history; main builds the program's Dialogue over it (console/lib0.h).
#pragma once

#include "common/screen_charset.h"
#include "console/module.h"
#include "console/terminal.h"

namespace console {

class LineReader : public KeyInput {
 public:
  explicit LineReader(Terminal& terminal, bool utf8 = suite::utf8_console())
      : terminal_(terminal), utf8_(utf8) {}

  void incon(Dialogue& dialogue, PromptField& field, ReplyOrigin* origin) override;
  void inconk(Dialogue& dialogue, KeyStep step, PromptField& field, char& key) override;
  bool utf8() const override { return utf8_; }

 private:
  Terminal& terminal_;
  const bool utf8_;
};

}  // namespace console
