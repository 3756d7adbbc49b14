// SPDX-License-Identifier: MIT
// Test support: runs a test's checks with each vector width the engine may
// take on this processor, and with none, and prints which ran. A width
// sets both the start scan and the simulation's step: 64 and 32 bytes the
// four-word AVX2 step where the processor has it, 16 the two-word step, 0
// one word at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/matcher.h"
#include "engine/vector_width.h"

namespace engine {

// Calls checks once per scan width that the processor has (64, 32 and 16
// bytes, and 0 for none), set on the matcher they search with; a width it
// lacks would repeat a narrower one and is left out. Prints the widths
// run, once per test.
template <typename F>
void at_every_width(Matcher& matcher, F checks) {
  std::string ran;
  int last = -1;
  for (int width : {64, 32, 16, 0}) {
    matcher.vector_width(width);
    const int used = vector_width_in_use(width);
    if (used == last) continue;
    last = used;
    SCOPED_TRACE("vector width " + std::to_string(used));
    if (!ran.empty()) ran += ' ';
    ran += std::to_string(used);
    checks();
  }
  matcher.vector_width(built_vector_width());
  std::printf("vector widths run: %s\n", ran.c_str());
}

}  // namespace engine
