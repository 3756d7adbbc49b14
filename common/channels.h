// SPDX-License-Identifier: MIT
// File channels: small positive numbers that name an open file for the life
// of a run. The engine's file routines and the console library's new-file
// opening share this one table, so that a program may open a file with one
// and write it with the other. Every channel still open is closed when the
// table is destroyed at program end.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace suite {

constexpr int kMaxChannel = 99;

// The open stream of a channel, or nullptr. Channels outside 1..kMaxChannel
// are never open.
std::FILE* channel_file(int channel);

// The name recorded with the channel's stream; empty when none is open.
std::string channel_name(int channel);

// Records an open stream on a free channel; a stream already there is
// closed first. Returns false for a channel outside 1..kMaxChannel.
bool channel_attach(int channel, std::FILE* file, std::string_view name);

// Closes the channel's stream; true when the close succeeded (closing a
// channel that is not open fails).
bool channel_close(int channel);

// Closes the channel and deletes its file; true when both succeeded.
bool channel_close_delete(int channel);

// Closes every open channel, ignoring failures.
void channel_close_all();

}  // namespace suite
