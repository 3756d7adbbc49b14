// SPDX-License-Identifier: MIT
// The two move scripts, picswap2.bat (channel 8) and picswap2 (channel 9),
// written line for line in step: every event writes its batch lines first,
// then the same number of csh lines. Every line ends with a line feed.
// A failed write ends the run with
// "*** picswap: Unable to write to file?! Check disk!".
#pragma once

#include <string_view>

#include "programs/picswap/picswap.h"

namespace picswap {

// Creates both scripts afresh and writes their first lines.
void scripts_start();

// The delete lines of a new jpeg the user declined.
void scripts_declined(const JpegEntry& jpeg);

// The move lines of a changed page; page is its name through ".html".
void scripts_page(std::string_view page);

// A saved jpeg in the final pass: its move lines when jpgchg > 0, else its
// delete lines.
void scripts_saved(const JpegEntry& jpeg);

// The six last lines of each script.
void scripts_end();

}  // namespace picswap
