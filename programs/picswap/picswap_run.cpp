// SPDX-License-Identifier: MIT
// picswap's run, from the control file's header lines to the scripts'
// last lines: the phases of the run one after the other.
#include <string>

#include "common/folder_lock.h"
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

}  // namespace

int picswap_run(int /*argc*/, char** /*argv*/) {
  Run& run = run_state;
  console::libini(kConsoleChannel);

  // One run at a time in a folder: a second would mix its scripts, pages
  // and descriptions with the first's.
  const suite::FolderLock folder("picswap.ind");
  if (folder.result() == suite::FolderLockResult::kHeldByAnother) {
    console::fail("*** picswap: another picswap is at work in this folder!");
  }
  open_control(run);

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
