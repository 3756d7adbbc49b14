// SPDX-License-Identifier: MIT
#include "engine/vector_width.h"

namespace engine {

// SUITE_VECTOR_WIDTH comes from CMake (64 unless a build asks for less).
int built_vector_width() { return SUITE_VECTOR_WIDTH; }

}  // namespace engine
