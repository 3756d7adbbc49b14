// SPDX-License-Identifier: MIT
// The simulation's vector step on processors without a source of their
// own, WebAssembly among them: the two-word step
// (engine/simulation_pairs.cpp), which the compiler makes of the
// processor's 128-bit vectors.
#include "engine/simulation_step.h"

namespace engine {

int vector_step_words(int width) { return width >= 16 ? 2 : 1; }

int32_t step_vectors(int, const StepWords& s, int32_t end, int32_t whole, Carried& c) {
  return step_pairs(s, end, whole, c);
}

}  // namespace engine
