// SPDX-License-Identifier: MIT
// picswap --preview: reads picswap.ind, the saved descriptions, the image
// list and the pages as a run does, with every new jpeg taken as accepted
// and nothing asked, and writes one file, picswap-preview.html (see
// preview_page.h). It runs the run's phases on a Run of its own, taken as
// a run takes one (with_run), keeps the descriptions and what the pages
// phase hands on in memory, and never makes the scripts' emitter. It writes no script, description
// file or page, and stops, with the run's message, on whatever would stop a run in which every new
// jpeg was accepted, but for a new jpeg that no image matches: the page says that one.
#pragma once

#include <string_view>

#include "console/lib0.h"

namespace picswap {

constexpr std::string_view kPreviewFile = "picswap-preview.html";

// The exit code of a preview whose page was written but shows an image
// that is there and cannot be read; each such file is named on the screen
// with the reason, "picswap: img2.jpg cannot be read: Permission denied".
constexpr int kUnreadableImage = 3;

// Returns 0 once the page is written, kUnreadableImage when it shows an
// image that cannot be read; every error ends it through
// suite::ProgramExit.
int preview_run(console::Dialogue& dialogue);

// picswap's command line: no argument runs picswap_run; "--preview" alone
// runs preview_run; anything else writes the usage line and ends with
// exit code 2.
int picswap_command(console::Dialogue& dialogue, int argc, char** argv);

}  // namespace picswap
