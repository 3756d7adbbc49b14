// SPDX-License-Identifier: MIT
#include "programs/picswap/scripts.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "common/program_exit.h"
#include "common/standard_descriptors.h"
#include "console/lib0.h"
#include "programs/picswap/names.h"

namespace picswap {
namespace {

constexpr std::string_view kWriteFailed = "*** picswap: Unable to write to file?! Check disk!";

// One line and its line end, pushed out at once so that a full disk is
// noticed at the line that did not fit.
void put_line(const suite::Channels& channels, int32_t channel, std::string_view line,
              std::string_view end) {
  suite::FileSizeLimitAsWriteError limit;
  std::FILE* file = channels.file(channel);
  const bool ok =
      file != nullptr && std::fwrite(line.data(), 1, line.size(), file) == line.size() &&
      std::fwrite(end.data(), 1, end.size(), file) == end.size() && std::fflush(file) == 0;
  if (!ok) console::fail(kWriteFailed);
}

// One event: its batch lines, then its csh lines.
void event(const suite::Channels& channels, std::initializer_list<std::string> batch,
           std::initializer_list<std::string> csh) {
  for (const std::string& line : batch) put_line(channels, kBatchChannel, line, kBatchLineEnd);
  for (const std::string& line : csh) put_line(channels, kCshChannel, line, "\n");
}

// The prefix followed by the number of the gif the jpeg replaces.
std::string new_stem(const JpegEntry& jpeg) {
  return std::string(jpeg.prefix()) + std::to_string(jpeg.jpgsta);
}

}  // namespace

Scripts::Scripts(suite::Channels& channels) : channels_(channels) {
  console::opennw_pending(channels, kBatchChannel, "picswap2.bat", batch_);
  console::opennw_pending(channels, kCshChannel, "picswap2", csh_);
  event(channels, {"@echo off"}, {"#!/bin/csh -f"});
}

void scripts_declined(suite::Channels& channels, const JpegEntry& jpeg) {
  const std::string name(jpeg.name());
  event(channels, {"del " + name, "if exist " + name + " goto perr"},
        {"rm " + name, "if (-f " + name + ") goto perr"});
}

void scripts_page(suite::Channels& channels, std::string_view page) {
  const std::string p(page);
  const std::string newh = newh_name(p);
  event(channels, {"move /y " + newh + " " + p, "if exist " + newh + " goto perr"},
        {"mv " + newh + " " + p, "if (-f " + newh + ") goto perr"});
}

void scripts_saved(suite::Channels& channels, const JpegEntry& jpeg) {
  const std::string name(jpeg.name());
  const std::string desc = description_name(name);
  if (jpeg.jpgchg > 0) {
    // The number it comes back as may make a name that Windows keeps for
    // a device (com12.jpg as com3.jpg): refused as the name itself would be.
    const std::string to = new_stem(jpeg) + ".jpg";
    check_safe_name(to);
    const std::string to_desc = new_stem(jpeg) + ".jpd";
    event(channels,
          {"move savjpegs\\" + name + " .\\" + to, "if not exist " + to + " goto perr",
           "move savjpegs\\" + desc + " .\\" + to_desc, "if not exist " + to_desc + " goto perr"},
          {"mv savjpegs/" + name + " ./" + to, "if !(-f " + to + ") goto perr",
           "mv savjpegs/" + desc + " ./" + to_desc, "if !(-f " + to_desc + ") goto perr"});
  } else {
    event(channels,
          {"del savjpegs\\" + name, "if exist savjpegs\\" + name + " goto perr",
           "del savjpegs\\" + desc, "if exist savjpegs\\" + desc + " goto perr"},
          {"rm savjpegs/" + name, "if (-f savjpegs/" + name + ") goto perr", "rm savjpegs/" + desc,
           "if (-f savjpegs/" + desc + ") goto perr"});
  }
}

void Scripts::declined(const JpegTable& table) {
  for (int32_t i = 1; i <= table.count; ++i) {
    const JpegEntry& jpeg = table.entry[i];
    if (jpeg.jpglst == kNewList && jpeg.jpgsta == kDeclined) scripts_declined(channels_, jpeg);
  }
}

void Scripts::finish(const JpegTable& table, const std::vector<std::string>& changed_pages) {
  for (const std::string& page : changed_pages) scripts_page(channels_, page);
  for (int32_t i = 1; i <= table.count; ++i) {
    if (table.entry[i].jpglst == kSavedList) scripts_saved(channels_, table.entry[i]);
  }
  end();
}

void Scripts::end() {
  // "savjpegs\*" names the folder's entries, which a folder always has
  // ("." and ".."): the test holds as long as the folder survives. (It
  // was "savjpegs\null", a name no folder holds: the error exit could
  // never fire.)
  event(channels_,
        {"call C:\\kvxsup\\var\\deldir.bat savjpegs", "if exist savjpegs\\* goto perr", "goto end",
         ":perr",
         "echo *** picswap2: an unexplained error occurred.  Check disk and file attributes.",
         ":end"},
        {"rm -r savjpegs", "if (-d savjpegs) goto perr", "goto end", "perr:",
         "echo '*** picswap2: an unexplained error occurred.  Check disk and file attributes.'",
         "end:"});
  // The scripts are complete only once they are safely on the disk, and
  // the run only once everything it said has reached standard output:
  // then both are put in place, or neither.
  if (!batch_.complete() || !csh_.complete()) console::fail(kWriteFailed);
  if (!suite::standard_output_written()) suite::program_exit(1);
  suite::PendingFile* const both[] = {&batch_, &csh_};
  if (!suite::put_in_place_together(both)) console::fail(kWriteFailed);
}

}  // namespace picswap
