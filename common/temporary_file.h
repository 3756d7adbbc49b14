// SPDX-License-Identifier: MIT
// The temporary file that a file is first written under, beside it, for
// the whole-file replacement and the pending scripts alike: made and
// watched in one step, so that an ending signal never leaves it behind,
// and handed to a file channel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/ending_signals.h"

namespace suite {

class Channels;

// Makes a new temporary file beside name, its name in temp, watched by
// watch; its descriptor, or -1 with nothing left behind.
int make_watched_temporary(const std::string& name, std::string& temp,
                           RemovedOnEndingSignal& watch);

// Gives the temporary file's descriptor fd to the channel once its mode
// is set (mode_set); on any failure closes and removes the file and gives
// nullptr.
std::FILE* attach_temporary(Channels& channels, int fd, bool mode_set, int32_t channel,
                            const std::string& temp);

}  // namespace suite
