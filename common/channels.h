// SPDX-License-Identifier: MIT
// File channels: small positive numbers that name an open file for the
// life of a run. Each program's run owns one table, Channels, and hands it
// to everything that opens, reads or writes a file by number: the
// engine's file routines (engine/io.h, getchr, putchr; the pair compiler
// through the engine's RunState), the console library's new-file opening
// and the programs' own readers and writers. A program may open a file
// with one and write it with another. Every file opened here opens
// through the file-system seam (common/file_system.h), and every channel
// still open is closed when the table is destroyed, on every way out.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace suite {

constexpr int kMaxChannel = 99;

class Channels {
 public:
  Channels() = default;
  ~Channels() { close_all(); }
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // The open stream of a channel, or nullptr. Channels outside
  // 1..kMaxChannel are never open.
  std::FILE* file(int channel) const {
    return channel < 1 || channel > kMaxChannel ? nullptr : slots_[channel].file;
  }

  // The name recorded with the channel's stream; empty when none is open.
  std::string name(int channel) const;

  // Records an open stream on a channel; a stream already there is closed
  // first. Returns false for a channel outside 1..kMaxChannel (the stream
  // is then the caller's still).
  bool attach(int channel, std::FILE* file, std::string_view name);

  // Opens the named file as std::fopen does (mode "rb" or "wb") on the
  // channel; false when it could not be opened or recorded, with nothing
  // left open.
  bool open(int channel, const std::string& name, const char* mode);

  // Gives the open descriptor fd to the channel as a stream of that mode,
  // recorded under name: "open a descriptor, make it a stream, close it on
  // a failure" in one place. The channel owns fd from here on, also when
  // it fails (false: fd is closed, nothing left open; fd below 0 fails).
  bool attach_descriptor(int channel, int fd, const char* mode, const std::string& name);

  // Closes the channel's stream; true when the close succeeded (closing a
  // channel that is not open fails).
  bool close(int channel);

  // Closes the channel and deletes its file; true when both succeeded.
  bool close_delete(int channel);

  // Closes every open channel, ignoring failures.
  void close_all();

 private:
  struct Channel {
    std::FILE* file = nullptr;
    std::string name;
  };
  Channel* at(int channel) {
    return channel < 1 || channel > kMaxChannel ? nullptr : &slots_[channel];
  }

  std::array<Channel, kMaxChannel + 1> slots_{};
};

}  // namespace suite
