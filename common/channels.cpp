// SPDX-License-Identifier: MIT
#include "common/channels.h"

#include <array>
#include <string>

namespace suite {
namespace {

// Keeps one slot per channel number, holding a stdio stream and the name given with it; a null
// stream marks the slot as closed. The functions below find the slot through one shared table and
// give a failure or empty result for a number outside the range. An attached stream belongs to the
// table, which closes it on replacement, on request or at program end.
struct Channel {
  std::FILE* file = nullptr;
  std::string name;
};

// Owns the open streams; its destructor closes what the run left open.
class ChannelTable {
 public:
  ~ChannelTable() { close_all(); }
  Channel* at(int channel) {
    if (channel < 1 || channel > kMaxChannel) return nullptr;
    return &slots_[channel];
  }
  void close_all() {
    for (Channel& c : slots_) {
      if (c.file != nullptr) std::fclose(c.file);
      c.file = nullptr;
      c.name.clear();
    }
  }

 private:
  // One slot more than kMaxChannel, so that the number is the index; slot 0 stays unused.
  std::array<Channel, kMaxChannel + 1> slots_{};
};

ChannelTable& table() {
  static ChannelTable t;
  return t;
}

}  // namespace

std::FILE* channel_file(int channel) {
  Channel* c = table().at(channel);
  return c == nullptr ? nullptr : c->file;
}

std::string channel_name(int channel) {
  Channel* c = table().at(channel);
  return c == nullptr || c->file == nullptr ? std::string() : c->name;
}

bool channel_attach(int channel, std::FILE* file, std::string_view name) {
  Channel* c = table().at(channel);
  if (c == nullptr) return false;
  if (c->file != nullptr) std::fclose(c->file);
  c->file = file;
  c->name.assign(name);
  return true;
}

bool channel_close(int channel) {
  Channel* c = table().at(channel);
  if (c == nullptr || c->file == nullptr) return false;
  bool ok = std::fclose(c->file) == 0;
  // The stream is gone even when fclose fails, so the slot is emptied either way.
  c->file = nullptr;
  c->name.clear();
  return ok;
}

bool channel_close_delete(int channel) {
  Channel* c = table().at(channel);
  if (c == nullptr || c->file == nullptr) return false;
  // Copied first, because channel_close clears the slot's name.
  std::string name = c->name;
  bool ok = channel_close(channel);
  return std::remove(name.c_str()) == 0 && ok;
}

void channel_close_all() { table().close_all(); }

}  // namespace suite
