// Fuzz target for the console's line editor and key choice: the input is
// the keys a user types. Questions are asked one after the other, as a
// program's dialogue does, until the keys run out and the read error ends
// the run, so the history ring fills and is browsed across questions.
//
// Input layout: byte 0 chooses the first question (the next ones follow in
// table order); with bit 7 of byte 0 set, the next 80 bytes are the prompt
// field of every question instead of the table's. The rest are the keys.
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

#include "common/output.h"
#include "common/program_exit.h"
#include "console/congnu.h"
#include "console/field.h"
#include "console/lib0.h"
#include "console/terminal.h"

namespace {

using console::kFieldWidth;
using console::PromptField;

enum class Ask { kIn, kIn2, kInkey };

struct Question {
  Ask ask;
  std::string_view prompt;
  int32_t klass = 0;  // inkey only
  std::string_view good;
};

// A default that fills the field to column 80.
constexpr std::string_view kFullDefault =
    "Q: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";

constexpr Question kQuestions[] = {
    {Ask::kIn, "Running title: Old title", 0, ""},
    {Ask::kIn, "Name:?default", 0, ""},
    {Ask::kIn, "Name: ", 0, ""},
    {Ask::kIn, kFullDefault, 0, ""},
    {Ask::kIn2, "   Title:?  spaced value  ", 0, ""},
    {Ask::kIn2, "Title: x", 0, ""},
    {Ask::kInkey, "Swap it (y/n/a/q): y", 5, "ynaq"},
    {Ask::kInkey, "Press a key: ", 1, ""},
    {Ask::kInkey, "Key: ", 2, ""},
    {Ask::kInkey, "Key: A", 3, ""},
    {Ask::kInkey, "Yes or no: n", 4, "Yn"},
    {Ask::kInkey, "No colon here", 5, "ynaq"},
    {Ask::kInkey, "Marker:x", 4, "abc"},
    {Ask::kInkey, "Odd class: ", 9, "x"},
};
constexpr size_t kQuestionCount = std::size(kQuestions);

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

bool in_class(int32_t klass, std::string_view good, char key) {
  const unsigned char k = static_cast<unsigned char>(key);
  switch (klass) {
    case 1:
      return true;
    case 2:
      return (k >= 32 && k <= 126) || k == 9;
    case 3:
      return k >= 33 && k <= 126;
    case 4:
      return good.find(key) != good.npos;
    case 5:
      return !(k >= 'A' && k <= 'Z') && good.find(key) != good.npos;
    default:
      return false;
  }
}

// A one-line terminal: bytes land at the cursor, BS steps back, CR and LF
// go to column 1 (LF also to a new line). line() is the line being drawn.
class Screen {
 public:
  void feed(std::string_view bytes) {
    for (const char ch : bytes) {
      switch (ch) {
        case '\a':
          break;
        case '\b':
          if (col_ == 1) broken("backspace before column 1");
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
          if (col_ > kFieldWidth) broken("write past column 80");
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
};

// Asks one question. With a table prompt, checks the screen bytes and,
// for in, that the reply shown after the prompt is the one returned.
void ask(const Question& q, const PromptField& prompt, bool table_prompt,
         suite::CaptureOutputForTesting& capture, Screen& screen) {
  PromptField field = prompt;
  const int32_t c = console::first_colon(prompt);
  const size_t shown_from = capture.text().size();
  auto check_screen = [&] {
    if (table_prompt) screen.feed(std::string_view(capture.text()).substr(shown_from));
  };
  try {
    switch (q.ask) {
      case Ask::kIn: {
        console::in(field);
        check_screen();
        const int32_t p0 = c + 2;
        if (table_prompt && std::string_view(screen.last().data() + p0 - 1, kFieldWidth - p0) !=
                                std::string_view(field.data(), kFieldWidth - p0)) {
          broken("reply on the screen differs from the reply returned");
        }
        break;
      }
      case Ask::kIn2: {
        int32_t length = 0;
        console::in2(field, length);
        check_screen();
        if (length < 1 || length > kFieldWidth) broken("in2 length");
        break;
      }
      case Ask::kInkey: {
        char key = 0;
        console::inkey(q.klass, q.good, field, key);
        check_screen();
        if (!in_class(q.klass, q.good, key)) broken("key outside its class");
        break;
      }
    }
  } catch (const suite::ProgramExit&) {
    // The exit's message is the last thing written.
    if (capture.text().ends_with("\a*** IN: lost default!\n")) broken("lost default");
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
  if ((options & 0x80) != 0) {
    if (rest.size() < static_cast<size_t>(kFieldWidth)) return 0;
    raw_prompt = console::make_field(rest.substr(0, kFieldWidth));
    rest.remove_prefix(kFieldWidth);
  }

  console::reset_history_for_testing();
  console::libini(7);
  console::ScriptedTerminal script(rest);
  console::set_terminal_for_testing(&script);
  {
    suite::CaptureOutputForTesting capture;
    Screen screen;
    try {
      // Every question reads at least one key, so the keys run out.
      for (size_t i = options % kQuestionCount;; i = (i + 1) % kQuestionCount) {
        const Question& q = kQuestions[i];
        const bool table_prompt = !raw_prompt.has_value();
        ask(q, table_prompt ? console::make_field(q.prompt) : *raw_prompt, table_prompt, capture,
            screen);
      }
    } catch (const suite::ProgramExit&) {
      // The end of the keys, or an error exit of the dialogue.
    }
  }
  console::set_terminal_for_testing(nullptr);
  if (script.key_mode_depth() != 0) broken("key mode not left");
  return 0;
}
