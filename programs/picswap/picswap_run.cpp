// SPDX-License-Identifier: MIT
// picswap's run, from the control file's header lines to the scripts'
// last lines: the phases one after the other, each handing the next what
// it decided (picswap.h), and the one emitter of the scripts' lines.
#include <string>

#include "common/first_use.h"
#include "common/folder_lock.h"
#include "console/lib0.h"
#include "engine/fatal.h"
#include "programs/picswap/control.h"
#include "programs/picswap/images.h"
#include "programs/picswap/lists.h"
#include "programs/picswap/names.h"
#include "programs/picswap/pages.h"
#include "programs/picswap/picswap.h"
#include "programs/picswap/scripts.h"

namespace picswap {
namespace {

// What the run says of every accepted jpeg once the pages are done: one
// that no image matched ends the run; one that the pages do not show is
// named, instead of ending as if the run had done something for it.
void check_accepted(const JpegTable& table, int32_t pages) {
  for (int32_t i = 1; i <= table.count; ++i) {
    const JpegEntry& jpeg = table.entry[i];
    if (jpeg.jpglst != kNewList) continue;
    if (jpeg.jpgsta == kNoGifYet) {
      console::fail("*** picswap: created \"" + std::string(jpeg.name()) +
                    "\" with no matching gif?!");
    }
    if (jpeg.jpgsta > 0 && jpeg.jpgchg == 0 && pages > 0) {
      console::out("picswap: no listed page shows " + replaced_image(jpeg) + " (" +
                   std::string(jpeg.name()) + ")");
    }
  }
}

int swap_run(Run& run) {
  // One run at a time in a folder: a second would mix its scripts, pages
  // and descriptions with the first's.
  const suite::FolderLock folder("picswap.ind");
  if (folder.result() == suite::FolderLockResult::kHeldByAnother) {
    console::fail("*** picswap: another picswap is at work in this folder!");
  }
  open_control(run);

  Scripts scripts(run.channels);
  read_jpeg_lists(run);
  // Written as soon as the questions are over, so that scripts that cannot
  // take them stop the run before the image list and the pages are read.
  scripts.declined(run.table);

  read_image_list(run);

  PageChanges pages;
  if (any_matched(run.table)) {
    pages = rewrite_pages(run.channels, run.table, page_store(run),
                          [&run](std::string_view page, std::string_view text) {
                            write_newh(run.channels, page, text);
                          });
    pages.count_into(run.table);
  }

  check_accepted(run.table, pages.named);
  scripts.finish(run.table, pages.changed);
  return 0;
}

}  // namespace

Run::Run() = default;
Run::~Run() = default;

int with_run(int (*mode)(Run& run)) {
  suite::FirstUse<Run> store;
  Run* run = store.get();
  if (run == nullptr) engine::fatal_memory(sizeof(Run));
  return mode(*run);
}

int picswap_run(int /*argc*/, char** /*argv*/) {
  console::libini(kConsoleChannel);
  return with_run(swap_run);
}

}  // namespace picswap
