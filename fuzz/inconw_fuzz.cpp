// Fuzz target for the line-mode console module: the input is the lines a
// user types. Questions are asked one after the other, as a program's
// dialogue does, until the lines run out and the lost keyboard ends the
// run.
//
// Input layout: byte 0 chooses the first question (the next ones follow in
// table order); with bit 7 of byte 0 set, the next 80 bytes are the prompt
// field of every question instead of the table's. The rest are the lines.
//
// A fault is a crash or sanitizer report, a key outside its class, an in2
// length outside 1 to 80, or a lost default.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/output.h"
#include "common/program_exit.h"
#include "console/congnuw.h"
#include "console/keys.h"
#include "console/lib0.h"
#include "fuzz/support.h"

namespace {

using console::kFieldWidth;
using console::PromptField;

fuzz::ScratchFolder scratch("inconw_fuzz");

enum class Ask { kIn, kIn2, kInkey };

struct Question {
  Ask ask;
  std::string_view prompt;
  int32_t klass = 0;  // inkey only
  std::string_view good;
};

constexpr Question kQuestions[] = {
    {Ask::kIn, "Running title: Old title", 0, ""},
    {Ask::kIn, "Name:?default", 0, ""},
    {Ask::kIn, "Name: ", 0, ""},
    {Ask::kIn, "Q: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 0, ""},
    {Ask::kIn2, "   Title:?  spaced value  ", 0, ""},
    {Ask::kIn2, "Title: x", 0, ""},
    {Ask::kIn2, "No colon x", 0, ""},
    {Ask::kInkey, "Swap it (y/n/a/q): y", 5, "ynaq"},
    {Ask::kInkey, "Press a key: ", 1, ""},
    {Ask::kInkey, "Key: ", 2, ""},
    {Ask::kInkey, "Key: A", 3, ""},
    {Ask::kInkey, "Yes or no: n", 4, "Yn"},
    {Ask::kInkey, "Odd class: ", 9, "x"},
};
constexpr size_t kQuestionCount = std::size(kQuestions);

bool in_class(int32_t klass, std::string_view good, char key) {
  const unsigned char k = static_cast<unsigned char>(key);
  switch (klass) {
    case 1:
      return true;
    case 2:
      return (k >= console::kFirstPrinting && k <= console::kLastPrinting) || k == console::kTab;
    case 3:
      return k > console::kFirstPrinting && k <= console::kLastPrinting;
    case 4:
      return good.find(key) != good.npos;
    case 5:
      return !(k >= 'A' && k <= 'Z') && good.find(key) != good.npos;
    default:
      return false;
  }
}

void ask(const Question& q, PromptField field, const suite::CaptureOutputForTesting& capture) {
  try {
    switch (q.ask) {
      case Ask::kIn:
        console::in(field);
        break;
      case Ask::kIn2: {
        int32_t length = 0;
        console::in2(field, length);
        if (length < 1 || length > kFieldWidth) fuzz::broken("in2 length");
        break;
      }
      case Ask::kInkey: {
        char key = 0;
        console::inkey(q.klass, q.good, field, key);
        if (!in_class(q.klass, q.good, key)) fuzz::broken("key outside its class");
        break;
      }
    }
  } catch (const suite::ProgramExit&) {
    if (capture.text().ends_with("\a*** IN: lost default!\n")) fuzz::broken("lost default");
    throw;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::optional<PromptField> raw_prompt;
  if ((options & 0x80) != 0) {
    if (rest.size() < static_cast<size_t>(kFieldWidth)) return 0;
    raw_prompt = console::make_field(rest.substr(0, kFieldWidth));
    rest.remove_prefix(kFieldWidth);
  }

  fuzz::InScratch in_scratch(scratch);
  fuzz::write_file("lines", rest);
  const int fd = ::open("lines", O_RDONLY);
  if (fd < 0) std::abort();
  console::set_line_input_fd_for_testing(fd);
  console::libini(7);
  {
    suite::CaptureOutputForTesting capture;
    try {
      // Every question reads at least one line, so the lines run out.
      for (size_t i = options % kQuestionCount;; i = (i + 1) % kQuestionCount) {
        const Question& q = kQuestions[i];
        ask(q, raw_prompt ? *raw_prompt : console::make_field(q.prompt), capture);
      }
    } catch (const suite::ProgramExit&) {
      // The end of the lines, or an error exit of the dialogue.
    }
  }
  console::set_line_input_fd_for_testing(-1);
  ::close(fd);
  return 0;
}
