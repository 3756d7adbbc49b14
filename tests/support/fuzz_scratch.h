// SPDX-License-Identifier: MIT
// Support for the fuzz targets: a scratch folder for the code that works in
// the current folder, the parts of an input, and argv for a command line;
// whole files are read and written with files.h.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/ending_signals.h"
#include "tests/support/files.h"

namespace fuzz {

[[noreturn]] inline void broken(const char* what) {
  std::fprintf(stderr, "broken invariant: %s\n", what);
  std::abort();
}

// One folder under the system's temporary folder per process, made on first use and removed with
// everything in it when the process ends normally (a crash leaves it for
// a look). The runs work in its sub-folder "work"; beside it, "outside"
// holds one file, so that a run that writes or deletes outside its
// folder (through "..", say) can be caught. The runs that write files
// watch their temporary files for the signals that end a program; SIGALRM
// is left to libFuzzer, whose timer finds slow inputs with it (handled by
// the run, it would end the whole fuzzing process).
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* tag) {
    suite::leave_ending_signal_alone_for_testing(SIGALRM);
    std::string pattern = (std::filesystem::temp_directory_path() / tag).string() + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    path_ = root_ + "/work";
    std::filesystem::create_directories(path_);
    std::filesystem::create_directories(root_ + "/outside");
    testsupport::write_file(root_ + "/outside/keep", kKept);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

  // No file beside the run's folder, or in the one beside it, was made,
  // changed or removed.
  void check_nothing_outside() const {
    if (testsupport::entries(root_) != std::vector<std::string>{"outside", "work"} ||
        testsupport::entries(root_ + "/outside") != std::vector<std::string>{"keep"}) {
      broken("a file outside the run's folder was made or removed");
    }
    if (testsupport::file_bytes(root_ + "/outside/keep") != kKept) {
      broken("a file outside the run's folder was changed");
    }
  }

 private:
  static constexpr std::string_view kKept = "kept\n";

  std::string root_;
  std::string path_;
};

// The scratch folder, emptied, as the current folder for the life of the
// object; the folder the process was in comes back afterwards, so that
// libFuzzer's own paths (a relative corpus folder too) keep their meaning.
class InScratch {
 public:
  explicit InScratch(const ScratchFolder& folder) : back_(::open(".", O_RDONLY | O_DIRECTORY)) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      std::filesystem::remove_all(entry.path(), ec);
    }
    if (back_ < 0 || ::chdir(folder.path().c_str()) != 0) std::abort();
  }
  ~InScratch() {
    if (::fchdir(back_) != 0) std::abort();
    ::close(back_);
  }
  InScratch(const InScratch&) = delete;
  InScratch& operator=(const InScratch&) = delete;

 private:
  int back_;
};

// The input cut at each "@@@@" into at most n parts; missing parts are
// empty, and the last part keeps any further separators.
inline std::vector<std::string_view> parts(const uint8_t* data, size_t size, size_t n) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> out;
  while (out.size() + 1 < n) {
    const size_t at = rest.find("@@@@");
    if (at == std::string_view::npos) break;
    out.push_back(rest.substr(0, at));
    rest.remove_prefix(at + 4);
  }
  out.push_back(rest);
  out.resize(n);
  return out;
}

// The lines of a part (a last line without its line feed counts), at most
// max of them: command-line arguments.
inline std::vector<std::string> lines(std::string_view text, size_t max) {
  std::vector<std::string> out;
  while (!text.empty() && out.size() < max) {
    const size_t at = text.find('\n');
    out.emplace_back(text.substr(0, at));
    text.remove_prefix(at == std::string_view::npos ? text.size() : at + 1);
  }
  return out;
}

// argv for a program: its name, then the arguments (cut at a byte 0, as
// a command line would have them).
class Argv {
 public:
  Argv(const char* program, const std::vector<std::string>& args) : args_(args) {
    args_.insert(args_.begin(), program);
    for (std::string& a : args_) pointers_.push_back(a.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(args_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> args_;
  std::vector<char*> pointers_;
};

}  // namespace fuzz
