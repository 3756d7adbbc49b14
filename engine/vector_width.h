// SPDX-License-Identifier: MIT
// The widest vectors the start scans and the simulation's step may use:
// the one seam through which tests (and a build for benchmarks) reach each
// scan and each step on a processor that has the widest.
#pragma once

namespace engine {

// 64, 32, 16 or 0 bytes: 64 unless a test lowers it, or a build sets
// another start with SUITE_VECTOR_WIDTH. From 32 on the simulation steps
// four words at a time where the processor has AVX2, at 16 two words, at 0
// one.
void set_vector_width_for_testing(int bytes);
extern int vector_width_set;  // engine/vector_width.cpp; read through:
inline int vector_width_setting() { return vector_width_set; }
// The widest start scan taken now: the lesser of the setting and what the
// processor has (engine/scan_x86.cpp, engine/scan_wasm.cpp,
// engine/scan_portable.cpp).
int vector_width_in_use();

}  // namespace engine
