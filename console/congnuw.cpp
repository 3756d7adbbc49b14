// SPDX-License-Identifier: MIT
#include "console/congnuw.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/last_column.h"
#include "common/output.h"
#include "console/charset.h"
#include "console/field.h"
#include "console/keys.h"

namespace console {

namespace {

enum class LineRead { kLine, kEnd, kError };

// The line as it goes into the field, blank-filled; characters after
// column 80 are dropped. In a UTF-8 console each character is translated
// into its Latin-1 byte, and unholdable notes a malformed sequence, a C1
// control or a character past U+00FF anywhere in the line.
class LineField {
 public:
  LineField(PromptField& field, bool utf8) : field_(field), utf8_(utf8) { field_.fill(' '); }

  void add(unsigned char byte) {
    cr_last_ = false;
    if (!utf8_) {
      put(byte);
      return;
    }
    switch (char_.feed(byte)) {
      case Utf8Char::Fed::kMore:
        return;
      case Utf8Char::Fed::kChar:
        if (char_.code() < 0x80 || holds_latin1(char_.code())) {
          put(static_cast<unsigned char>(char_.code()));
        } else {
          unholdable_ = true;
        }
        return;
      case Utf8Char::Fed::kBad:
        unholdable_ = true;
        return;
      case Utf8Char::Fed::kBadBefore:
        unholdable_ = true;
        add(byte);  // the byte begins the next character
        return;
    }
  }

  // The line has ended: a sequence left unfinished is malformed. A CR
  // just before the line end (a line from a file with CR LF ends) belongs
  // to the line end.
  void end() {
    if (char_.pending()) unholdable_ = true;
    if (cr_last_) field_[used_ - 1] = ' ';
  }

  bool unholdable() const { return unholdable_; }

 private:
  void put(unsigned char byte) {
    if (used_ < kFieldWidth) {
      cr_last_ = byte == '\r';
      field_[used_++] = static_cast<char>(byte);
    }
  }

  PromptField& field_;
  const bool utf8_;
  int32_t used_ = 0;
  bool cr_last_ = false;  // the last byte read is a CR in the field
  Utf8Char char_;
  bool unholdable_ = false;
};

// Reads one line from the input into the field. A last line without a
// line end still counts as a line. Bytes are read one at a time so that
// nothing after the line end is taken from the input.
LineRead read_line(Terminal& terminal, bool utf8, PromptField& field, bool& unholdable) {
  LineField line(field, utf8);
  bool any = false;
  for (;;) {
    const int byte = terminal.read_byte();
    if (byte == Terminal::kRedrawLine) continue;  // the terminal draws the line itself
    if (byte == Terminal::kReadError) return LineRead::kError;
    if (byte < 0 || byte == '\n') {
      line.end();
      unholdable = line.unholdable();
      if (byte < 0 && !any) return LineRead::kEnd;
      return LineRead::kLine;
    }
    any = true;
    line.add(static_cast<unsigned char>(byte));
  }
}

// A control byte or DEL: never part of a reply, for it would go into the
// caller's file as it is.
bool is_control(char ch) {
  const auto code = static_cast<unsigned char>(ch);
  return code < ' ' || code == kDelete;
}

// True when the field holds "none" in column 1 or after one blank, and
// nothing else.
bool is_none(const PromptField& field) {
  constexpr std::string_view kNone = "none";
  std::string_view text(field.data(), field.size());
  if (text.starts_with(' ')) text.remove_prefix(1);
  return text.starts_with(kNone) &&
         text.substr(kNone.size()).find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

void LineReader::incon(Dialogue& dialogue, PromptField& field, ReplyOrigin* origin) {
  const PromptField copy = field;
  const int32_t c = first_colon(copy);
  const bool clearable = c + 1 <= kFieldWidth && copy[c] == '?';
  // The last column of the default, c + 1 when there is none; column 80
  // is not looked at.
  const auto not_blank = [](char ch) { return ch != ' '; };
  const int32_t e = std::max(c + 1, suite::last_column(copy, c + 2, kLastColumn, not_blank));
  const bool has_default = e > c + 1;
  const std::string_view shown_default(copy.data() + c + 1, has_default ? e - c - 1 : 0);

  for (;;) {
    if (c + 1 <= kFieldWidth) field[c] = ' ';
    // k: the colon that ends the prompt on the screen.
    int32_t k = c;
    if (has_default) {
      // The colon after the bracket, in column e + 2, must leave room for
      // a reply.
      if (e + 2 > kLastColon) dialogue.fail("*** prompt too long");
      // " [default]: " in columns c to e + 3 (from column 1 when there is
      // no colon at all).
      const std::string bracketed = " [" + std::string(shown_default) + "]: ";
      const int32_t skip = c == 0 ? 1 : 0;
      std::copy(bracketed.begin() + skip, bracketed.end(), field.begin() + (c - 1 + skip));
      k = e + 2;
      if (clearable) dialogue.out2("Enter \"none\" to clear the current value.");
    }
    // The prompt text as it is, the default from its bracket on as field
    // text.
    write_prompt_line(std::string_view(field.data(), std::min(k + 1, kFieldWidth)),
                      has_default ? c : k + 2, utf8_);

    bool unholdable = false;
    const LineRead got = read_line(terminal_, utf8_, field, unholdable);
    if (got == LineRead::kEnd) dialogue.fail("*** INCON: lost keyboard!");
    if (got == LineRead::kError) dialogue.fail("*** INCON: error during read!");

    // The first Ctrl-C, BS or DEL byte decides: Ctrl-C ends the program,
    // an editing key that the terminal passed on unprocessed asks again.
    const auto control = std::find_if(field.begin(), field.end(), [](char ch) {
      return ch == kCtrlC || ch == kBackspace || ch == kDelete;
    });
    if (control != field.end() && *control == kCtrlC) dialogue.errxit();
    if (control != field.end()) {
      dialogue.out("** Try deleting characters with Backspace, Delete, or Ctrl-H");
    } else if (std::any_of(field.begin(), field.end(), is_control)) {
      dialogue.out("** Control characters such as Tab or Esc cannot be typed here");
    } else if (unholdable) {
      dialogue.out("** Only the characters of Latin-1 (ISO 8859-1) can be typed here");
    } else {
      break;
    }
    field = copy;
  }

  if (origin != nullptr) origin->fill(0);
  if (all_blank(field, 1, kFieldWidth)) {
    std::copy(shown_default.begin(), shown_default.end(), field.begin());
    if (origin != nullptr) {
      for (int32_t i = 0; i < static_cast<int32_t>(shown_default.size()); ++i) {
        (*origin)[i] = c + 2 + i;
      }
    }
  } else if (is_none(field) && clearable) {
    field.fill(' ');
  }
}

void LineReader::inconk(Dialogue& dialogue, KeyStep step, PromptField& field, char& key) {
  if (step == KeyStep::kAccepted) return;  // the terminal has echoed the reply already
  const int32_t c = first_colon(field);
  const char d = c + 2 <= kFieldWidth ? field[c + 1] : ' ';
  int32_t length = 0;
  dialogue.in2(field, length);
  key = field[0];
  if (key == ' ' && d != ' ') key = d;
}

}  // namespace console
