// SPDX-License-Identifier: MIT
// Windows has no folder that lists a process's descriptors (/dev/fd), nor
// links that lead to one: no name stands for a descriptor.
#include "common/descriptor_name.h"

namespace suite {

DescriptorName descriptor_named(const std::string&) { return {}; }

}  // namespace suite
