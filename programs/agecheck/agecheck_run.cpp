// SPDX-License-Identifier: MIT
#include "programs/agecheck/agecheck_run.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_system.h"
#include "common/output.h"
#include "common/shown_text.h"

namespace agecheck {
namespace {

constexpr std::size_t kNameSize = 256;
constexpr std::string_view kCrashed = "*** agecheck: crashed.  Check file specifications.";

// Writes one message line, led by one blank, and gives the error code for
// the caller to return: agecheck never ends the program on its own (the
// word fail is the console's, for a routine that ends it). A file name in
// the line is shown without its controls.
int report_error(std::string_view text) {
  std::string line = " ";
  line.append(suite::shown_text(text));
  line.push_back('\n');
  suite::write_out(line);
  return kError;
}

// The argument as a file name, without the blanks and control bytes after
// its last character above a blank. Empty when it holds no such
// character. A name longer than the 256-character field is refused rather
// than cut into the name of another file: the result is then nullopt.
std::optional<std::string> file_name(const char* arg) {
  std::string_view name(arg);
  while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.remove_suffix(1);
  if (name.size() > kNameSize) return std::nullopt;
  return std::string(name);
}

enum class Presence { kPresent, kMissing, kUnknown };

// Whether a file of that name exists, and its modification time in whole
// seconds; kUnknown when the question itself failed (no permission to
// search a folder, a name too long, ...). The file is never opened, so a
// FIFO or a device is looked at without waiting for it.
Presence presence(const std::string& name, int64_t& modified) {
  switch (suite::modification_time(name, modified)) {
    case suite::NodeKind::kNone:
      return Presence::kMissing;
    case suite::NodeKind::kUnknown:
      return Presence::kUnknown;
    default:
      return Presence::kPresent;
  }
}

}  // namespace

int agecheck_run(int argc, const char* const* argv) {
  if (argc != 3) return report_error("Usage: agecheck file1 file2");
  std::string names[2];
  for (int i = 0; i < 2; ++i) {
    const std::optional<std::string> name = file_name(argv[i + 1]);
    if (!name) return report_error("*** agecheck: file specification longer than 256 characters");
    if (name->empty()) return report_error("*** agecheck: blank file specification");
    names[i] = *name;
  }

  int64_t time1 = 0;
  int64_t time2 = 0;
  switch (presence(names[0], time1)) {
    case Presence::kUnknown:
      return report_error(kCrashed);
    case Presence::kMissing:
      return report_error("*** agecheck: " + names[0] + " does not exist");
    case Presence::kPresent:
      break;
  }
  // A file2 that cannot be looked for is an error, not a missing file.
  switch (presence(names[1], time2)) {
    case Presence::kUnknown:
      return report_error(kCrashed);
    case Presence::kMissing:
      return kNewer;
    case Presence::kPresent:
      break;
  }
  return time1 > time2 ? kNewer : kNotNewer;
}

}  // namespace agecheck
