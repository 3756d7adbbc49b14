// SPDX-License-Identifier: MIT
// The key-by-key console module: KeyEditor echoes and edits the reply
// itself, redrawing the line with backspaces, and keeps a History of the
// last ten replies for the run. Its keys come from the Terminal main gives
// it (console/terminal.h); main builds the program's Dialogue over it
// (console/lib0.h). A question reads keys, decodes each into a key of the
// line (escape sequences, console/escape.h; UTF-8, console/charset.h) and
// applies what the key does in one switch over the editor's state.
#pragma once

#include <array>
#include <cstdint>

#include "common/screen_charset.h"
#include "console/lib0.h"
#include "console/module.h"
#include "console/terminal.h"

namespace console {

constexpr int32_t kHistorySlots = 10;
using HistorySlot = std::array<char, kFieldWidth>;

// The ring of the last replies, slots 1 to kHistorySlots: an entry is its
// text followed by one NUL; an empty slot begins with NUL. The reply being
// typed has a slot of its own, which an empty reply gives back.
class History {
 public:
  // Takes the next slot (after the last comes slot 1) for the reply
  // about to be typed.
  void begin_reply() { reply_ = newer(reply_); }
  // The reply was empty: its slot is given back.
  void drop_reply() { reply_ = older(reply_); }
  // The reply, its first length columns, goes into its slot.
  void keep_reply(const PromptField& line, int32_t length);
  // The slot of the reply being typed.
  int32_t reply_slot() const { return reply_; }
  HistorySlot& at(int32_t slot) { return slots_[slot - 1]; }
  // The slot after (after the last comes slot 1), and the one before.
  static int32_t newer(int32_t slot) { return slot % kHistorySlots + 1; }
  static int32_t older(int32_t slot) { return slot == 1 ? kHistorySlots : slot - 1; }

 private:
  std::array<HistorySlot, kHistorySlots> slots_{};
  int32_t reply_ = kHistorySlots;  // the first reply takes slot 1
};

// The key input of congnu. In a UTF-8 console a typed Latin-1 letter is
// one column, and a single key of several bytes comes back as byte 0.
// Ctrl-Z stops the program when the terminal can; otherwise it is a bad
// key, and in a key question the key byte it always was.
class KeyEditor : public KeyInput {
 public:
  explicit KeyEditor(Terminal& terminal, bool utf8 = suite::utf8_console())
      : terminal_(terminal), utf8_(utf8) {}

  void incon(Dialogue& dialogue, PromptField& field, ReplyOrigin* origin) override;
  void inconk(Dialogue& dialogue, KeyStep step, PromptField& field, char& key) override;
  bool utf8() const override { return utf8_; }

  // The line editor: edits line from column start on, with the history.
  // The reply comes back from column 1 of line with its length, and, when
  // origin is given, where its characters came from. A start outside
  // columns 1 to 79 ends the program with "*** INCONE: invalid pos:".
  void edit_reply(Dialogue& dialogue, PromptField& line, int64_t start, int32_t& length,
                  ReplyOrigin* origin = nullptr);

  // Reads a single key in that column, without history, and returns its
  // byte in column 1 of line. Columns as edit_reply's.
  void read_single_key(Dialogue& dialogue, PromptField& line, int64_t column);

 private:
  class Editor;
  struct Keystroke;
  enum class Action;

  void check_column(Dialogue& dialogue, PromptField& line, int64_t column);
  void ask(Dialogue& dialogue, PromptField& line, int32_t p0, bool single_key, int32_t& length,
           ReplyOrigin* origin);
  Keystroke read_keystroke(Dialogue& dialogue, Editor& editor);
  int read_key(Dialogue& dialogue, Editor& editor);
  int read_utf8_key(Dialogue& dialogue, Editor& editor, int first);

  // The bytes of the last key read as a UTF-8 sequence (none after a key
  // of one byte), so that a single key is echoed as it was typed.
  struct KeyBytes {
    std::array<char, 4> bytes{};
    int32_t count = 0;
  };

  Terminal& terminal_;
  const bool utf8_;
  History history_;
  // In a UTF-8 console: a byte that ended an unfinished sequence begins
  // the next key; -1 when there is none.
  int pending_byte_ = -1;
  KeyBytes key_bytes_;
};

}  // namespace console
