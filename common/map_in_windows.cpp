// SPDX-License-Identifier: MIT
// Windows maps in a store's pages as they are first written; large pages
// need a privilege that programs run by a user do not hold. The advice is
// not given.
#include "common/map_in.h"

namespace suite {

void map_in(void*, size_t) {}

}  // namespace suite
