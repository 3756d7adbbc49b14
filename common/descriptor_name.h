// SPDX-License-Identifier: MIT
// Names that lead to one of this process's open descriptors: /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a symbolic link whose target
// (at any depth) is one of these. Such a name stands for the descriptor,
// not for a file that can be replaced: the descriptor's folder is no place
// for a new file, and the link in it leads wherever the descriptor was
// opened (often a file of the shell's choosing, as in "> result.txt").
#pragma once

#include <string>

namespace suite {

struct DescriptorName {
  bool is_descriptor = false;  // the name is in a descriptor folder
  int fd = -1;                 // its number, or -1 when none is open under it
};

// Follows the name link by link (at most as many links as the system
// follows); the first name found in a descriptor folder decides. A name
// that is no such folder's entry, nor a link that leads to one, gives
// is_descriptor false.
DescriptorName descriptor_named(const std::string& name);

}  // namespace suite
