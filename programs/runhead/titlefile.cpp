#include "programs/runhead/titlefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/channels.h"
#include "console/lib0.h"

namespace runhead {

namespace {

const std::string kName(kTitleFile);

// The permissions a newly created file gets under the current umask.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

[[noreturn]] void write_failed() {
  console::out("*** Unable to write to kvxtitle.rht; check disc space, file attributes!");
  console::errxit();  // not reached: the message holds "!"
}

}  // namespace

int32_t read_title(TitleField& line) {
  line.fill(' ');
  struct stat st;
  if (::stat(kName.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return 0;
    console::out("*** Error looking for kvxtitle.rht?!");
  }
  std::FILE* file = std::fopen(kName.c_str(), "rb");
  if (file == nullptr || !suite::channel_attach(kTitleChannel, file, kName)) {
    if (file != nullptr) std::fclose(file);
    console::out("*** Error accessing kvxtitle.rht?!");
  }

  int32_t used = 0;
  bool got_line = false;
  for (int ch; (ch = std::getc(file)) != EOF;) {
    got_line = true;
    if (ch == '\n') break;
    if (used < kTitleWidth) line[used++] = static_cast<char>(ch);
  }
  if (std::ferror(file)) console::out("*** Error reading kvxtitle.rht?!");

  int32_t length = 0;
  if (got_line) {
    if (std::any_of(line.begin() + 973, line.end(), [](char ch) { return ch != ' '; })) {
      console::out("** Warning: title too long in kvxtitle.rht");
    }
    for (int32_t col = kTitleWidth; col >= 1; --col) {
      if (static_cast<unsigned char>(line[col - 1]) > ' ') {
        length = col;
        break;
      }
    }
  }
  if (length == 0) console::out("** Warning: missing title in kvxtitle.rht");
  if (!suite::channel_close(kTitleChannel)) console::out("*** Error closing kvxtitle.rht?!");
  return length;
}

void write_title(std::string_view encoded) {
  // The new file is made beside kvxtitle.rht so that the rename that puts
  // it in place stays within one file system.
  std::string temp = "." + kName + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  std::FILE* file = nullptr;
  if (fd >= 0 && ::fchmod(fd, new_file_mode()) == 0) file = ::fdopen(fd, "wb");
  if (file == nullptr || !suite::channel_attach(kTitleChannel, file, temp)) {
    if (file != nullptr) {
      std::fclose(file);
    } else if (fd >= 0) {
      ::close(fd);
    }
    if (fd >= 0) std::remove(temp.c_str());
    console::out("*** Unable to open file kvxtitle.rht");
    console::out("    check file permissions and quota!");
    console::errxit();  // not reached: the message holds "!"
  }

  const std::string line = std::string(encoded) + "\n";
  if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fflush(file) != 0) {
    suite::channel_close_delete(kTitleChannel);
    write_failed();
  }
  if (!suite::channel_close(kTitleChannel) || std::rename(temp.c_str(), kName.c_str()) != 0) {
    std::remove(temp.c_str());
    write_failed();
  }
}

}  // namespace runhead
