#include "programs/picswap/names.h"

#include <algorithm>
#include <string>

#include "console/lib0.h"

namespace picswap {

bool safe_name(std::string_view name) {
  auto safe_byte = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '+';
  };
  return !name.empty() && name.front() != '-' && std::all_of(name.begin(), name.end(), safe_byte);
}

void check_safe_name(std::string_view name) {
  if (safe_name(name)) return;
  console::out("*** picswap: unsafe file name \"" + std::string(name) + "\" in picswap.ind!");
}

}  // namespace picswap
