#include "programs/retext/args1.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/output.h"
#include "engine/fatal.h"

namespace retext {
namespace {

bool visible(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 33 && code <= 126;
}

}  // namespace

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
    const char* arg = argv[i + 1];
    const size_t n = std::min(std::strlen(arg), static_cast<size_t>(kArgFieldSize));
    std::memcpy(field.text.data(), arg, n);
    field.len = kArgFieldSize;
    while (field.len > 0 && !visible(field.text[field.len - 1])) --field.len;
    if (field.len == 0) usage_exit(usage);
  }
}

}  // namespace retext
