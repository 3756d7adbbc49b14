// SPDX-License-Identifier: MIT
// picswap's run, from the control file's header lines to the scripts'
// last lines: the phases of the run one after the other.
#include <cstdio>
#include <string>

#include "common/channels.h"
#include "console/lib0.h"
#include "programs/picswap/control.h"
#include "programs/picswap/images.h"
#include "programs/picswap/lists.h"
#include "programs/picswap/names.h"
#include "programs/picswap/pages.h"
#include "programs/picswap/picswap.h"
#include "programs/picswap/scripts.h"

namespace picswap {
namespace {

Run run_state;  // the run's table: fixed size, set up once

// One header line of picswap.ind, a 1-character field.
char header_line() {
  char field = ' ';
  if (!read_control_line(1, &field)) {
    console::fail("*** picswap: premature end to picswap.ind!");
  }
  return field;
}

}  // namespace

int picswap_run(int /*argc*/, char** /*argv*/) {
  Run& run = run_state;
  console::libini(kConsoleChannel);

  std::FILE* control = std::fopen("picswap.ind", "rb");
  if (control == nullptr || !suite::channel_attach(kControlChannel, control, "picswap.ind")) {
    console::fail("*** picswap: Unable to open input file picswap.ind?!");
  }
  run.imgpfx = header_line();
  if (run.imgpfx != '_' && run.imgpfx != '*') {
    console::fail("*** picswap: invalid prefix in input file picswap.ind!");
  }
  run.dirdel = header_line();
  if (run.dirdel != '/' && run.dirdel != '\\') {
    console::fail("*** picswap: invalid directory delimiter in input file picswap.ind !");
  }

  Scripts scripts;
  read_jpeg_lists(run);
  read_image_list(run);

  const JpegTable& t = run.table;
  bool matched = false;
  for (int32_t i = 1; i <= t.count; ++i) matched = matched || t.entry[i].jpgsta > 0;
  const int32_t pages = matched ? rewrite_pages(run) : 0;

  for (int32_t i = 1; i <= t.count; ++i) {
    const JpegEntry& jpeg = t.entry[i];
    if (jpeg.jpglst == kSavedList) {
      scripts_saved(jpeg);
    } else if (jpeg.jpgsta == kNoGifYet) {
      console::fail("*** picswap: created \"" + std::string(jpeg.name()) +
                    "\" with no matching gif?!");
    } else if (jpeg.jpgsta > 0 && jpeg.jpgchg == 0 && pages > 0) {
      // An accepted jpeg that the pages do not show: the run has nothing
      // to do for it, and says so instead of ending as if it had.
      console::out("picswap: no listed page shows " + replaced_image(jpeg) + " (" +
                   std::string(jpeg.name()) + ")");
    }
  }
  scripts.end();
  return 0;
}
}  // namespace picswap
