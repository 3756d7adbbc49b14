// SPDX-License-Identifier: MIT
#include "common/channels.h"

#include "common/file_system.h"

namespace suite {

// The name is returned as a copy, so it stays valid after the channel is closed or reused.
std::string Channels::name(int channel) const {
  return channel < 1 || channel > kMaxChannel ? std::string() : slots_[channel].name;
}

bool Channels::attach(int channel, std::FILE* file, std::string_view name) {
  Channel* c = at(channel);
  if (c == nullptr) return false;
  if (c->file != nullptr) std::fclose(c->file);
  c->file = file;
  c->name.assign(name);
  return true;
}

bool Channels::open(int channel, const std::string& name, const char* mode) {
  std::FILE* file = open_stream(name, mode);
  // A failed open never reaches attach, so a stream already on the channel stays open under its
  // old name.
  if (file != nullptr && !attach(channel, file, name)) {
    std::fclose(file);
    return false;
  }
  return file != nullptr;
}

bool Channels::attach_descriptor(int channel, int fd, const char* mode, const std::string& name) {
  std::FILE* file = stream_of_descriptor(fd, mode);
  if (file != nullptr && !attach(channel, file, name)) {
    std::fclose(file);
    return false;
  }
  return file != nullptr;
}

bool Channels::close(int channel) {
  Channel* c = at(channel);
  if (c == nullptr || c->file == nullptr) return false;
  // Closing flushes buffered output, so a late write error shows here. The slot is emptied either
  // way, since the stream is unusable after fclose.
  const bool ok = std::fclose(c->file) == 0;
  c->file = nullptr;
  c->name.clear();
  return ok;
}

bool Channels::close_delete(int channel) {
  Channel* c = at(channel);
  if (c == nullptr || c->file == nullptr) return false;
  // Copied first, because close clears the slot's name.
  const std::string name = c->name;
  const bool ok = close(channel);
  // The removal stands before ok so that it runs even after a failed close.
  return std::remove(name.c_str()) == 0 && ok;
}

void Channels::close_all() {
  for (Channel& c : slots_) {
    if (c.file != nullptr) std::fclose(c.file);
    // Emptied slots make a second call, such as the destructor's, do nothing.
    c.file = nullptr;
    c.name.clear();
  }
}

}  // namespace suite
