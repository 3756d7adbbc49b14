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

std::array<HistorySlot, kHistorySlots> buffer{};
int32_t bufloc = 0;

namespace {

constexpr char kBel = 7;
constexpr char kBs = kBackspace;
const std::string kBlanks(kFieldWidth, ' ');
const std::string kBackspaces(kFieldWidth, kBs);

// A single key that came as a sequence of several bytes in a UTF-8
// console: no class of inkey but "any key" takes it.
constexpr char kSeveralBytes = '\0';

// In a UTF-8 console: a byte that ended an unfinished sequence begins the
// next key; -1 when there is none.
int pending_byte = -1;

// The bytes of the last key read as a UTF-8 sequence (none after a key of
// one byte), so that a single key is echoed as it was typed.
struct KeyBytes {
  std::array<char, 4> bytes{};
  int32_t count = 0;
  std::string_view text() const { return std::string_view(bytes.data(), count); }
};
KeyBytes key_bytes;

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

// The next slot of the ring (after the last comes slot 1), and the one
// before (before slot 1 comes the last).
int32_t next_slot(int32_t slot, int32_t nslots) { return slot % nslots + 1; }
int32_t previous_slot(int32_t slot, int32_t nslots) { return slot == 1 ? nslots : slot - 1; }

class Editor;

// The next key byte; end of input or a read error ends the program. After
// a stop and continue the line is drawn again first.
int read_key(Editor& editor);

// The line being edited: columns p0 to kLastColumn of the line, with the cursor,
// the end column and the default-shown flag. Every change is echoed.
// Beside each column the editor keeps where its character came from: the
// column it stood in as part of the default, or 0 once typed.
class Editor {
 public:
  Editor(PromptField& line, int32_t p0) : line_(line), p0_(p0), cursor_(p0), end_(p0 - 1) {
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
    if (to >= from) write_prompt_line(std::string_view(&at(from), to - from + 1), p0_ - from + 1);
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
  bool shown_ = false;
  ReplyOrigin from_{};
  ReplyOrigin stored_from_{};
};

int read_key(Editor& editor) {
  if (pending_byte >= 0) {
    const int byte = pending_byte;
    pending_byte = -1;
    return byte;
  }
  int byte;
  while ((byte = terminal().read_byte()) == Terminal::kRedrawLine) editor.redraw();
  if (byte < 0) fail("*** error reading keyboard");
  return byte;
}

// In a UTF-8 console, the rest of a key that begins with a byte 128 to
// 255: the Latin-1 byte of the character it stands for, or -1 for one bad
// key (malformed, a C1 control, or a character a field cannot hold). The
// key's bytes are kept in key_bytes.
int read_utf8_key(Editor& editor, int first) {
  Utf8Char ch;
  key_bytes.count = 0;
  for (int byte = first;; byte = read_key(editor)) {
    const Utf8Char::Fed fed = ch.feed(static_cast<unsigned char>(byte));
    if (fed == Utf8Char::Fed::kBadBefore) {
      pending_byte = byte;
      return -1;
    }
    key_bytes.bytes[key_bytes.count++] = static_cast<char>(byte);
    if (fed == Utf8Char::Fed::kBad) return -1;
    if (fed == Utf8Char::Fed::kChar)
      return holds_latin1(ch.code()) ? static_cast<int>(ch.code()) : -1;
  }
}

}  // namespace

void incon(PromptField& field, ReplyOrigin* origin) {
  const PromptField copy = field;
  const int32_t c = first_colon(field);
  bool blank_refused = !all_blank(field, c + 2, kFieldWidth);
  if (c + 1 <= kFieldWidth && field[c] == '?') {
    blank_refused = false;
    field[c] = ' ';
  }
  for (;;) {
    int32_t length = 0;
    incone(kHistorySlots, buffer.data(), field, c + 2, length, origin);
    if (!blank_refused || !all_blank(field, 1, length)) break;
    field = copy;  // the question again, default shown
  }
  suite::write_out("\r\n");
}

void incone(int32_t nslots, HistorySlot* ring, PromptField& line, int32_t start, int32_t& length,
            ReplyOrigin* origin) {
  const bool history = nslots >= 2;
  if (history && bufloc == 0) {
    for (int32_t i = 0; i < nslots; ++i) ring[i].fill('\0');
    bufloc = nslots;
  }
  const int64_t pos = start < 0 ? -static_cast<int64_t>(start) : start;
  if (start == 0 || pos > kLastColumn) {
    char number[16];
    std::snprintf(number, sizeof number, "%10lld", static_cast<long long>(pos));
    std::copy_n(number, 10, line.begin());
    fail(std::string("*** INCONE: invalid pos:") + std::string(number, 10));
  }
  int32_t browse = 0;
  if (history) {
    bufloc = next_slot(bufloc, nslots);
    browse = bufloc;
  }
  const int32_t p0 = static_cast<int32_t>(pos);
  const bool single_key = start < 0;
  Editor editor(line, p0);
  // Key mode is on before the prompt is drawn, so that a key typed as soon
  // as the prompt shows is not echoed by the terminal as well.
  KeyModeGuard key_mode;
  editor.display();

  int32_t bad_keys = 0;
  for (;;) {
    bool bad = false;
    const int byte = read_key(editor);
    if (byte == kCtrlC) errxit();
    if (byte == kEscape) {
      EscapeSequence sequence;
      int next = read_key(editor);
      while (!sequence.feed(static_cast<unsigned char>(next))) next = read_key(editor);
      // ESC before a character of several bytes takes the whole character.
      if (sequence.key() == EscapeKey::kOther && next >= 0x80 && utf8_console()) {
        read_utf8_key(editor, next);
      }
      switch (sequence.key()) {
        case EscapeKey::kEscEsc:
          errxit();
        case EscapeKey::kUp:  // an older reply
          if (!history || single_key) break;
          if (browse == bufloc) editor.store(ring[bufloc - 1]);
          browse = previous_slot(browse, nslots);
          if (browse != bufloc && entry_length(ring[browse - 1]) > 0) {
            editor.show(ring[browse - 1]);
          } else {
            browse = next_slot(browse, nslots);
          }
          break;
        case EscapeKey::kDown:  // a newer reply
          if (!history || single_key || browse == bufloc) break;
          browse = next_slot(browse, nslots);
          if (browse == bufloc) {
            editor.show_stored(ring[browse - 1]);
          } else {
            editor.show(ring[browse - 1]);
          }
          break;
        case EscapeKey::kRight:
          editor.right();
          break;
        case EscapeKey::kLeft:
          editor.left();
          break;
        case EscapeKey::kHome:
          editor.to_start();
          break;
        case EscapeKey::kEnd:
          editor.to_end();
          break;
        case EscapeKey::kDeleteHere:
          // A key question edits nothing.
          if (single_key) {
            bad = true;
          } else {
            editor.delete_here();
          }
          break;
        case EscapeKey::kOther:
          bad = true;
          break;
      }
    } else if (byte == kCtrlZ && terminal().suspend()) {
      // Stopped and continued: the next read draws the line again.
    } else if (single_key) {
      key_bytes.count = 0;
      line[0] = static_cast<char>(byte);
      if (byte >= 0x80 && utf8_console()) {
        read_utf8_key(editor, byte);
        line[0] = kSeveralBytes;
      }
      length = 1;
      return;
    } else if (byte == kCtrlA) {
      editor.to_start();
    } else if (byte == kCtrlB) {
      editor.left();
    } else if (byte == kCtrlE) {
      editor.to_end();
    } else if (byte == kCtrlF) {
      editor.right();
    } else if (byte == kBackspace || byte == kDelete) {
      editor.delete_left();
    } else if (byte == kLineFeed || byte == kReturn) {
      length = editor.finish(origin);
      if (length == 0) {
        length = 1;
        if (history) bufloc = previous_slot(bufloc, nslots);  // no slot for an empty reply
      } else if (history) {
        std::copy_n(line.begin(), length, ring[bufloc - 1].begin());
        ring[bufloc - 1][length] = '\0';
      }
      return;
    } else if (byte == kTab || (byte >= kFirstPrinting && byte <= kLastPrinting)) {
      bad = !editor.insert(byte == kTab ? ' ' : static_cast<char>(byte));
    } else if (byte >= 0x80 && utf8_console()) {
      const int ch = read_utf8_key(editor, byte);
      bad = ch < 0 || !editor.insert(static_cast<char>(ch));
    } else {
      bad = true;
    }
    if (!bad) {
      bad_keys = 0;
    } else if (++bad_keys <= 2) {
      suite::write_out(kBel);
    }
  }
}

void inconk(KeyStep step, PromptField& field, char& key) {
  if (step == KeyStep::kAccepted) {
    if (key == kSeveralBytes && key_bytes.count > 0) {
      suite::write_out(key_bytes.text());
    } else {
      write_field_text(std::string_view(&key, 1));
    }
    suite::write_out("\r\n");
    return;
  }
  const int32_t c = first_colon(field);
  const char d = c + 2 <= kFieldWidth ? field[c + 1] : ' ';
  if (step == KeyStep::kAgain) suite::write_out("\a\r");
  int32_t length = 0;
  incone(1, &field, field, -(c + 2), length);
  key = field[0];
  if ((key == '\n' || key == '\r') && d != ' ') key = d;
}

void reset_history_for_testing() {
  bufloc = 0;
  pending_byte = -1;
  key_bytes.count = 0;
}

}  // namespace console
