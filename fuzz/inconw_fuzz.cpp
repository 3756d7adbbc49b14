// SPDX-License-Identifier: MIT
// Fuzz target for the line-mode console module: the input is the lines a
// user types. Questions are asked one after the other, as a program's
// dialogue does, until the lines run out and the lost keyboard ends the
// run.
//
// Input layout: byte 0 chooses the first question (the next ones follow in
// table order); with bit 7 of byte 0 set, the next 80 bytes are the prompt
// field of every question instead of the table's; with bit 6 set the
// console speaks UTF-8 (the lines' Latin-1 letters are one column each).
// The rest are the lines.
//
// A fault is a crash or sanitizer report, a key outside its class, an in2
// length outside 1 to 80, or a lost default that reached before column
// 80 (the module does not look at column 80).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/program_exit.h"
#include "console/charset.h"
#include "console/congnuw.h"
#include "console/field.h"
#include "console/keys.h"
#include "console/lib0.h"
#include "fuzz/questions.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/fuzz_scratch.h"

namespace {

using console::kFieldWidth;
using console::PromptField;
using fuzz::Ask;
using fuzz::in_class;
using fuzz::kQuestionCount;
using fuzz::kQuestions;
using fuzz::Question;

fuzz::ScratchFolder scratch("inconw_fuzz");

void ask(console::Dialogue& dialogue, const Question& q, PromptField field,
         testsupport::CapturedStdout& capture) {
  const PromptField field_asked = field;
  try {
    switch (q.ask) {
      case Ask::kIn:
        dialogue.in(field);
        break;
      case Ask::kIn2: {
        int32_t length = 0;
        dialogue.in2(field, length);
        if (length < 1 || length > kFieldWidth) fuzz::broken("in2 length");
        break;
      }
      case Ask::kInkey: {
        char key = 0;
        dialogue.inkey(q.klass, q.good, field, key);
        if (!in_class(q.klass, q.good, key)) fuzz::broken("key outside its class");
        break;
      }
    }
  } catch (const suite::ProgramExit&) {
    // The module does not look at column 80, so a default there alone is
    // rightly reported lost; one that reaches before it must never be.
    const int32_t c = console::first_colon(field_asked);
    if (capture.text().ends_with("\a*** IN: lost default!\n") &&
        !console::all_blank(field_asked, c + 2, console::kLastColumn)) {
      fuzz::broken("lost default");
    }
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

  fuzz::InScratch in_scratch(scratch);
  testsupport::write_file("lines", rest);
  const int fd = ::open("lines", O_RDONLY);
  if (fd < 0) std::abort();
  {
    console::FdTerminal lines(fd);
    console::LineReader reader(lines, (options & 0x40) != 0);
    console::Dialogue dialogue(reader);
    dialogue.libini(7);
    testsupport::CapturedStdout capture;
    try {
      // Every question reads at least one line, so the lines run out.
      for (size_t i = options % kQuestionCount;; i = (i + 1) % kQuestionCount) {
        const Question& q = kQuestions[i];
        ask(dialogue, q, raw_prompt ? *raw_prompt : console::make_field(q.prompt), capture);
      }
    } catch (const suite::ProgramExit&) {
      // The end of the lines, or an error exit of the dialogue.
    }
  }
  ::close(fd);
  return 0;
}
