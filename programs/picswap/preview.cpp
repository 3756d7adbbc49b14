// SPDX-License-Identifier: MIT
#include "programs/picswap/preview.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_exit.h"
#include "console/lib0.h"
#include "engine/io.h"
#include "programs/picswap/control.h"
#include "programs/picswap/images.h"
#include "programs/picswap/lists.h"
#include "programs/picswap/names.h"
#include "programs/picswap/pages.h"
#include "programs/picswap/picswap.h"
#include "programs/picswap/preview_page.h"

namespace picswap {
namespace {

// Runs picswap's phases without questions and turns what they find into one HTML page. The control
// file and jpeg lists are read first, then the image list, then the listed pages; the last two
// hand back descriptions and page names through callbacks, filed under the table's entry numbers.
// An entry with a matched image gets a full row, the others only their jpeg's file. The page text
// is built whole in memory and written last, so a phase that ends the run early writes no page.
constexpr std::string_view kUsage = "Usage: picswap [--preview]";

// The value of the description's ALT attribute, as the record writes it
// (the IMG tag's, since the reductions leave no other tag's), or none.
std::optional<std::string> alt_of(std::string_view description) {
  // The leading blank keeps a longer name that ends in ALT from matching, and the 6 added below is
  // the length of the searched text. ALT="" yields an empty string, which is not the same as none.
  const size_t alt = description.find(" ALT=\"");
  if (alt == std::string_view::npos) return std::nullopt;
  const size_t from = alt + 6;
  const size_t close = description.find('"', from);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(description.substr(from, close - from));
}

std::string_view saved_description(const JpegTable& t, int32_t i) {
  // With jpgend at 0, 40 and 95, entry 2 is the 55 bytes from offset 40. The view points into the
  // table, so it must not outlive the Run.
  return {reinterpret_cast<const char*>(t.jpbstr.data()) + t.jpgend[i - 1],
          static_cast<size_t>(t.jpgend[i] - t.jpgend[i - 1])};
}

// A table entry's row: its image and its files. A jpeg that matched an
// image comes back, from savjpegs, under the image's number.
PreviewRow row_of(const JpegEntry& jpeg, std::string_view description,
                  const std::vector<std::string>& pages) {
  PreviewRow row;
  row.jpeg = std::string(jpeg.name());
  const bool saved = jpeg.jpglst == kSavedList;
  row.jpeg_file = look_at_image(saved ? "savjpegs/" + row.jpeg : row.jpeg);
  row.matched = jpeg.jpgsta > 0;
  // The steps below need a positive jpgsta, because jpgsrc and jpgtyp are set only together with
  // one.
  if (!row.matched) return row;
  row.image = replaced_image(jpeg);
  row.comes_back_as = row.image.substr(0, row.image.size() - 4) + ".jpg";
  row.image_file = look_at_image(row.image);
  row.alt = alt_of(description);
  row.pages = pages;
  return row;
}

// Names on the screen, once each in the page's order, the files of the
// rows that are there and cannot be read; true when there is one.
bool tell_unreadable(const Preview& preview) {
  std::vector<std::string> told;
  for (const auto* rows : {&preview.new_jpegs, &preview.saved_jpegs}) {
    for (const PreviewRow& row : *rows) {
      for (const ImageFile* file : {&row.image_file, &row.jpeg_file}) {
        if (file->unreadable.empty() ||
            std::find(told.begin(), told.end(), file->name) != told.end()) {
          continue;
        }
        told.push_back(file->name);
        console::out2("picswap: " + file->name + " cannot be read: " + file->unreadable);
      }
    }
  }
  return !told.empty();
}

// The preview's phases: those of a run with every new jpeg accepted,
// whose descriptions and changed pages stay in memory.
int preview_phases(Run& run) {
  open_control(run);
  read_jpeg_lists(run, 'a');
  const JpegTable& t = run.table;

  std::vector<std::string> descriptions(static_cast<size_t>(t.count) + 1);
  read_image_list(
      run, [&descriptions](int32_t entry, const JpegEntry& /*jpeg*/, std::string_view description) {
        descriptions[static_cast<size_t>(entry)] = description;
      });

  // The pages that show each entry's image, each named once, in list order.
  std::vector<std::vector<std::string>> pages(static_cast<size_t>(t.count) + 1);
  if (any_matched(t)) {
    const PageChanges changes = rewrite_pages(run.channels, t, page_store(run),
                                              [](std::string_view /*page*/, std::string_view) {});
    for (const PageChanges::Hit& hit : changes.hits) {
      std::vector<std::string>& shown = pages[static_cast<size_t>(hit.entry)];
      const std::string& page = changes.changed[static_cast<size_t>(hit.page)];
      if (std::find(shown.begin(), shown.end(), page) == shown.end()) shown.push_back(page);
    }
  }

  Preview preview;
  int32_t question = 0;
  for (int32_t i = 1; i <= t.count; ++i) {
    const JpegEntry& jpeg = t.entry[i];
    const auto k = static_cast<size_t>(i);
    if (jpeg.jpglst == kNewList) {
      preview.new_jpegs.push_back(row_of(jpeg, descriptions[k], pages[k]));
      preview.new_jpegs.back().question = ++question;
    } else {
      preview.saved_jpegs.push_back(row_of(jpeg, saved_description(t, i), pages[k]));
    }
  }

  const std::string page = preview_html(preview);
  if (page.size() > static_cast<size_t>(INT32_MAX)) {
    console::fail("*** picswap: preview page too large!");
  }
  engine::writfu(run.channels, kPreviewFile, static_cast<int32_t>(kPreviewFile.size()),
                 kFileChannel, static_cast<int32_t>(page.size()), static_cast<int32_t>(page.size()),
                 reinterpret_cast<const uint8_t*>(page.data()));
  return tell_unreadable(preview) ? kUnreadableImage : 0;
}

}  // namespace

int preview_run() { return with_run(preview_phases); }

int picswap_command(int argc, char** argv) {
  if (argc <= 1) return picswap_run(argc, argv);
  console::libini(kConsoleChannel);
  if (argc == 2 && std::string_view(argv[1]) == "--preview") return preview_run();
  console::out2(kUsage);
  suite::program_exit(2);
}

}  // namespace picswap
