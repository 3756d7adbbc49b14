// SPDX-License-Identifier: MIT
// Every listed page is read whole into the first page buffer; each matched
// jpeg's pair is applied to it in memory through trnit, the text passing
// between the two buffers, and only a page that changed is written.
#include "programs/picswap/pages.h"

#include <string>
#include <string_view>

#include "engine/io.h"
#include "programs/picswap/control.h"
#include "programs/picswap/encint.h"
#include "programs/picswap/names.h"
#include "programs/picswap/scripts.h"
#include "programs/picswap/trnit.h"

namespace picswap {
namespace {

constexpr std::string_view kPageEnding = ".html";

struct PageStore {
  uint8_t bufstr[kPageCapacity];
  uint8_t bufst2[kPageCapacity];
};

PageStore store;

// A page-list line names the page through its first ".html"; a line
// without one, or with one at its start, names none (empty result).
std::string_view page_name(std::string_view field) {
  const size_t at = field.find(kPageEnding);
  if (at == std::string_view::npos || at == 0) return {};
  return field.substr(0, at + kPageEnding.size());
}

// `\J SRC="` + the jpeg's prefix + the gif number + the ending and `"`.
std::string src_line(const JpegEntry& jpeg, std::string_view ending) {
  EncintField digits;
  int32_t length = 0;
  encint(jpeg.jpgsta, length, digits);
  return "\\J SRC=\"" + std::string(jpeg.prefix()) + std::string(digits.data(), length) +
         std::string(ending) + "\"";
}

// Applies every matched jpeg's pair to the page and returns the
// replacements made.
int32_t swap_images(JpegTable& table, int32_t& lenstr, int32_t& lenst2, int32_t& curbuf) {
  int32_t changes = 0;
  for (int32_t i = 1; i <= table.count; ++i) {
    JpegEntry& jpeg = table.entry[i];
    if (jpeg.jpgsta <= 0) continue;
    int32_t pfound = 0;
    int32_t pchang = 0;
    trnit(src_line(jpeg, ".gif"), src_line(jpeg, ".jpg"), kPageCapacity, lenstr, store.bufstr,
          lenst2, store.bufst2, curbuf, pfound, pchang);
    jpeg.jpgchg += pchang;
    changes += pchang;
  }
  return changes;
}

}  // namespace

void rewrite_pages(Run& run) {
  char field[kNameField];
  while (read_control_line(kNameField, field)) {
    const std::string_view line(field, kNameField);
    if (blank_field(line)) return;
    const std::string_view page = page_name(line);
    if (page.empty()) continue;
    check_safe_name(page);

    int32_t lenstr = 0;
    int32_t lenst2 = 0;
    engine::readfu(page, kFileChannel, kPageCapacity, lenstr, store.bufstr);
    int32_t curbuf = 0;
    if (swap_images(run.table, lenstr, lenst2, curbuf) == 0) continue;

    // The page's "html" becomes "newh".
    const std::string newh = std::string(page.substr(0, page.size() - 4)) + "newh";
    const bool first = curbuf == 0;
    engine::writfu(newh, static_cast<int32_t>(newh.size()), kFileChannel, kPageCapacity,
                   first ? lenstr : lenst2, first ? store.bufstr : store.bufst2);
    scripts_page(page);
  }
}

}  // namespace picswap
