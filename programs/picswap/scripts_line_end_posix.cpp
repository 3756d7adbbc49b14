// SPDX-License-Identifier: MIT
#include "programs/picswap/scripts.h"

namespace picswap {

const std::string_view kBatchLineEnd = "\n";

}  // namespace picswap
