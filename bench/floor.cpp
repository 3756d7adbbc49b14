// SPDX-License-Identifier: MIT
// bench_floor: the least work any program must do for a workload, to set
// retext's times against.
//
//   bench_floor [--bare] text first out
//
// Reads the text whole, then for every pair of the workload (one byte value
// a line in the file first: the byte its original begins with) scans the
// whole text once with memchr for that byte, visiting every place where an
// occurrence could begin, and writes the text to out. With --bare each scan
// looks for a byte that the text does not hold, so it is one plain pass
// over the text: the cost of a pair that finds nothing and is never
// tempted. It prints how many places it visited, so the scans cannot be
// left out.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The same capacity as retext's text buffer; nothing grows.
constexpr size_t kTextSize = 900000;
constexpr int kMaxPairs = 100000;

unsigned char text[kTextSize + 1];
unsigned char first[kMaxPairs];

long long candidates(const unsigned char* begin, size_t length, unsigned char c) {
  long long count = 0;
  const unsigned char* end = begin + length;
  for (const unsigned char* p = begin;
       (p = static_cast<const unsigned char*>(std::memchr(p, c, end - p))) != nullptr; ++p) {
    ++count;
  }
  return count;
}

}  // namespace

// The smallest byte value that the text does not hold (0 if all occur).
unsigned char absent_byte(const unsigned char* begin, size_t length) {
  bool seen[256] = {};
  for (size_t k = 0; k < length; ++k) seen[begin[k]] = true;
  int c = 0;
  while (c < 255 && seen[c]) ++c;
  return static_cast<unsigned char>(c);
}

int main(int argc, char** argv) {
  const bool bare = argc == 5 && std::strcmp(argv[1], "--bare") == 0;
  if (bare) ++argv, --argc;
  if (argc != 4) {
    std::printf("Usage: bench_floor [--bare] text first out\n");
    return 1;
  }
  FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::printf("bench_floor: cannot read %s\n", argv[1]);
    return 1;
  }
  const size_t length = std::fread(text, 1, sizeof text, in);
  std::fclose(in);
  if (length > kTextSize) {
    std::printf("bench_floor: %s is too big\n", argv[1]);
    return 1;
  }

  FILE* list = std::fopen(argv[2], "rb");
  if (!list) {
    std::printf("bench_floor: cannot read %s\n", argv[2]);
    return 1;
  }
  int pairs = 0;
  unsigned value;
  while (pairs < kMaxPairs && std::fscanf(list, "%u", &value) == 1) {
    first[pairs++] = static_cast<unsigned char>(value);
  }
  std::fclose(list);

  if (bare) {
    const unsigned char none = absent_byte(text, length);
    for (int k = 0; k < pairs; ++k) first[k] = none;
  }
  long long total = 0;
  for (int k = 0; k < pairs; ++k) total += candidates(text, length, first[k]);

  FILE* out = std::fopen(argv[3], "wb");
  if (!out || std::fwrite(text, 1, length, out) != length || std::fclose(out) != 0) {
    std::printf("bench_floor: cannot write %s\n", argv[3]);
    return 1;
  }
  std::printf("bench_floor: %d pairs, %lld places visited\n", pairs, total);
  return 0;
}
