// SPDX-License-Identifier: MIT
// The two console module operations that both modules share unchanged:
// message output and the busy wait (declared in console/module.h).

#include <ctime>
#include <string>

#include "common/output.h"
#include "console/lib0.h"
#include "console/module.h"

namespace console {

namespace {

// Process CPU time, user plus system, in seconds.
float cpu_seconds() { return static_cast<float>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

void outcon(int32_t noeol, int32_t bell, std::string_view text) {
  std::string bytes;
  if (bell != 0) bytes += '\a';
  bytes += text;
  if (noeol == 0) bytes += '\n';
  suite::write_out(bytes);
}

void idle(float seconds) {
  if (seconds < 0) {
    outcon(0, 1, "*** IDLE: invalid time");
    errxit();
  }
  const float start = cpu_seconds();
  for (;;) {
    const float now = cpu_seconds();
    if (!(now >= start && now - start < seconds)) break;
  }
}

}  // namespace console
