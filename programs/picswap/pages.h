// SPDX-License-Identifier: MIT
// Rewriting the pages of the page list so that they show the matched
// jpegs: every changed page is written as its .newh file and gets its
// lines in the scripts.
#pragma once

#include "programs/picswap/picswap.h"

namespace picswap {

// Reads the page list from picswap.ind (right after the saved list) and
// rewrites the pages. Returns the number of pages the list named.
int32_t rewrite_pages(Run& run);

}  // namespace picswap
