// SPDX-License-Identifier: MIT
// Rewriting the pages of the page list, the run's third phase, so that they
// show the matched jpegs. It reads the jpeg table that the image list
// matched and changes nothing in it: it hands on PageChanges, the pages
// that changed and the jpegs that changed each, and hands the text of
// every changed page to where the caller says (its .newh file in a run,
// nowhere in a preview). Its buffers, trnit's stores and its lookup tables
// are the Run's PageStore, taken when the first page is read.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "programs/picswap/picswap.h"
#include "programs/picswap/trnit.h"

namespace picswap {

// An image that matched jpegs replace, with the table entry that takes it.
struct TagImage {
  std::string name;  // at most 15 characters
  int32_t entry;
};

// Images that matched jpegs replace, sorted by name. Of two jpegs that
// replace the same image the one earlier in the table comes first and
// takes it, as its pair would.
struct TagImages {
  std::array<TagImage, kMaxJpegs> image;
  int32_t count = 0;

  // The matched entries that `takes` chooses.
  void fill(const JpegTable& table, bool (*takes)(const JpegEntry& jpeg));

  // The first image of that name, or end().
  const TagImage* lower_bound(std::string_view name) const;
  const TagImage* end() const { return image.data() + count; }

  // The table entry that replaces the image of that name, or 0.
  int32_t find(std::string_view name) const;
};

struct PageStore {
  // trnit's run state is built over the run's channels.
  explicit PageStore(suite::Channels& channels) : trnit(channels) {}

  uint8_t bufstr[kPageCapacity];
  uint8_t bufst2[kPageCapacity];
  TrnitStore trnit;
  // Set up from the table when the phase starts: the images of records
  // with SRC among the IMG tag's attributes, and those that the pages link
  // to (a thumbnail's link to its full image, an external image's link).
  TagImages tag_images;
  TagImages link_images;
  // The replacements each entry made in the page in hand.
  std::array<int32_t, kMaxJpegs + 1> changes;
};

// The run's PageStore, taken now on its first use; too little memory for
// it ends the run with the engine's message.
PageStore& page_store(Run& run);

// What the pages phase hands on.
struct PageChanges {
  // Table entry `entry` made `changes` replacements in changed[page].
  struct Hit {
    int32_t page;
    int32_t entry;
    int32_t changes;
  };

  int32_t named = 0;                 // the pages the list named
  std::vector<std::string> changed;  // the pages that changed, in list order
  std::vector<Hit> hits;             // by page, then in table order

  // Adds every entry's replacements to its jpgchg.
  void count_into(JpegTable& table) const;
};

// Takes the text of a page that changed, page being its name through
// ".html".
using ChangedPage = std::function<void(std::string_view page, std::string_view text)>;

// What a run does with a changed page: writes the text, through the
// run's channels, to the page's .newh file, replacing an old one.
void write_newh(suite::Channels& channels, std::string_view page, std::string_view text);

// Reads the page list from picswap.ind (right after the saved list, on
// its channel of channels) and rewrites the pages in memory, read through
// channels too, handing each changed one to `changed`.
PageChanges rewrite_pages(suite::Channels& channels, const JpegTable& table, PageStore& store,
                          const ChangedPage& changed);

}  // namespace picswap
