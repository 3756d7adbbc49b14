// SPDX-License-Identifier: MIT
// The keys a terminal sends as ESC and further bytes, read as one key
// each, whatever their length: a CSI sequence (ESC "[", parameter bytes
// 0x30 to 0x3F, intermediate bytes 0x20 to 0x2F, one final byte 0x40 to
// 0x7E) and an SS3 sequence (ESC "O" and one byte). ESC followed by any
// other byte is one key of those two bytes. Only the bytes decide where a
// key ends, never the time between them, so keys from a pipe read the
// same as keys typed.
#pragma once

#include <cstdint>

namespace console {

// What a sequence means to the console; every sequence not named here is
// kOther, one bad key.
enum class EscapeKey {
  kUp,          // ESC [ A, ESC O A, ESC A
  kDown,        // ESC [ B, ESC O B, ESC B
  kRight,       // ESC [ C, ESC O C, ESC C
  kLeft,        // ESC [ D, ESC O D, ESC D
  kHome,        // ESC [ H, ESC O H, ESC [ 1 ~, ESC [ 7 ~
  kEnd,         // ESC [ F, ESC O F, ESC [ 4 ~, ESC [ 8 ~
  kDeleteHere,  // ESC [ 3 ~: the Delete key
  kEscEsc,      // ESC ESC: breaks the question off
  kOther,
};

// Reads one sequence a byte at a time, from the byte after the ESC on.
// A byte that can neither continue nor end a CSI sequence (a control
// byte, DEL, a byte above 127) ends it and is taken with it: the whole is
// one bad key.
class EscapeSequence {
 public:
  // Takes the next byte; true when the key is complete.
  bool feed(unsigned char byte);
  // The key, once feed returned true.
  EscapeKey key() const { return key_; }

 private:
  enum class State { kAfterEsc, kCsi, kSs3, kDone };
  State state_ = State::kAfterEsc;
  EscapeKey key_ = EscapeKey::kOther;
  // The parameter and intermediate bytes of a CSI sequence, as far as a
  // named key can hold them; longer ones are kept only as too long.
  char params_[2] = {};
  int32_t param_count_ = 0;
};

}  // namespace console
