// SPDX-License-Identifier: MIT
#include "console/congnu.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/last_column.h"
#include "common/output.h"
#include "console/charset.h"
#include "console/escape.h"
#include "console/field.h"
#include "console/keys.h"
#include "console/terminal.h"

namespace console {

namespace {

constexpr char kBel = 7;
constexpr char kBs = kBackspace;
const std::string kBlanks(kFieldWidth, ' ');
const std::string kBackspaces(kFieldWidth, kBs);

// A single key that came as a sequence of several bytes in a UTF-8
// console: no class of inkey but "any key" takes it.
constexpr char kSeveralBytes = '\0';

void write_blanks(int32_t n) {
  if (n > 0) suite::write_out(std::string_view(kBlanks).substr(0, n));
}

void write_backspaces(int32_t n) {
  if (n > 0) suite::write_out(std::string_view(kBackspaces).substr(0, n));
}

// Characters before the first NUL of a history slot.
int32_t entry_length(const HistorySlot& slot) {
  return static_cast<int32_t>(std::find(slot.begin(), slot.end(), '\0') - slot.begin());
}

}  // namespace

void History::keep_reply(const PromptField& line, int32_t length) {
  HistorySlot& slot = at(reply_);
  std::copy_n(line.begin(), length, slot.begin());
  slot[length] = '\0';
}

// The line being edited: columns p0 to kLastColumn of the line, with the
// cursor, the end column and the default-shown flag. Every change is echoed.
// Beside each column the editor keeps where its character came from: the
// column it stood in as part of the default, or 0 once typed.
class KeyEditor::Editor {
 public:
  Editor(PromptField& line, int32_t p0, bool utf8)
      : line_(line), p0_(p0), cursor_(p0), end_(p0 - 1), utf8_(utf8) {
    if (!all_blank(line, p0, kFieldWidth)) {
      const auto not_blank = [](char ch) { return ch != ' '; };
      end_ = std::max(p0, suite::last_column(line, p0, kLastColumn, not_blank));
      shown_ = true;
      for (int32_t col = p0; col <= end_; ++col) came_from(col) = col;
    }
  }

  // After a stop: the whole line again from column 1, cursor where it was.
  // Past the end column the field may still hold what a typed key erased
  // of a shown default: blanks are drawn there, as the screen had them.
  void redraw() {
    suite::write_out('\r');
    write_columns(1, end_);
    write_blanks(kLastColumn - end_);
    write_backspaces(kFieldWidth - cursor_);
  }

  // Columns 1 to the last, then back to p0.
  void display() {
    write_columns(1, kLastColumn);
    write_backspaces(kFieldWidth - p0_);
  }

  void to_start() {  // Ctrl-A
    shown_ = false;
    write_backspaces(cursor_ - p0_);
    cursor_ = p0_;
  }

  void left() {  // Ctrl-B
    if (cursor_ <= p0_) return;
    shown_ = false;
    suite::write_out(kBs);
    --cursor_;
  }

  void to_end() {  // Ctrl-E
    shown_ = false;
    if (cursor_ > end_) return;
    write_columns(cursor_, end_);
    cursor_ = end_ + 1;
  }

  void right() {  // Ctrl-F
    shown_ = false;
    if (cursor_ > end_) return;
    write_columns(cursor_, cursor_);
    ++cursor_;
  }

  // Inserts x at the cursor; false when the field is full (a bad key).
  // A shown default is erased first.
  bool insert(char x) {
    if (shown_) {
      erase_shown();
      end_ = p0_ - 1;
      shown_ = false;
    }
    if (cursor_ > kLastColumn || end_ >= kLastColumn) return false;
    for (int32_t col = end_; col >= cursor_; --col) {
      at(col + 1) = at(col);
      came_from(col + 1) = came_from(col);
    }
    at(cursor_) = x;
    came_from(cursor_) = 0;
    ++end_;
    const int32_t old = cursor_++;
    write_columns(old, end_);
    write_backspaces(end_ - cursor_ + 1);
    return true;
  }

  void delete_left() {
    if (cursor_ <= p0_) return;
    pull_left(cursor_);
    --cursor_;
    suite::write_out(kBs);
    write_columns(cursor_, end_);
    suite::write_out(' ');
    write_backspaces(end_ - cursor_ + 2);
  }

  // The Delete key: the character under the cursor goes, the rest of the
  // text moves left. Nothing happens at the end of the text.
  void delete_here() {
    if (cursor_ > end_) return;
    shown_ = false;
    pull_left(cursor_ + 1);
    write_columns(cursor_, end_);
    suite::write_out(' ');
    write_backspaces(end_ - cursor_ + 2);
  }

  // Shows a history entry in place of the field's text.
  void show(const HistorySlot& slot) {
    write_backspaces(cursor_ - p0_);
    erase_shown();
    const int32_t k = std::min(entry_length(slot), kFieldWidth - p0_);
    end_ = p0_ + k - 1;
    cursor_ = p0_;
    shown_ = false;
    from_.fill(0);
    if (k > 0) {
      std::copy_n(slot.begin(), k, &at(p0_));
      write_columns(p0_, end_);
      write_backspaces(k);
      shown_ = true;
    }
  }

  // The field's text followed by NUL, into a history slot. What the
  // reply's own slot gets back is the field as it was, where its
  // characters came from too.
  void store(HistorySlot& slot) {
    const int32_t n = end_ - p0_ + 1;
    std::copy_n(&line_[p0_ - 1], n, slot.begin());
    slot[n] = '\0';
    stored_from_ = from_;
  }
  void show_stored(const HistorySlot& slot) {
    show(slot);
    from_ = stored_from_;
  }

  // Enter: the terminal cursor goes to column 1 and the reply to columns
  // 1 onwards, blank-filled; returns its length (0 for an empty reply).
  int32_t finish(ReplyOrigin* origin) {
    write_backspaces(cursor_ - 1);
    const int32_t length = end_ - p0_ + 1;
    for (int32_t i = 1; i <= length; ++i) {
      at(i) = at(p0_ + i - 1);
      came_from(i) = came_from(p0_ + i - 1);
    }
    std::fill(line_.begin() + length, line_.end(), ' ');
    std::fill(from_.begin() + length, from_.end(), 0);
    if (origin != nullptr) *origin = from_;
    return length;
  }

 private:
  char& at(int32_t col) { return line_[col - 1]; }
  int32_t& came_from(int32_t col) { return from_[col - 1]; }

  // Moves the text from column col to the end one column left, over the
  // column before it; the end column comes one nearer.
  void pull_left(int32_t col) {
    for (; col <= end_; ++col) {
      at(col - 1) = at(col);
      came_from(col - 1) = came_from(col);
    }
    at(end_) = ' ';
    came_from(end_) = 0;
    --end_;
  }

  // The prompt before p0 as it is, the field's columns as field text.
  void write_columns(int32_t from, int32_t to) {
    if (to >= from)
      write_prompt_line(std::string_view(&at(from), to - from + 1), p0_ - from + 1, utf8_);
  }

  // Blanks out the text on the screen, cursor back at p0 (it is there).
  void erase_shown() {
    write_blanks(end_ - p0_ + 1);
    write_backspaces(end_ - p0_ + 1);
  }

  PromptField& line_;
  const int32_t p0_;
  int32_t cursor_;
  int32_t end_;
  const bool utf8_;
  bool shown_ = false;
  ReplyOrigin from_{};
  ReplyOrigin stored_from_{};
};

// A key as the bytes from the terminal make it: one byte, a character
// of several bytes in a UTF-8 console (its Latin-1 byte, or -1 for a bad
// key), or an escape sequence.
struct KeyEditor::Keystroke {
  enum class Kind { kByte, kChar, kEscape };
  Kind kind = Kind::kByte;
  int byte = 0;
  EscapeKey escape = EscapeKey::kOther;
};

// What a key does to the question.
enum class KeyEditor::Action {
  kBreakOff,    // Ctrl-C, Esc Esc: the error exit
  kNothing,     // no change, and no bad key
  kOlder,       // Up: an older reply
  kNewer,       // Down: a newer reply
  kRight,       // Ctrl-F, Right
  kLeft,        // Ctrl-B, Left
  kToStart,     // Ctrl-A, Home
  kToEnd,       // Ctrl-E, End
  kDeleteHere,  // Delete
  kDeleteLeft,  // Backspace, DEL
  kStop,        // Ctrl-Z
  kEnter,       // the reply is done
  kInsert,      // a character into the reply
  kTakeKey,     // a key question's key
  kBad,         // a bad key: a bell
};

namespace {

// The action of a key, in a reply or in a key question. A key question
// takes every key that does not break it off, move the cursor or stop the
// program, and has no history.
template <class Keystroke, class Action>
Action action_of(const Keystroke& key, bool single_key) {
  using Kind = typename Keystroke::Kind;
  if (key.kind == Kind::kEscape) {
    switch (key.escape) {
      case EscapeKey::kEscEsc:
        return Action::kBreakOff;
      case EscapeKey::kUp:
        return single_key ? Action::kNothing : Action::kOlder;
      case EscapeKey::kDown:
        return single_key ? Action::kNothing : Action::kNewer;
      case EscapeKey::kRight:
        return Action::kRight;
      case EscapeKey::kLeft:
        return Action::kLeft;
      case EscapeKey::kHome:
        return Action::kToStart;
      case EscapeKey::kEnd:
        return Action::kToEnd;
      case EscapeKey::kDeleteHere:
        return single_key ? Action::kBad : Action::kDeleteHere;  // a key question edits nothing
      case EscapeKey::kOther:
        return Action::kBad;
    }
    return Action::kBad;
  }
  if (key.kind == Kind::kChar) return single_key ? Action::kTakeKey : Action::kInsert;
  const int byte = key.byte;
  if (byte == kCtrlC) return Action::kBreakOff;
  if (byte == kCtrlZ) return Action::kStop;
  if (single_key) return Action::kTakeKey;
  switch (byte) {
    case kCtrlA:
      return Action::kToStart;
    case kCtrlB:
      return Action::kLeft;
    case kCtrlE:
      return Action::kToEnd;
    case kCtrlF:
      return Action::kRight;
    case kBackspace:
    case kDelete:
      return Action::kDeleteLeft;
    case kLineFeed:
    case kReturn:
      return Action::kEnter;
    default:
      break;
  }
  if (byte == kTab || (byte >= kFirstPrinting && byte <= kLastPrinting)) return Action::kInsert;
  return Action::kBad;
}

}  // namespace

// The next key byte; end of input or a read error ends the program. After
// a stop and continue the line is drawn again first.
int KeyEditor::read_key(Dialogue& dialogue, Editor& editor) {
  if (pending_byte_ >= 0) {
    const int byte = pending_byte_;
    pending_byte_ = -1;
    return byte;
  }
  int byte;
  while ((byte = terminal_.read_byte()) == Terminal::kRedrawLine) editor.redraw();
  if (byte < 0) dialogue.fail("*** error reading keyboard");
  return byte;
}

// In a UTF-8 console, the rest of a key that begins with a byte 128 to
// 255: the Latin-1 byte of the character it stands for, or -1 for one bad
// key (malformed, a C1 control, or a character a field cannot hold). The
// key's bytes are kept in key_bytes_.
int KeyEditor::read_utf8_key(Dialogue& dialogue, Editor& editor, int first) {
  Utf8Char ch;
  key_bytes_.count = 0;
  for (int byte = first;; byte = read_key(dialogue, editor)) {
    const Utf8Char::Fed fed = ch.feed(static_cast<unsigned char>(byte));
    if (fed == Utf8Char::Fed::kBadBefore) {
      pending_byte_ = byte;
      return -1;
    }
    key_bytes_.bytes[key_bytes_.count++] = static_cast<char>(byte);
    if (fed == Utf8Char::Fed::kBad) return -1;
    if (fed == Utf8Char::Fed::kChar)
      return holds_latin1(ch.code()) ? static_cast<int>(ch.code()) : -1;
  }
}

// Decodes the next key: an escape sequence is one key, and so is a
// character of several bytes in a UTF-8 console.
KeyEditor::Keystroke KeyEditor::read_keystroke(Dialogue& dialogue, Editor& editor) {
  const int byte = read_key(dialogue, editor);
  if (byte == kEscape) {
    EscapeSequence sequence;
    int next = read_key(dialogue, editor);
    while (!sequence.feed(static_cast<unsigned char>(next))) next = read_key(dialogue, editor);
    // ESC before a character of several bytes takes the whole character.
    if (sequence.key() == EscapeKey::kOther && next >= 0x80 && utf8_) {
      read_utf8_key(dialogue, editor, next);
    }
    return {Keystroke::Kind::kEscape, byte, sequence.key()};
  }
  if (byte >= 0x80 && utf8_) {
    return {Keystroke::Kind::kChar, read_utf8_key(dialogue, editor, byte), EscapeKey::kOther};
  }
  return {Keystroke::Kind::kByte, byte, EscapeKey::kOther};
}

void KeyEditor::incon(Dialogue& dialogue, PromptField& field, ReplyOrigin* origin) {
  const PromptField copy = field;
  const int32_t c = first_colon(field);
  bool blank_refused = !all_blank(field, c + 2, kFieldWidth);
  if (c + 1 <= kFieldWidth && field[c] == '?') {
    blank_refused = false;
    field[c] = ' ';
  }
  for (;;) {
    int32_t length = 0;
    edit_reply(dialogue, field, c + 2, length, origin);
    if (!blank_refused || !all_blank(field, 1, length)) break;
    field = copy;  // the question again, default shown
  }
  suite::write_out("\r\n");
}

void KeyEditor::check_column(Dialogue& dialogue, PromptField& line, int64_t column) {
  if (column >= 1 && column <= kLastColumn) return;
  char number[16];
  std::snprintf(number, sizeof number, "%10lld", static_cast<long long>(column));
  std::copy_n(number, 10, line.begin());
  dialogue.fail(std::string("*** INCONE: invalid pos:") + std::string(number, 10));
}

void KeyEditor::edit_reply(Dialogue& dialogue, PromptField& line, int64_t start, int32_t& length,
                           ReplyOrigin* origin) {
  check_column(dialogue, line, start);
  history_.begin_reply();
  ask(dialogue, line, static_cast<int32_t>(start), false, length, origin);
}

void KeyEditor::read_single_key(Dialogue& dialogue, PromptField& line, int64_t column) {
  check_column(dialogue, line, column);
  int32_t length = 0;
  ask(dialogue, line, static_cast<int32_t>(column), true, length, nullptr);
}

void KeyEditor::ask(Dialogue& dialogue, PromptField& line, int32_t p0, bool single_key,
                    int32_t& length, ReplyOrigin* origin) {
  Editor editor(line, p0, utf8_);
  // Key mode is on before the prompt is drawn, so that a key typed as soon
  // as the prompt shows is not echoed by the terminal as well.
  KeyModeGuard key_mode(terminal_);
  editor.display();

  const int32_t reply = history_.reply_slot();  // the slot of this reply, in a reply
  int32_t browse = reply;                       // the slot shown
  int32_t bad_keys = 0;
  for (;;) {
    const Keystroke key = read_keystroke(dialogue, editor);
    Action action = action_of<Keystroke, Action>(key, single_key);
    if (action == Action::kStop) {
      // Stopped and continued: the next read draws the line again.
      if (terminal_.suspend()) {
        action = Action::kNothing;
      } else {
        action = single_key ? Action::kTakeKey : Action::kBad;
      }
    }
    bool bad = false;
    switch (action) {
      case Action::kBreakOff:
        dialogue.errxit();
      case Action::kNothing:
        break;
      case Action::kOlder:
        if (browse == reply) editor.store(history_.at(reply));
        browse = History::older(browse);
        if (browse != reply && entry_length(history_.at(browse)) > 0) {
          editor.show(history_.at(browse));
        } else {
          browse = History::newer(browse);
        }
        break;
      case Action::kNewer:
        if (browse == reply) break;
        browse = History::newer(browse);
        if (browse == reply) {
          editor.show_stored(history_.at(browse));
        } else {
          editor.show(history_.at(browse));
        }
        break;
      case Action::kRight:
        editor.right();
        break;
      case Action::kLeft:
        editor.left();
        break;
      case Action::kToStart:
        editor.to_start();
        break;
      case Action::kToEnd:
        editor.to_end();
        break;
      case Action::kDeleteHere:
        editor.delete_here();
        break;
      case Action::kDeleteLeft:
        editor.delete_left();
        break;
      case Action::kStop:
      case Action::kBad:
        bad = true;
        break;
      case Action::kInsert:
        bad = key.byte < 0 || !editor.insert(key.byte == kTab ? ' ' : static_cast<char>(key.byte));
        break;
      case Action::kEnter:
        length = editor.finish(origin);
        if (length == 0) {
          length = 1;
          history_.drop_reply();  // no slot for an empty reply
        } else {
          history_.keep_reply(line, length);
        }
        return;
      case Action::kTakeKey:
        if (key.kind == Keystroke::Kind::kByte) {
          key_bytes_.count = 0;
          line[0] = static_cast<char>(key.byte);
        } else {
          line[0] = kSeveralBytes;
        }
        length = 1;
        return;
    }
    if (!bad) {
      bad_keys = 0;
    } else if (++bad_keys <= 2) {
      suite::write_out(kBel);
    }
  }
}

void KeyEditor::inconk(Dialogue& dialogue, KeyStep step, PromptField& field, char& key) {
  if (step == KeyStep::kAccepted) {
    if (key == kSeveralBytes && key_bytes_.count > 0) {
      suite::write_out(std::string_view(key_bytes_.bytes.data(), key_bytes_.count));
    } else {
      write_field_text(std::string_view(&key, 1), utf8_);
    }
    suite::write_out("\r\n");
    return;
  }
  const int32_t c = first_colon(field);
  const char d = c + 2 <= kFieldWidth ? field[c + 1] : ' ';
  if (step == KeyStep::kAgain) suite::write_out("\a\r");
  read_single_key(dialogue, field, c + 2);
  key = field[0];
  if ((key == '\n' || key == '\r') && d != ' ') key = d;
}

}  // namespace console
