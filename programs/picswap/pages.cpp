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

#include "console/lib0.h"
#include "engine/fatal.h"
#include "engine/io.h"
#include "programs/picswap/control.h"
#include "programs/picswap/encint.h"
#include "programs/picswap/img_sources.h"
#include "programs/picswap/names.h"

namespace picswap {
namespace {

constexpr std::string_view kPageEnding = ".html";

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

// Swaps the images that the IMG tags of the text show and returns the
// replacements made.
int32_t swap_tag_images(PageStore& store, uint8_t* text, int32_t length) {
  const TagImages& tag_images = store.tag_images;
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
    ++store.changes[i];
    ++changes;
  }
  return changes;
}

constexpr std::string_view kHref = "HREF=\"";

// Points every link of the text that a record gives (its anchor's text
// through the HREF value, byte for byte) to the jpeg and returns the
// replacements made. The same name in another link or in running text
// stays. One pass over the text for `HREF="`, each value looked up by
// name: O(n log k) for a text of n bytes and k links.
int32_t swap_links(const JpegTable& table, PageStore& store, uint8_t* text, int32_t length) {
  const TagImages& link_images = store.link_images;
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
      const std::string_view link = table.entry[it->entry].jpglnk.view();
      if (close + 1 < link.size() || page.substr(close + 1 - link.size(), link.size()) != link)
        continue;
      std::memcpy(text + close - 4, ".jpg", 4);
      ++store.changes[it->entry];
      ++changes;
      break;
    }
  }
  return changes;
}

// Applies every matched jpeg's change to the page, counts each entry's
// replacements in store.changes and returns them all.
int32_t swap_images(const JpegTable& table, PageStore& store, engine::TextBuffers& text) {
  std::fill(store.changes.begin(), store.changes.begin() + table.count + 1, 0);
  // The page was read, and the last one's tags changed, outside the engine.
  store.trnit.run.text_written();
  int32_t changes = 0;
  for (int32_t i = 1; i <= table.count; ++i) {
    const JpegEntry& jpeg = table.entry[i];
    if (jpeg.jpgsta <= 0 || jpeg.jpgsrc != SrcForm::kOwnLine) continue;
    int32_t pfound = 0;
    int32_t pchang = 0;
    trnit(store.trnit, src_line(jpeg, image_ending(jpeg.jpgtyp)), src_line(jpeg, ".jpg"), text,
          pfound, pchang);
    store.changes[i] += pchang;
    changes += pchang;
  }
  changes += swap_tag_images(store, text.current(), text.current_len());
  return changes + swap_links(table, store, text.current(), text.current_len());
}

bool attribute_form(const JpegEntry& jpeg) { return jpeg.jpgsrc == SrcForm::kAttribute; }

bool has_link(const JpegEntry& jpeg) { return jpeg.jpglnk.length > 0; }

}  // namespace

void TagImages::fill(const JpegTable& table, bool (*takes)(const JpegEntry& jpeg)) {
  count = 0;
  for (int32_t i = 1; i <= table.count; ++i) {
    const JpegEntry& jpeg = table.entry[i];
    if (jpeg.jpgsta > 0 && takes(jpeg)) image[count++] = {replaced_image(jpeg), i};
  }
  std::stable_sort(image.begin(), image.begin() + count,
                   [](const TagImage& a, const TagImage& b) { return a.name < b.name; });
}

const TagImage* TagImages::lower_bound(std::string_view name) const {
  return std::lower_bound(image.data(), end(), name,
                          [](const TagImage& a, std::string_view n) { return a.name < n; });
}

int32_t TagImages::find(std::string_view name) const {
  const TagImage* it = lower_bound(name);
  return it != end() && it->name == name ? it->entry : 0;
}

PageStore& page_store(Run& run) {
  PageStore* store = run.pages.get(run.channels);
  if (store == nullptr) engine::fatal_memory(sizeof(PageStore));
  return *store;
}

void PageChanges::count_into(JpegTable& table) const {
  for (const Hit& hit : hits) table.entry[hit.entry].jpgchg += hit.changes;
}

void write_newh(suite::Channels& channels, std::string_view page, std::string_view text) {
  const std::string newh = newh_name(page);
  engine::writfu(channels, newh, static_cast<int32_t>(newh.size()), kFileChannel, kPageCapacity,
                 static_cast<int32_t>(text.size()), reinterpret_cast<const uint8_t*>(text.data()));
}

PageChanges rewrite_pages(console::Dialogue& dialogue, suite::Channels& channels,
                          const JpegTable& table, PageStore& store, const ChangedPage& changed) {
  store.tag_images.fill(table, attribute_form);
  store.link_images.fill(table, has_link);
  // The engine's run state and trnit's stores serve all pages together:
  // the phase is one run of the engine.
  store.trnit.new_run();
  PageChanges done;
  char field[kLongLine];
  while (read_control_line(dialogue, channels, kLongLine, field)) {
    const std::string_view line(field, kLongLine);
    if (blank_field(line)) break;
    const std::string_view page = page_name(line);
    if (page.empty()) {
      const std::string_view shown = line.substr(0, line.find_last_not_of(' ') + 1);
      dialogue.out("picswap: no page named in picswap.ind: \"" + std::string(shown) + "\"");
      continue;
    }
    check_safe_name(dialogue, page);
    ++done.named;

    engine::TextBuffers text{kPageCapacity, 0, store.bufstr, 0, store.bufst2, 0};
    engine::readfu(channels, page, kFileChannel, kPageCapacity, text.lenstr, text.bufstr);
    if (swap_images(table, store, text) == 0) continue;

    const auto index = static_cast<int32_t>(done.changed.size());
    done.changed.emplace_back(page);
    for (int32_t i = 1; i <= table.count; ++i) {
      if (store.changes[i] > 0) done.hits.push_back({index, i, store.changes[i]});
    }
    changed(page, {reinterpret_cast<const char*>(text.current()),
                   static_cast<size_t>(text.current_len())});
  }
  return done;
}

}  // namespace picswap
