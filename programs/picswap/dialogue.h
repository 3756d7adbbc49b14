// SPDX-License-Identifier: MIT
// The question asked for every new jpeg while picswap.ind is read: use the
// jpeg instead of its gif? y and n settle this jpeg, a and q this one and
// every further one, through the run's askmod. The answer is kept in the
// table, nowhere else: the scripts' lines for a declined jpeg are written
// from it once the questions are over (scripts.h).
#pragma once

#include "programs/picswap/picswap.h"

namespace picswap {

// Settles new jpeg `jpeg`: accepted (jpgsta 0) or declined (jpgsta stays
// -1).
void ask_jpeg(Run& run, JpegEntry& jpeg);

}  // namespace picswap
