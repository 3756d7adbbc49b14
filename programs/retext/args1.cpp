// SPDX-License-Identifier: MIT
#include "programs/retext/args1.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/output.h"
#include "engine/fatal.h"

namespace retext {
namespace {

// A character that ends an argument: anything but a blank, a control
// byte or DEL. Bytes of 128 and above belong to names such as "résumé".
bool visible(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 33 && code != 127;
}

}  // namespace

std::string_view used_part(std::string_view arg) {
  while (!arg.empty() && !visible(arg.back())) arg.remove_suffix(1);
  return arg;
}

void usage_exit(std::string_view usage) {
  std::string line(usage);
  line += '\n';
  suite::write_out(line);
  engine::fatal0();
}

void args(int32_t maxcnt, std::string_view usage, int argc, const char* const* argv, int32_t& count,
          ArgField* fields) {
  count = argc > 1 ? argc - 1 : 0;
  if (count == 0) return;
  if (count > maxcnt) usage_exit(usage);

  for (int32_t i = 0; i < count; ++i) {
    ArgField& field = fields[i];
    field.text.fill(' ');
    std::string_view arg(argv[i + 1]);
    const std::string_view name = used_part(arg);
    // Cut, it would name another file.
    if (name.size() > static_cast<size_t>(kArgFieldSize)) {
      engine::fatal2("Argument longer than 132 characters: ", name);
    }
    std::memcpy(field.text.data(), arg.data(), std::min(arg.size(), field.text.size()));
    field.len = kArgFieldSize;
    while (field.len > 0 && !visible(field.text[field.len - 1])) --field.len;
    if (field.len == 0) usage_exit(usage);
  }
}

}  // namespace retext
