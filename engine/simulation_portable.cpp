// The simulation's step on processors without a wider one: a word at a
// time throughout (engine/simulation.cpp).
#include "engine/simulation.h"

namespace engine {

void Simulation::set_wide_for_testing(bool) {}

bool Simulation::wide_available() { return false; }

int32_t Simulation::step_wide(const uint64_t*, const uint64_t*, int32_t, Carried&) { return 0; }

}  // namespace engine
