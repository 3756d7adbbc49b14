// File names from picswap.ind go unquoted into the two scripts and, for a
// jpeg prefix, into a substitution pair. Only names made of letters,
// digits, ".", "_", "-" and "+" are let through, and none that begins
// with "-", which rm, mv and del would take for an option.
#pragma once

#include <string_view>

namespace picswap {

bool safe_name(std::string_view name);

// Ends the run with `*** picswap: unsafe file name "` + name +
// `" in picswap.ind!` unless the name is safe.
void check_safe_name(std::string_view name);

}  // namespace picswap
