// SPDX-License-Identifier: MIT
// cmd reads a batch file's labels and goto targets reliably only with
// CR LF line ends.
#include "programs/picswap/scripts.h"

namespace picswap {

const std::string_view kBatchLineEnd = "\r\n";

}  // namespace picswap
