// SPDX-License-Identifier: MIT
// A name that another thread keeps swapping, as a hostile user who can
// write the folder would: now a FIFO (whose reader the swapper holds open,
// so that a writer never waits), now a symbolic link to a regular file.
// Each swap is one rename, so the name always exists. A writer that
// looks at the name and then opens it again by name writes into the
// link's target sooner or later; one that decides by what it opened never
// does.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace testsupport {

class NameSwapper {
 public:
  // name becomes the FIFO or the link; target is the link's target (a
  // regular file that must never be written); spare names are made
  // beside name.
  NameSwapper(const std::string& name, const std::string& target)
      : name_(name), fifo_(name + ".fifo"), link_(name + ".link"), target_(target) {
    ok_ = ::mkfifo(fifo_.c_str(), 0600) == 0 &&
          (reader_ = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK)) >= 0;
    if (ok_) thread_ = std::thread([this] { swap_until_stopped(); });
  }
  ~NameSwapper() { stop(); }
  NameSwapper(const NameSwapper&) = delete;
  NameSwapper& operator=(const NameSwapper&) = delete;

  bool ok() const { return ok_; }
  // Stops swapping and closes the FIFO's reader; the name stays as the
  // last swap or writer left it.
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (reader_ >= 0) ::close(reader_);
    reader_ = -1;
  }

 private:
  void swap_until_stopped() {
    const std::string fifo_next = name_ + ".fifo2";
    while (!stop_) {
      if (::link(fifo_.c_str(), fifo_next.c_str()) == 0) ::rename(fifo_next.c_str(), name_.c_str());
      // Drained, so that the writers through the FIFO never fill it.
      char buffer[4096];
      while (::read(reader_, buffer, sizeof buffer) > 0) {
      }
      if (::symlink(target_.c_str(), link_.c_str()) == 0) ::rename(link_.c_str(), name_.c_str());
    }
  }

  std::string name_, fifo_, link_, target_;
  int reader_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace testsupport
