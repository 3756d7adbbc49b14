// SPDX-License-Identifier: MIT
// The internal text buffer ciobuf (the engine's one name for it; see the
// glossary in engine/run_state.h for the names its messages use): 20000
// bytes that can stand in for the substitutions file. A program that feeds the engine from memory
// loads one pair at a time with setbuf and reads it through getchr on channel 0. The buffer is part
// of the engine's run state (engine/run_state.h).
#pragma once

#include <cstdint>

namespace engine {

constexpr int32_t kCiobufSize = 20000;

struct Ciobuf {
  int32_t ciolen;  // bytes loaded
  int32_t ciopos;  // bytes already handed out
  uint8_t ciotxt[kCiobufSize];
};

// Empties the buffer.
void inibuf(Ciobuf& ciobuf);

// Loads the original and the substitution as two lines, each ended by a
// line feed, and starts reading from the first byte. Ends the program with
// "Internal I/O buffer size exceeded" when the two lines do not fit.
void setbuf(Ciobuf& ciobuf, const uint8_t* orgtxt, int32_t orglen, const uint8_t* trntxt,
            int32_t trnlen);

// The next byte with status 0, or status -1 (byte unchanged) at the end.
void getbuf(Ciobuf& ciobuf, uint8_t& byte, int32_t& status);

}  // namespace engine
