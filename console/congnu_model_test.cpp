// SPDX-License-Identifier: MIT
// The line editor and the key question compared with a plain reference
// model on seeded random key scripts: screen bytes, reply, exit and the
// number of key bytes read must agree after every question. The model is
// for tests only; it keeps the rules as simple, slow, 1-based code.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/program_exit.h"
#include "console/congnu.h"
#include "console/lib0.h"
#include "console/terminal.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/scripted_run.h"

namespace console {
namespace {

// Each test feeds one random key script to the real editor and to Model, then compares what both
// left behind. Model's incon and inkey wrap line_mode and ask_key, which take bytes through key()
// and escape(), edit the caller's col array and append their output to screen. Both modes share
// the columns cur_ and end_ and the flags set by begin(), while the history ring outlives a
// question. start() must load the keys before each question, and one Model has to serve all
// questions of a run for its history to match the editor's.
constexpr int kExitCode = 5;

// Reference model of incon/incone and inkey/inconk. Columns count from 1;
// col[0] is unused.
class Model {
 public:
  // Thrown from deep inside a question; screen and read keep what happened up to that point, so an
  // ended run can be compared too.
  struct Ended {};

  std::string screen;
  std::size_t read = 0;

  // Loads the next script but leaves the ring alone, so history carries over between questions.
  void start(const std::string& keys) {
    keys_ = keys;
    read = 0;
    screen.clear();
  }

  // incon on the line; throws Ended when the program would end.
  void incon(char* col) {
    // The copy is taken before the "?" is blanked. That does no harm, because a marked prompt
    // clears refused and the copy is then never put back.
    char copy[81];
    std::memcpy(copy, col, 81);
    const int c = colon(col);
    bool refused = false;
    // A default is any character from two columns after the colon on. With "Name: abc" the colon
    // is in column 5 and the scan starts in column 7.
    for (int i = c + 2; i <= 80; ++i) refused = refused || col[i] != ' ';
    if (col[c + 1] == '?') {
      refused = false;
      col[c + 1] = ' ';
    }
    for (;;) {
      const int len = line_mode(col, c + 2);
      bool blank = true;
      // Typed blanks count as a blank reply just as an empty field does, though unlike the empty
      // one they have already gone into the ring.
      for (int i = 1; i <= len; ++i) blank = blank && col[i] == ' ';
      if (!(blank && refused)) break;
      std::memcpy(col, copy, 81);
    }
    screen += "\r\n";
  }

  // inkey with class 4 or 5 on a well-formed prompt.
  char inkey(KeyClass klass, const std::string& good, char* col) {
    char copy[81];
    std::memcpy(copy, col, 81);
    char key = ask_key(col);
    for (;;) {
      // The default goes through this step as well, so Enter on "Pick: B" gives 'B', then 'b',
      // which is in the good keys.
      if (klass == KeyClass::kGoodLowered && key >= 'A' && key <= 'Z')
        key = static_cast<char>(key + 32);
      if (good.find(key) != std::string::npos) break;
      std::memcpy(col, copy, 81);
      // The carriage return puts the cursor back in column 1, where the redraw by ask_key starts;
      // the line was restored first because ask_key wrote the refused key into column 1.
      screen += "\a\r";
      key = ask_key(col);
    }
    screen += key;
    screen += "\r\n";
    return key;
  }

 private:
  static int colon(const char* col) {
    for (int i = 1; i <= 80; ++i) {
      if (col[i] == ':') return i;
    }
    return 0;
  }

  int key() {
    // Running out of keys is an ending of its own: the message belongs to the compared screen, and
    // read stays at the script's length.
    if (read >= keys_.size()) {
      screen += "\a*** error reading keyboard\n";
      throw Ended{};
    }
    return static_cast<unsigned char>(keys_[read++]);
  }

  // The key of an escape sequence: 'A' to 'D' the arrows, 'H' Home, 'F'
  // End, 'X' Delete, 0 any other; ESC ESC ends the program.
  int escape() {
    int b = key();
    if (b == 27) throw Ended{};
    if (b == 'O') {
      b = key();
      // The test for 0 is needed because strchr also finds the terminating NUL of its string.
      return b != 0 && std::strchr("ABCDHF", b) != nullptr ? b : 0;
    }
    if (b != '[') return b >= 'A' && b <= 'D' ? b : 0;
    std::string params;
    for (b = key(); b >= 0x20 && b <= 0x3f; b = key()) params += static_cast<char>(b);
    // The byte that breaks a sequence off is used up with it. ESC [ ESC is therefore one bad key,
    // and its second ESC starts nothing.
    if (b < 0x40 || b > 0x7e) return 0;
    // Letters count only without parameters: ESC [ 1 ; 5 D leaves "1;5" in params and ends up as a
    // bad key, not as Left.
    if (params.empty() && std::strchr("ABCDHF", b) != nullptr) return b;
    if (b != '~') return 0;
    if (params == "1" || params == "7") return 'H';
    if (params == "4" || params == "8") return 'F';
    return params == "3" ? 'X' : 0;
  }

  void bs(int n) { screen.append(std::max(n, 0), '\b'); }
  void write(const char* col, int from, int to) {
    for (int i = from; i <= to; ++i) screen += col[i];
  }

  // Shared start of both modes: columns, default and the drawn line.
  void begin(const char* col, int p0) {
    cur_ = p0;
    // An end_ one before p0 stands for an empty field, so that end_ - p0 + 1 is its length
    // throughout.
    end_ = p0 - 1;
    shown_ = false;
    bool any = false;
    // Column 80 counts as part of the default here, but the search for end_ stops at 79, the last
    // column that is drawn.
    for (int i = p0; i <= 80; ++i) any = any || col[i] != ' ';
    if (any) {
      end_ = p0;
      for (int i = p0; i <= 79; ++i) {
        if (col[i] != ' ') end_ = i;
      }
      shown_ = true;
    }
    write(col, 1, 79);
    // After 79 characters the cursor is in column 80. For "Name: abc" p0 is 7, and 73 backspaces
    // bring it to the "a".
    bs(80 - p0);
  }

  bool bad_count(bool bad) {
    if (!bad) {
      // The first two bad keys in a row ring and later ones are silent; a good key starts the
      // count again.
      bad_ = 0;
    } else if (++bad_ <= 2) {
      screen += '\a';
    }
    return bad;
  }

  void right(const char* col) {
    // The flag falls even when the cursor cannot move, so a default once touched by this key is
    // edited rather than replaced.
    shown_ = false;
    if (cur_ <= end_) {
      screen += col[cur_];
      ++cur_;
    }
  }
  void left(int p0) {
    // At the first column nothing changes, shown_ included: Left there, then a letter, still
    // replaces the default, whereas Home and then a letter inserts.
    if (cur_ > p0) {
      shown_ = false;
      bs(1);
      --cur_;
    }
  }
  void home(int p0) {
    shown_ = false;
    bs(cur_ - p0);
    cur_ = p0;
  }
  void end(const char* col) {
    shown_ = false;
    if (cur_ <= end_) {
      write(col, cur_, end_);
      cur_ = end_ + 1;
    }
  }

  static int next(int s) { return s == 10 ? 1 : s + 1; }
  static int prev(int s) { return s == 1 ? 10 : s - 1; }

  // Replaces the field on screen and in col by a ring entry, leaving the cursor on its first
  // column. Characters in col after the new end_ may be left from longer text; Enter blanks them.
  void show(char* col, int p0, const char* entry) {
    if (cur_ > p0) bs(cur_ - p0);
    if (end_ >= p0) {
      screen.append(end_ - p0 + 1, ' ');
      bs(end_ - p0 + 1);
    }
    int k = static_cast<int>(std::strlen(entry));
    // An entry typed in a wider field is cut at column 79: with p0 at 78 just two characters of it
    // fit.
    k = std::min(k, 80 - p0);
    end_ = p0 + k - 1;
    cur_ = p0;
    shown_ = false;
    if (k > 0) {
      for (int i = 0; i < k; ++i) col[p0 + i] = entry[i];
      write(col, p0, end_);
      bs(k);
      shown_ = true;
    }
  }

  // incone in line mode with ten slots; returns the length.
  int line_mode(char* col, int p0) {
    // Zero means that no question has been asked yet; starting from 10 makes the first reply take
    // slot 1.
    if (bufloc_ == 0) {
      for (auto& slot : ring_) std::memset(slot, 0, sizeof slot);
      bufloc_ = 10;
    }
    bufloc_ = next(bufloc_);
    int browse = bufloc_;
    begin(col, p0);
    bad_ = 0;
    for (;;) {
      const int b = key();
      bool bad = false;
      if (b == 3) throw Ended{};
      if (b == 27) {
        const int f = escape();
        if (f == 'A') {
          if (browse == bufloc_) {
            // Leaving the reply's own slot stores the field there, so that Down can bring it back.
            // Edits made to a fetched entry are not stored when browsing on.
            std::memset(ring_[bufloc_ - 1], 0, 80);
            for (int i = p0; i <= end_; ++i) ring_[bufloc_ - 1][i - p0] = col[i];
          }
          browse = prev(browse);
          // Coming round to the own slot, or meeting an empty one, means there is nothing older.
          // The step is undone and no bell rings.
          if (browse != bufloc_ && ring_[browse - 1][0] != 0) {
            show(col, p0, ring_[browse - 1]);
          } else {
            browse = next(browse);
          }
        } else if (f == 'B') {
          if (browse != bufloc_) {
            browse = next(browse);
            show(col, p0, ring_[browse - 1]);
          }
        } else if (f == 'C') {
          right(col);
        } else if (f == 'D') {
          left(p0);
        } else if (f == 'H') {
          home(p0);
        } else if (f == 'F') {
          end(col);
        } else if (f == 'X') {
          if (cur_ <= end_) {
            shown_ = false;
            for (int i = cur_ + 1; i <= end_; ++i) col[i - 1] = col[i];
            --end_;
            // end_ is already one less here. With the cursor on the "a" of "abc" this writes "bc"
            // and a blank over the old "c", then goes back 3 columns.
            write(col, cur_, end_);
            screen += ' ';
            bs(end_ - cur_ + 2);
          }
        } else {
          bad = true;
        }
      } else if (b == 1) {
        home(p0);
      } else if (b == 2) {
        left(p0);
      } else if (b == 5) {
        end(col);
      } else if (b == 6) {
        right(col);
      } else if (b == 8 || b == 127) {
        // shown_ needs no clearing: it holds only while the cursor is at p0, and here the cursor
        // is past it.
        if (cur_ > p0) {
          for (int i = cur_; i <= end_; ++i) col[i - 1] = col[i];
          --cur_;
          --end_;
          bs(1);
          write(col, cur_, end_);
          screen += ' ';
          bs(end_ - cur_ + 2);
        }
      } else if (b == 10 || b == 13) {
        if (cur_ > 1) bs(cur_ - 1);
        int len = end_ - p0 + 1;
        // An empty field gives its slot back and returns length 1 with a line of blanks, which
        // incon sees as a blank reply.
        if (len == 0) {
          for (int i = 1; i <= 80; ++i) col[i] = ' ';
          bufloc_ = prev(bufloc_);
          return 1;
        }
        // The reply moves down to column 1. Copying upwards from the lowest column is right for
        // the overlap, since p0 is at least 2.
        for (int i = 1; i <= len; ++i) col[i] = col[p0 + i - 1];
        for (int i = len + 1; i <= 80; ++i) col[i] = ' ';
        // Up may have stored longer text in this slot. Clearing it first leaves a NUL right after
        // the reply, which strlen in show() relies on.
        std::memset(ring_[bufloc_ - 1], 0, 80);
        std::memcpy(ring_[bufloc_ - 1], col + 1, len);
        return len;
      } else if (b == 9 || (b >= 32 && b <= 126)) {
        const char x = b == 9 ? ' ' : static_cast<char>(b);
        // The default goes before the test for a full field, so one that reaches column 79 can
        // still be typed over. The cursor is at p0 whenever shown_ is set, so the blanks start in
        // the right place.
        if (shown_) {
          screen.append(end_ - p0 + 1, ' ');
          bs(end_ - p0 + 1);
          end_ = p0 - 1;
          shown_ = false;
        }
        if (cur_ > 79 || end_ > 78) {
          bad = true;
        } else {
          // The shift runs from the right so that no character is overwritten before it is moved.
          // Typing X on the "b" of "abc" writes "Xbc" and goes back 2 columns.
          for (int i = end_; i >= cur_; --i) col[i + 1] = col[i];
          col[cur_] = x;
          ++end_;
          const int old = cur_++;
          write(col, old, end_);
          bs(end_ - cur_ + 1);
        }
      } else {
        bad = true;
      }
      bad_count(bad);
    }
  }

  // inconk steps 0 and 1: one key in single-key mode, Enter as the default.
  char ask_key(char* col) {
    const int c = colon(col);
    // A blank here means there is no default, and Enter then stays a plain key byte that has to be
    // among the good keys.
    const char d = col[c + 2];
    const int p0 = c + 2;
    begin(col, p0);
    bad_ = 0;
    for (;;) {
      const int b = key();
      if (b == 3) throw Ended{};
      // Any byte but Ctrl-C and ESC is the answer, editing keys such as Ctrl-A included; only
      // escape sequences move the cursor here.
      if (b != 27) {
        col[1] = static_cast<char>(b);
        break;
      }
      const int f = escape();
      if (f == 'C') {
        right(col);
      } else if (f == 'D') {
        left(p0);
      } else if (f == 'H') {
        home(p0);
      } else if (f == 'F') {
        end(col);
      }
      // Delete is a bad key in this mode, while Up and Down do nothing yet count as good keys and
      // reset the bell count.
      bad_count(f == 0 || f == 'X');
    }
    char k = col[1];
    // Column 1 keeps the raw Enter byte; only the returned key becomes the default.
    if ((k == '\n' || k == '\r') && d != ' ') k = d;
    return k;
  }

  std::string keys_;
  char ring_[10][80] = {};
  // The slot of the reply being typed, or 0 before the first question.
  int bufloc_ = 0;
  // cur_ is the column under the cursor, end_ the last column of the field's text, bad_ the number
  // of bad keys in a row.
  int cur_ = 0, end_ = 0, bad_ = 0;
  // Set while a default or a fetched entry stands untouched, to be replaced by the first character
  // typed.
  bool shown_ = false;
};

// Key pieces the scripts are made of: printable keys, editing keys, bad
// keys (Ctrl-Z among them: the scripted terminal cannot stop), arrows,
// Home, End, Delete and other escape sequences; Ctrl-C and ESC ESC are
// rare.
const std::vector<std::string> kPieces = {
    "a",       "b",       "Z",         " ",         "\t",     "\x01",   "\x02",
    "\x05",    "\x06",    "\x08",      "\x7f",      "\x04",   "\xe9",   "\r",
    "\n",      "\x1b[A",  "\x1b[A",    "\x1bOA",    "\x1b[B", "\x1bOB", "\x1b[C",
    "\x1bOD",  "\x1bx",   "\x1b[1~",   "\x1b[\x1b", "\x1b[H", "\x1bOF", "\x1b[4~",
    "\x1b[3~", "\x1b[3~", "\x1b[1;5D", "\x1b[15~",  "\x1bOP", "\x1a",   "\x1b[?1;2c"};

std::string random_keys(std::mt19937& rng, int pieces) {
  std::string keys;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(kPieces.size()) - 1);
  std::uniform_int_distribution<int> rare(0, 199);
  for (int i = 0; i < pieces; ++i) {
    // Two values in 200 are kept for the keys that end the program, so most scripts get well past
    // their first keys.
    const int r = rare(rng);
    if (r == 0) {
      keys += '\x03';
    } else if (r == 1) {
      keys += "\x1b\x1b";
    } else {
      keys += kPieces[pick(rng)];
    }
  }
  return keys;
}

struct Real {
  std::string screen;
  std::size_t read = 0;
  bool ended = false;
};

// Runs one question on the real editor and notes what Model also records. A program exit is a
// result here, not a failure, but its code must be the one given to errset.
template <class Call>
Real run_real(ScriptedTerminal& script, const std::string& keys, Call call) {
  Real real;
  script.load(keys);
  {
    testsupport::CapturedStdout capture;
    try {
      call();
    } catch (const suite::ProgramExit& e) {
      real.ended = true;
      EXPECT_EQ(e.code, kExitCode);
    }
    // Read while the capture still exists and after the catch, so output written before an exit is
    // included.
    real.screen = capture.text();
  }
  // Keys behind an Enter that ended the question stay unread; the difference shows whether both
  // sides stopped at the same byte.
  real.read = keys.size() - script.rest().size();
  return real;
}

std::string field_text(const PromptField& field) { return std::string(field.begin(), field.end()); }

// Chosen for their edges: no default, a marked one, a marker alone, a field of two columns (78 and
// 79), long defaults up to column 80, and blanks inside a default.
const std::vector<std::string> kPrompts = {
    "Q: ",
    "Name: abc",
    "Name:?abc",
    "Q:?",
    std::string(75, 'p') + ":",
    "x: " + std::string(70, 'd'),
    "P: " + std::string(77, 'e'),
    "  : ab  c",
};

TEST(CongnuModel, LineEditorAgreesOnRandomScripts) {
  ScriptedDialogue<KeyEditor> session;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // Model is new for each seed, so the editor's history has to start empty as well.
    session.reset(session.keys().utf8());  // no history yet
    session.dialogue().libini(7);
    session.dialogue().errset(kExitCode);
    Model model;
    std::uniform_int_distribution<int> length(0, 30);
    std::uniform_int_distribution<int> prompt(0, static_cast<int>(kPrompts.size()) - 1);
    for (int question = 0; question < 8; ++question) {
      const std::string text = kPrompts[prompt(rng)];
      // The final Enter finishes questions still open. If it yields a blank reply where a default
      // stood, the question is asked again and the input runs out.
      const std::string keys = random_keys(rng, length(rng)) + "\r";
      PromptField field = make_field(text);
      const Real real = run_real(session.script(), keys,
                                 [&] { session.keys().incon(session.dialogue(), field, nullptr); });

      char col[81];
      // The field counts from 0 and Model from 1, hence the shift by one.
      std::memcpy(col + 1, make_field(text).data(), 80);
      model.start(keys);
      bool ended = false;
      try {
        model.incon(col);
      } catch (const Model::Ended&) {
        ended = true;
      }
      SCOPED_TRACE(::testing::PrintToString(keys));
      ASSERT_EQ(real.screen, model.screen);
      ASSERT_EQ(real.ended, ended);
      ASSERT_EQ(real.read, model.read);
      // An ended run asks nothing more, as the program would be gone; the next seed starts both
      // sides afresh.
      if (ended) break;
      ASSERT_EQ(field_text(field), std::string(col + 1, 80));
    }
  }
}

TEST(CongnuModel, KeyQuestionAgreesOnRandomScripts) {
  ScriptedDialogue<KeyEditor> session;
  session.dialogue().libini(7);
  session.dialogue().errset(kExitCode);
  const struct {
    KeyClass klass;
    const char* good;
    const char* prompt;
  } questions[] = {{KeyClass::kGoodLowered, "ynaq", "Go on: n"},
                   {KeyClass::kGoodLowered, "ab", "Pick:"},
                   {KeyClass::kGood, "aZ", "Pick: Z"},
                   {KeyClass::kGoodLowered, "b", "Pick: B"}};
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // The 200 seeds share out evenly, 50 to each question.
    const auto& q = questions[seed % 4];
    // No Enter is added, so a script without an accepted key runs to the end of input and checks
    // that path too.
    const std::string keys = random_keys(rng, 12);
    PromptField field = make_field(q.prompt);
    char key = 0;
    const Real real = run_real(session.script(), keys,
                               [&] { session.dialogue().inkey(q.klass, q.good, field, key); });

    char col[81];
    std::memcpy(col + 1, make_field(q.prompt).data(), 80);
    Model model;
    model.start(keys);
    char model_key = 0;
    bool ended = false;
    try {
      model_key = model.inkey(q.klass, q.good, col);
    } catch (const Model::Ended&) {
      ended = true;
    }
    SCOPED_TRACE(::testing::PrintToString(keys));
    ASSERT_EQ(real.screen, model.screen);
    ASSERT_EQ(real.ended, ended);
    ASSERT_EQ(real.read, model.read);
    if (!ended) {
      EXPECT_EQ(key, model_key);
      // Column 1 holds the byte as it was read: after Enter on "Go on: n" the key is 'n' while
      // this column has the Enter byte.
      EXPECT_EQ(field[0], col[1]);
    }
  }
}

}  // namespace
}  // namespace console
