// SPDX-License-Identifier: MIT
#include "engine/vector_width.h"

namespace engine {

// SUITE_VECTOR_WIDTH comes from CMake (64 unless a build asks for less).
int vector_width_set = SUITE_VECTOR_WIDTH;

void set_vector_width_for_testing(int bytes) { vector_width_set = bytes; }

}  // namespace engine
