// SPDX-License-Identifier: MIT
// The widest vectors the start scans and the simulation's step may use: a
// setting of the matcher (Matcher::vector_width), handed on to the search
// plan and the simulation it makes, through which tests (and a build for
// benchmarks) reach each scan and each step on a processor that has the
// widest.
#pragma once

namespace engine {

// 64, 32, 16 or 0 bytes. The setting a matcher starts with: 64, the widest
// the processor has, unless a build sets another with SUITE_VECTOR_WIDTH.
// From 32 on the simulation steps four words at a time where the processor
// has AVX2, at 16 two words, at 0 one.
int built_vector_width();
// The widest start scan a setting takes: the lesser of the setting and
// what the processor has, which is asked once (engine/scan_x86.cpp,
// engine/scan_wasm.cpp, engine/scan_portable.cpp).
int vector_width_in_use(int setting);

}  // namespace engine
