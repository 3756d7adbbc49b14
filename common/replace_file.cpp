#include "common/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/channels.h"

namespace suite {
namespace {

// The permissions a newly created file gets under the current umask.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ReplaceResult replace_file(const std::string& name, int32_t channel, std::string_view content) {
  // Beside the name, so that the rename stays within one file system.
  const size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string temp = dir + "." + base + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return ReplaceResult::kCannotCreate;
  std::FILE* file = nullptr;
  if (::fchmod(fd, new_file_mode()) != 0 || (file = ::fdopen(fd, "wb")) == nullptr ||
      !channel_attach(channel, file, temp)) {
    if (file != nullptr) {
      std::fclose(file);
    } else {
      ::close(fd);
    }
    std::remove(temp.c_str());
    return ReplaceResult::kCannotCreate;
  }

  if (std::fwrite(content.data(), 1, content.size(), file) != content.size() ||
      std::fflush(file) != 0) {
    channel_close_delete(channel);  // a failure here changes nothing
    return ReplaceResult::kWriteFailed;
  }
  if (!channel_close(channel) || std::rename(temp.c_str(), name.c_str()) != 0) {
    std::remove(temp.c_str());
    return ReplaceResult::kWriteFailed;
  }
  return ReplaceResult::kDone;
}

}  // namespace suite
