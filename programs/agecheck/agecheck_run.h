// SPDX-License-Identifier: MIT
// agecheck's run: whether the first named file was modified later than the
// second, told by the exit code.
#pragma once

namespace agecheck {

constexpr int kNotNewer = 0;
constexpr int kNewer = 1;
constexpr int kError = 2;

// Returns kNotNewer, kNewer (also when the second file does not exist) or
// kError, after a message line led by one blank on standard output.
int agecheck_run(int argc, const char* const* argv);

}  // namespace agecheck
