// SPDX-License-Identifier: MIT
// Fuzz target for the console's line editor and key choice: the input is
// the keys a user types. Questions are asked one after the other, as a
// program's dialogue does, until the keys run out and the read error ends
// the run, so the history ring fills and is browsed across questions.
//
// Input layout: byte 0 chooses the first question (the next ones follow in
// table order); with bit 7 of byte 0 set, the next 80 bytes are the prompt
// field of every question instead of the table's; with bit 6 set the
// console speaks UTF-8 (a typed Latin-1 letter is one column, written as
// two bytes). The rest are the keys.
//
// A fault is a crash or sanitizer report, key mode left on, a key outside
// its class, a lost default, or, for the table's prompts, a screen update
// that steps outside the 80 columns or leaves a reply on the screen that
// is not the one returned.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/program_exit.h"
#include "console/charset.h"
#include "console/congnu.h"
#include "console/field.h"
#include "console/lib0.h"
#include "console/terminal.h"
#include "fuzz/questions.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/scripted_terminal.h"

namespace {

using console::kFieldWidth;
using console::PromptField;
using fuzz::Ask;
using fuzz::in_class;
using fuzz::kQuestionCount;
using fuzz::kQuestions;
using fuzz::Question;

// A one-line terminal: bytes land at the cursor, BS steps back, CR and LF
// go to column 1 (LF also to a new line). line() is the line being drawn.
// A UTF-8 terminal takes the two bytes of a Latin-1 letter as one column,
// kept here as its Latin-1 byte; the editor writes no other sequence. Only
// "any key" echoes a key of several bytes as it was typed: with any_key,
// a character past U+00FF is one column (kept as byte 0), and each
// malformed part one column ("?"), as a terminal shows them.
class Screen {
 public:
  explicit Screen(bool utf8) : utf8_(utf8) {}
  void feed(std::string_view bytes, bool any_key = false) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      char ch = bytes[i];
      const auto code = static_cast<unsigned char>(ch);
      if (utf8_ && any_key && (code >= 0x80 || sequence_.pending())) {
        switch (sequence_.feed(code)) {
          case console::Utf8Char::Fed::kMore:
            continue;
          case console::Utf8Char::Fed::kChar:
            ch = static_cast<char>(sequence_.code() <= 0xFF ? sequence_.code() : 0);
            break;
          case console::Utf8Char::Fed::kBadBefore:
            --i;  // the byte starts anew
            [[fallthrough]];
          case console::Utf8Char::Fed::kBad:
            ch = '?';
            break;
        }
      } else if (utf8_ && lead_ != 0) {
        if (code < 0x80 || code > 0xBF) fuzz::broken("a letter cut short on the screen");
        ch = static_cast<char>(((lead_ & 0x03) << 6) | (code & 0x3F));
        lead_ = 0;
      } else if (utf8_ && code >= 0x80) {
        if (code != 0xC2 && code != 0xC3) fuzz::broken("a byte no Latin-1 letter starts with");
        lead_ = code;
        continue;
      }
      switch (ch) {
        case '\a':
          break;
        case '\b':
          if (col_ == 1) fuzz::broken("backspace before column 1");
          --col_;
          break;
        case '\r':
          col_ = 1;
          break;
        case '\n':
          last_ = line_;
          line_.fill(' ');
          col_ = 1;
          break;
        default:
          if (col_ > kFieldWidth) fuzz::broken("write past column 80");
          line_[col_ - 1] = ch;
          ++col_;
      }
    }
  }
  // The line most recently ended by a line end.
  const PromptField& last() const { return last_; }

 private:
  PromptField line_ = console::make_field("");
  PromptField last_ = console::make_field("");
  int32_t col_ = 1;
  bool utf8_;
  unsigned char lead_ = 0;
  console::Utf8Char sequence_;
};

// Asks one question. With a table prompt, checks the screen bytes and,
// for in, that the reply shown after the prompt is the one returned.
void ask(console::Dialogue& dialogue, const Question& q, const PromptField& prompt,
         bool table_prompt, testsupport::CapturedStdout& capture, Screen& screen) {
  PromptField field = prompt;
  const int32_t c = console::first_colon(prompt);
  const size_t shown_from = capture.text().size();
  auto check_screen = [&] {
    if (table_prompt) {
      screen.feed(std::string_view(capture.text()).substr(shown_from),
                  q.ask == Ask::kInkey && q.klass == console::KeyClass::kAny);
    }
  };
  try {
    switch (q.ask) {
      case Ask::kIn: {
        dialogue.in(field);
        check_screen();
        const int32_t p0 = c + 2;
        if (table_prompt && std::string_view(screen.last().data() + p0 - 1, kFieldWidth - p0) !=
                                std::string_view(field.data(), kFieldWidth - p0)) {
          fuzz::broken("reply on the screen differs from the reply returned");
        }
        break;
      }
      case Ask::kIn2: {
        int32_t length = 0;
        dialogue.in2(field, length);
        check_screen();
        if (length < 1 || length > kFieldWidth) fuzz::broken("in2 length");
        break;
      }
      case Ask::kInkey: {
        char key = 0;
        dialogue.inkey(q.klass, q.good, field, key);
        check_screen();
        if (!in_class(q.klass, q.good, key)) fuzz::broken("key outside its class");
        break;
      }
    }
  } catch (const suite::ProgramExit&) {
    // The exit's message is the last thing written.
    if (capture.text().ends_with("\a*** IN: lost default!\n")) fuzz::broken("lost default");
    // The exit's message may follow the editor's cursor anywhere on the
    // line; the screen is not checked past it.
    throw;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::optional<PromptField> raw_prompt;
  if (!fuzz::take_prompt(options, rest, raw_prompt)) return 0;

  const bool utf8 = (options & 0x40) != 0;
  testsupport::ScriptedTerminal script(rest);
  {
    console::KeyEditor editor(script, utf8);
    console::Dialogue dialogue(editor);
    dialogue.libini(7);
    testsupport::CapturedStdout capture;
    Screen screen(utf8);
    try {
      // Every question reads at least one key, so the keys run out.
      for (size_t i = options % kQuestionCount;; i = (i + 1) % kQuestionCount) {
        const Question& q = kQuestions[i];
        const bool table_prompt = !raw_prompt.has_value();
        ask(dialogue, q, table_prompt ? console::make_field(q.prompt) : *raw_prompt, table_prompt,
            capture, screen);
      }
    } catch (const suite::ProgramExit&) {
      // The end of the keys, or an error exit of the dialogue.
    }
  }
  if (script.key_mode_depth() != 0) fuzz::broken("key mode not left");
  return 0;
}
