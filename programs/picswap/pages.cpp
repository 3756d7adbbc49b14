// SPDX-License-Identifier: MIT
// Every listed page is read whole into the first page buffer and changed in
// memory; only a page that changed is written. A jpeg matched through a
// record with SRC on a line of its own has its pair applied through trnit,
// the text passing between the two buffers: the pair replaces the image
// name after a line feed and ` SRC="`. The jpegs matched through records
// with SRC among the IMG tag's attributes are swapped in one walk over the
// current text that finds the SRC values of its IMG tags (img_sources.h)
// and looks each up among their image names; a name found gets ".jpg" in
// place of its ending, which is as long. A jpeg whose record gives a link
// to its image (a thumbnail's link to the full image, an external image)
// has that link's HREF swapped the same way, wherever the page holds the
// link's text as the record writes it.
#include "programs/picswap/pages.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "common/first_use.h"
#include "common/shown_text.h"
#include "console/lib0.h"
#include "engine/fatal.h"
#include "engine/io.h"
#include "programs/picswap/control.h"
#include "programs/picswap/encint.h"
#include "programs/picswap/img_sources.h"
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

// A page-list line (up to 255 columns) names the page through its first
// ".html"; a line without one, or with one at its start, names none (empty
// result).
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

// Images that matched jpegs replace, sorted by name: those of records with
// SRC among the IMG tag's attributes, and those that the pages link to. Of
// two jpegs that replace the same image the one earlier in the table comes
// first and takes it, as its pair would.
struct TagImage {
  std::string name;  // at most 15 characters
  int32_t entry;
};

struct TagImages {
  std::array<TagImage, kMaxJpegs> image;
  int32_t count = 0;

  // The matched entries that `takes` chooses.
  template <class Takes>
  void fill(const JpegTable& table, Takes takes) {
    count = 0;
    for (int32_t i = 1; i <= table.count; ++i) {
      const JpegEntry& jpeg = table.entry[i];
      if (jpeg.jpgsta > 0 && takes(jpeg)) image[count++] = {replaced_image(jpeg), i};
    }
    std::stable_sort(image.begin(), image.begin() + count,
                     [](const TagImage& a, const TagImage& b) { return a.name < b.name; });
  }

  // The first image of that name, or end().
  const TagImage* lower_bound(std::string_view name) const {
    return std::lower_bound(image.data(), end(), name,
                            [](const TagImage& a, std::string_view n) { return a.name < n; });
  }
  const TagImage* end() const { return image.data() + count; }

  // The table entry that replaces the image of that name, or 0.
  int32_t find(std::string_view name) const {
    const TagImage* it = lower_bound(name);
    return it != end() && it->name == name ? it->entry : 0;
  }
};

TagImages tag_images;

// Swaps the images that the IMG tags of the text show and returns the
// replacements made.
int32_t swap_tag_images(JpegTable& table, uint8_t* text, int32_t length) {
  if (tag_images.count == 0) return 0;
  const std::string_view page(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
  ImgSources sources(page);
  int32_t changes = 0;
  size_t at = 0;
  size_t size = 0;
  while (sources.next(at, size)) {
    const int32_t i = tag_images.find(page.substr(at, size));
    if (i == 0) continue;
    std::memcpy(text + at + size - 4, ".jpg", 4);
    ++table.entry[i].jpgchg;
    ++changes;
  }
  return changes;
}

// The images whose links the pages hold, as the records give them: a
// thumbnail's link to its full image, an external image's link.
TagImages link_images;

constexpr std::string_view kHref = "HREF=\"";

// Points every link of the text that a record gives (its anchor's text
// through the HREF value, byte for byte) to the jpeg and returns the
// replacements made. The same name in another link or in running text
// stays. One pass over the text for `HREF="`, each value looked up by
// name: O(n log k) for a text of n bytes and k links.
int32_t swap_links(JpegTable& table, uint8_t* text, int32_t length) {
  if (link_images.count == 0) return 0;
  const std::string_view page(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
  int32_t changes = 0;
  for (size_t at = page.find(kHref); at != std::string_view::npos; at = page.find(kHref, at + 1)) {
    const size_t value = at + kHref.size();
    const size_t close = page.find('"', value);
    if (close == std::string_view::npos) break;
    const std::string_view name = page.substr(value, close - value);
    for (const TagImage* it = link_images.lower_bound(name);
         it != link_images.end() && it->name == name; ++it) {
      JpegEntry& jpeg = table.entry[it->entry];
      const std::string_view link = jpeg.jpglnk.view();
      if (close + 1 < link.size() || page.substr(close + 1 - link.size(), link.size()) != link)
        continue;
      std::memcpy(text + close - 4, ".jpg", 4);
      ++jpeg.jpgchg;
      ++changes;
      break;
    }
  }
  return changes;
}

// Applies every matched jpeg's change to the page and returns the
// replacements made.
int32_t swap_images(TrnitStore& trnit_store, JpegTable& table, engine::TextBuffers& text) {
  int32_t changes = 0;
  for (int32_t i = 1; i <= table.count; ++i) {
    JpegEntry& jpeg = table.entry[i];
    if (jpeg.jpgsta <= 0 || jpeg.jpgsrc != SrcForm::kOwnLine) continue;
    int32_t pfound = 0;
    int32_t pchang = 0;
    trnit(trnit_store, src_line(jpeg, image_ending(jpeg.jpgtyp)), src_line(jpeg, ".jpg"), text,
          pfound, pchang);
    jpeg.jpgchg += pchang;
    changes += pchang;
  }
  changes += swap_tag_images(table, text.current(), text.current_len());
  return changes + swap_links(table, text.current(), text.current_len());
}

}  // namespace

int32_t rewrite_pages(Run& run, const PageSeen& seen) {
  tag_images.fill(run.table, [](const JpegEntry& j) { return j.jpgsrc == SrcForm::kAttribute; });
  link_images.fill(run.table, [](const JpegEntry& j) { return j.jpglnk.length > 0; });
  // The engine's run state and trnit's stores serve all pages together.
  suite::FirstUse<TrnitStore> trnit_stores;
  TrnitStore* trnit_store = trnit_stores.get();
  if (trnit_store == nullptr) engine::fatal_memory(sizeof(TrnitStore));
  int32_t pages = 0;
  char field[kLongLine];
  while (read_control_line(kLongLine, field)) {
    const std::string_view line(field, kLongLine);
    if (blank_field(line)) break;
    const std::string_view page = page_name(line);
    if (page.empty()) {
      const std::string_view shown = line.substr(0, line.find_last_not_of(' ') + 1);
      console::out("picswap: no page named in picswap.ind: \"" + suite::shown_text(shown) + "\"");
      continue;
    }
    check_safe_name(page);
    ++pages;

    engine::TextBuffers text{kPageCapacity, 0, store.bufstr, 0, store.bufst2, 0};
    engine::readfu(page, kFileChannel, kPageCapacity, text.lenstr, text.bufstr);
    if (seen) {
      std::array<int32_t, kMaxJpegs + 1> before;
      for (int32_t i = 1; i <= run.table.count; ++i) before[i] = run.table.entry[i].jpgchg;
      swap_images(*trnit_store, run.table, text);
      for (int32_t i = 1; i <= run.table.count; ++i) {
        const int32_t changes = run.table.entry[i].jpgchg - before[i];
        if (changes > 0) seen(page, i, changes);
      }
      continue;
    }
    if (swap_images(*trnit_store, run.table, text) == 0) continue;

    const std::string newh = newh_name(page);
    engine::writfu(newh, static_cast<int32_t>(newh.size()), kFileChannel, kPageCapacity,
                   text.current_len(), text.current());
    scripts_page(page);
  }
  return pages;
}

}  // namespace picswap
