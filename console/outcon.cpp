// SPDX-License-Identifier: MIT
// Message output, which both console modules share unchanged (declared in
// console/module.h), and the dialogue's busy wait.

#include <ctime>
#include <string>

#include "common/output.h"
#include "common/shown_text.h"
#include "console/lib0.h"
#include "console/module.h"

namespace console {

namespace {

// Process CPU time, user plus system, in seconds.
float cpu_seconds() { return static_cast<float>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

void outcon(LineEnd noeol, Bell bell, std::string_view text, bool utf8) {
  std::string bytes;
  if (bell == Bell::kRing) bytes += '\a';
  bytes += suite::shown_text(text, utf8);
  if (noeol == LineEnd::kWrite) bytes += '\n';
  suite::write_out(bytes);
}

void Dialogue::idle(float seconds) {
  if (seconds < 0) fail("*** IDLE: invalid time");
  const float start = cpu_seconds();
  for (;;) {
    const float now = cpu_seconds();
    if (!(now >= start && now - start < seconds)) break;
  }
}

}  // namespace console
