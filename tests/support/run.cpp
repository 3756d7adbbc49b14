// SPDX-License-Identifier: MIT
// What the platforms share; run_program is in run_posix.cpp (fork and
// exec) or run_windows.cpp (CreateProcess).
#include "tests/support/run.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  // As mkdtemp does: a new folder under a name no other holds.
  static std::mt19937_64 random(std::random_device{}() ^
                                static_cast<uint64_t>(
                                    std::chrono::steady_clock::now().time_since_epoch().count()));
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "suitetest.";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    std::error_code ec;
    if (std::filesystem::create_directory(temp / name, ec)) {
      // Forward slashes, as the tests join names with "/".
      path_ = (temp / name).generic_string();
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

InTempDir::InTempDir() : old_cwd_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(path());
}

InTempDir::~InTempDir() {
  std::error_code ec;
  std::filesystem::current_path(old_cwd_, ec);
}

}  // namespace testsupport
