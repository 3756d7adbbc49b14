// SPDX-License-Identifier: MIT
// The console dialogue library's portable layer: start-up, message lines
// and the error exit, prompted line input with a default, single-key
// choices and new-file creation. A program's main makes one Dialogue over
// the key input of its console module (console/module.h: congnu's
// KeyEditor or congnuw's LineReader, each over a Terminal), puts it in use
// for the run and hands it down. A routine marked [[noreturn]] always ends
// the program; the others that can end it are the dialogue's routines,
// and nothing ends a program but through them or suite::program_exit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace suite {
class Channels;
class PendingFile;
}  // namespace suite

namespace console {

class KeyInput;

// A prompt field: 80 columns holding the prompt text, a colon, a marker
// column (blank, or "?" when a blank reply is allowed) and the default.
// The reply comes back in the same field. Column n is index n - 1.
constexpr int32_t kFieldWidth = 80;
using PromptField = std::array<char, kFieldWidth>;

// The text blank-filled to 80 columns (cut after 80).
PromptField make_field(std::string_view text);

// Where each column of a reply came from: the column of the prompt field
// that the character stood in when it was offered as the default, when the
// user neither deleted nor retyped it; 0 for a character the user typed or
// fetched from the history. Index n - 1 for column n of the reply.
using ReplyOrigin = std::array<int32_t, kFieldWidth>;

// The library's state for the run; lerrc is the exit code of errxit.
struct LibCm {
  int32_t lunit;
  int32_t lstate;
  int32_t lwork[8];
  int32_t lerrc;
};

// The channel a program gives the library when it has no other use for
// one, and the one libini stores when it is given none.
constexpr int32_t kDefaultChannel = 7;

// The keys inkey accepts, by the codes of the library's callers. A value
// outside these ends the program after the first key is read.
enum class KeyClass : int32_t {
  kAny = 1,          // any key
  kPrinting = 2,     // bytes 32 to 126, and Tab
  kVisible = 3,      // bytes 33 to 126: printing, not the blank
  kGood = 4,         // one of the good keys, exactly
  kGoodLowered = 5,  // one of the good keys after an upper-case letter is lowered
};

// The dialogue of one run: its state (lib_cm, with the exit code of every
// error exit) and the key input it was built with. The console module's
// character set (console/charset.h) is the key input's.
class Dialogue {
 public:
  explicit Dialogue(KeyInput& keys) : keys_(keys) {}
  Dialogue(const Dialogue&) = delete;
  Dialogue& operator=(const Dialogue&) = delete;

  // First call of every program: resets lib_cm. A channel of zero or
  // below ends the program with "*** PROGRAM ERROR: invalid I/O unit!".
  void libini(int32_t channel);

  // Sets the exit code of every later error exit.
  void errset(int32_t code);

  // Ends the program with lib_cm.lerrc (through suite::program_exit); the
  // run's file channels are closed by their owner on the way out. Every
  // end of a program in the library comes here: after a message through
  // fail, or at once on a key that breaks the question off.
  [[noreturn]] void errxit();

  // A fatal message: the line as out2 writes it, then errxit, whatever
  // the text holds. The one way a message ends the program.
  [[noreturn]] void fail(std::string_view text);

  // One message line, with a bell first when it begins with "*"; a text
  // that holds "!" is fatal and goes through fail. Messages that must end
  // the program call fail themselves, so that the end shows in the code.
  void out(std::string_view text);

  // One message line, with a bell first when it begins with "*".
  void out2(std::string_view text);

  // Asks the question of the prompt field and leaves the reply in it,
  // from column 1. Ends the program on a badly laid-out prompt.
  void in(PromptField& field);

  // Asks the question and returns the reply moved to column 1 without its
  // leading blanks, with its length (1 for a blank reply), and, when
  // asked for, where its characters came from.
  void in2(PromptField& field, int32_t& length, ReplyOrigin* origin = nullptr);

  // Asks for one key of the class. Enter chooses the default key after
  // the colon. Asks again until an acceptable key comes.
  void inkey(KeyClass klass, std::string_view good, PromptField& field, char& key);

  // Leaves the channel of the run's channels open on a new, empty file of
  // that name (an old file or symbolic link of that name is deleted first, and the new file
  // is created only where none exists, so a link is never followed; a
  // device or FIFO of that name is opened and written through instead).
  // Every failure ends the program with two message lines.
  void opennw(suite::Channels& channels, int32_t channel, std::string_view name);

  // As opennw, for a file that must never be found half written: the old
  // file or symbolic link of that name is deleted now, the new file is
  // made under a temporary name beside it and left open on the channel,
  // and pending puts it under the name once the caller has completed it
  // (common/pending_file.h). Failures end the program as opennw's do.
  void opennw_pending(suite::Channels& channels, int32_t channel, std::string_view name,
                      suite::PendingFile& pending);

  // Busy wait for the given CPU seconds; a negative time ends the program
  // with "*** IDLE: invalid time".
  void idle(float seconds);

  const LibCm& lib_cm() const { return lib_cm_; }

 private:
  bool key_of_class(KeyClass klass, std::string_view good, char& key);
  [[noreturn]] void fail_twice(std::string_view first, const std::string& shown,
                               std::string_view second);
  bool delete_old(const std::string& path, const std::string& shown);

  KeyInput& keys_;
  LibCm lib_cm_ = {kDefaultChannel, -1, {0, 0, 0, 0, 0, 0, 0, 0}, 1};
};

// The dialogue in use for the run, for the programs' code that is not
// handed one (picswap's phases, runhead's title file): main puts its
// Dialogue in use for the life of a DialogueInUse, and the routines below
// go to it. Using them with no dialogue in use is a program error.
class DialogueInUse {
 public:
  explicit DialogueInUse(Dialogue& dialogue);
  ~DialogueInUse();
  DialogueInUse(const DialogueInUse&) = delete;
  DialogueInUse& operator=(const DialogueInUse&) = delete;

 private:
  Dialogue* before_;
};

Dialogue& dialogue_in_use();

inline void libini(int32_t channel) { dialogue_in_use().libini(channel); }
inline void errset(int32_t code) { dialogue_in_use().errset(code); }
[[noreturn]] inline void errxit() { dialogue_in_use().errxit(); }
[[noreturn]] inline void fail(std::string_view text) { dialogue_in_use().fail(text); }
inline void out(std::string_view text) { dialogue_in_use().out(text); }
inline void out2(std::string_view text) { dialogue_in_use().out2(text); }
inline void in(PromptField& field) { dialogue_in_use().in(field); }
inline void in2(PromptField& field, int32_t& length, ReplyOrigin* origin = nullptr) {
  dialogue_in_use().in2(field, length, origin);
}
inline void inkey(KeyClass klass, std::string_view good, PromptField& field, char& key) {
  dialogue_in_use().inkey(klass, good, field, key);
}
inline void opennw(suite::Channels& channels, int32_t channel, std::string_view name) {
  dialogue_in_use().opennw(channels, channel, name);
}
inline void opennw_pending(suite::Channels& channels, int32_t channel, std::string_view name,
                           suite::PendingFile& pending) {
  dialogue_in_use().opennw_pending(channels, channel, name, pending);
}

}  // namespace console
