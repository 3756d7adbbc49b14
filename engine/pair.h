// SPDX-License-Identifier: MIT
// The compiled pair: what the pair compiler (getsub) writes and the driver
// (dopair) and the matcher (dosubs) read. It is the only contract between
// those three modules. The arrays belong to the program, which sets their
// capacities once; the engine never allocates.
//
// Positions count from 1 in the language; in memory, position p of an
// array is element p - 1.
#pragma once

#include <cstdint>

namespace engine {

// A count that was not given: "\d" alone means all levels, "\s" alone the
// last occurrence. Real counts are at most kMaxCount, so the two never meet.
constexpr int32_t kNoCount = -123456789;
constexpr int32_t kMaxCount = 123456788;

struct CompiledPair {
  int32_t orgsiz;   // capacity of orgstr and orgmod
  int32_t orgmax;   // >0 positions; 0 no more pairs; <0 original special
  uint8_t* orgstr;  // per position: the character, 0 at a command
  uint8_t* orgmod;  // per position: 0 for a character, else the command code
  int32_t trnsiz;   // capacity of trnstr
  int32_t trnmax;   // >=0 substitution length; <0 substitution special
  uint8_t* trnstr;  // substitution bytes; for a special the letter first
};

// The memory filled by "\c" and read by the two "\m" specials.
struct Memory {
  int32_t memsiz;
  int32_t memmax;  // -1: nothing stored; 0: an empty text stored
  uint8_t* memstr;
};

// The two text buffers. Words, one meaning each:
// - current text: the text the next pair applies to, positions
//   1..current_len() of current();
// - other buffer: where a pair that rebuilds the text writes the new one,
//   other() with other_len();
// - flip: the other buffer's text becomes the current text.
// curbuf says which is which (0: the current text is in bufstr, 1: in
// bufst2); only these methods read it. Selection levels keep their saved
// text at the top of both buffers.
struct TextBuffers {
  int32_t bufsiz;
  int32_t lenstr;
  uint8_t* bufstr;
  int32_t lenst2;
  uint8_t* bufst2;
  int32_t curbuf;

  uint8_t* current() const { return curbuf == 0 ? bufstr : bufst2; }
  int32_t& current_len() { return curbuf == 0 ? lenstr : lenst2; }
  int32_t current_len() const { return curbuf == 0 ? lenstr : lenst2; }
  uint8_t* other() const { return curbuf == 0 ? bufst2 : bufstr; }
  int32_t& other_len() { return curbuf == 0 ? lenst2 : lenstr; }
  void flip() { curbuf = 1 - curbuf; }
  // True while curbuf names one of the two buffers, as every call of the
  // engine leaves it.
  bool names_a_buffer() const { return curbuf == 0 || curbuf == 1; }
};

// The result record of one pair, filled by dosubs.
struct FoundRecord {
  int32_t nfound;
  int32_t fndbeg;
  int32_t fndend;
};

}  // namespace engine
