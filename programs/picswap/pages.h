// SPDX-License-Identifier: MIT
// Rewriting the pages of the page list so that they show the matched
// jpegs: every changed page is written as its .newh file and gets its
// lines in the scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "programs/picswap/picswap.h"

namespace picswap {

// Told, for one listed page, that table entry `entry` made `changes`
// replacements in it.
using PageSeen = std::function<void(std::string_view page, int32_t entry, int32_t changes)>;

// Reads the page list from picswap.ind (right after the saved list) and
// rewrites the pages. Returns the number of pages the list named. With
// seen, the pages are changed in memory only: seen is told what changed,
// and no .newh file and no script line is written.
int32_t rewrite_pages(Run& run, const PageSeen& seen = {});

}  // namespace picswap
