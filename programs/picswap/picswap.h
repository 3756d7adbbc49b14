// SPDX-License-Identifier: MIT
// picswap's run: the jpeg table built from picswap.ind, the values that
// every phase of the run shares and the run's file channels, which every
// phase that reads or writes a file is handed with it. A run, and a
// preview as well, takes one Run from the heap when it starts (with_run)
// and hands it down to its phases, each of which hands the next what it
// decided:
//
//   read the lists and decide (lists.h, dialogue.h): the table's entries,
//     each new jpeg accepted (jpgsta 0) or declined (jpgsta -1), and the
//     saved descriptions;
//   match the image list (images.h): jpgsta of every matched jpeg becomes
//     its image's number, with the record's form, image type and link;
//   rewrite the pages (pages.h): reads the table and changes nothing in
//     it; hands on PageChanges, the pages that changed and the jpegs that
//     changed them, whose counts the run then enters as jpgchg;
//   the scripts (scripts.h): one emitter writes every script line from
//     those decisions.
//
// Nothing in a Run grows but the names its channels record; its large
// stores are taken when first used. Every channel still open is closed
// when the Run goes, on every way out.
//
// Table entries are numbered from 1, as the description ends are: entry i's
// saved description is jpbstr[jpgend[i - 1] .. jpgend[i] - 1].
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/channels.h"
#include "common/first_use.h"

namespace picswap {

constexpr int32_t kMaxJpegs = 1000;        // table entries
constexpr int32_t kNameField = 15;         // a list line is read as 15 columns
constexpr int32_t kLongLine = 255;         // a page-list line, and line 1, are read as 255
constexpr int32_t kDescCapacity = 300000;  // jpbstr
constexpr int32_t kRecordCapacity = 4096;  // one image-list record
constexpr int32_t kPageCapacity = 500000;  // each of the two page buffers
constexpr int32_t kPairCapacity = 10000;   // trnit's pair and memory stores
constexpr int32_t kLinkCapacity = 256;     // a link's text, as a page holds it

// Lists an entry came from (jpglst).
constexpr int32_t kNewList = 1;
constexpr int32_t kSavedList = 2;

// jpgsta below 1.
constexpr int32_t kDeclined = -1;
constexpr int32_t kNoGifYet = 0;

// File channels of the run.
constexpr int32_t kControlChannel = 1;  // picswap.ind, open for the whole run
constexpr int32_t kFileChannel = 2;     // image list, saved descriptions, pages
constexpr int32_t kDescChannel = 3;     // description files written
constexpr int32_t kBatchChannel = 8;    // picswap2.bat
constexpr int32_t kCshChannel = 9;      // picswap2
constexpr int32_t kConsoleChannel = 10;

using NameField = std::array<char, kNameField>;

// How the image-list record that a jpeg matched names its image, and so
// how the pages show it: SRC on a line of its own (` SRC="..."` right after
// a line feed), SRC among the IMG tag's attributes, after other
// attributes or blanks on its line, or no SRC at all: the pages only link
// to the image (` HREF="..."`, the converter's external images).
enum class SrcForm : uint8_t { kOwnLine, kAttribute, kLinked };

// The text of a link to an image as the pages hold it: an anchor from its
// "<A" through its HREF value's closing quote, as in
// `<A ID="figure15"` / ` HREF="img4.gif"`. Empty when the matched record
// links to no image.
struct LinkText {
  std::array<char, kLinkCapacity> text;
  int32_t length;

  std::string_view view() const { return {text.data(), static_cast<size_t>(length)}; }
};

// The first line of picswap.ind: "*" (no prefix), "_", or a document's
// name as the converter's option -auto_prefix puts it before its files.
// The image list is the prefix followed by "images.pl".
struct ListPrefix {
  std::array<char, kLongLine> text;
  int32_t length;

  // '*' for none, '_' for "_".
  ListPrefix(char mark = '*') : text{}, length(mark == '*' ? 0 : 1) { text[0] = mark; }
  std::string_view view() const { return {text.data(), static_cast<size_t>(length)}; }
  std::string list_name() const { return std::string(view()) + "images.pl"; }
};

// The converter's image that a jpeg replaces; every ending is four
// characters long, as ".jpg" is, so a page keeps its length.
enum class ImageType : uint8_t { kGif, kPng, kSvg };

// ".gif", ".png" or ".svg".
std::string_view image_ending(ImageType type);

struct JpegEntry {
  NameField jpgnam;  // the list line's field as read
  int32_t jpglen;    // name length, 6..14
  int32_t jpgpre;    // prefix length, 1 or more
  int32_t jpgnum;    // the number
  int32_t jpglst;    // kNewList or kSavedList
  int32_t jpgsta;    // kDeclined, kNoGifYet, or the number of the gif it replaces
  int32_t jpgchg;    // replacements made in all pages together
  // Set together with a positive jpgsta: the form of the matched record
  // and the type of the image it names.
  SrcForm jpgsrc;
  ImageType jpgtyp;
  // The link to the image that the pages' anchors hold, when the record
  // has one: a thumbnail's link to its full image, or an external image's.
  LinkText jpglnk;

  std::string_view name() const { return {jpgnam.data(), static_cast<size_t>(jpglen)}; }
  std::string_view prefix() const { return {jpgnam.data(), static_cast<size_t>(jpgpre)}; }
};

struct JpegTable {
  int32_t count;                               // entries 1..count are filled
  std::array<JpegEntry, kMaxJpegs + 1> entry;  // entry[0] unused
  std::array<int32_t, kMaxJpegs + 1> jpgend;   // jpgend[0] == 0
  std::array<uint8_t, kDescCapacity> jpbstr;   // saved descriptions back to back
};

// The pages phase's stores (pages.h): the two page buffers, trnit's
// stores and the tables it looks images up in.
struct PageStore;

struct Run {
  ListPrefix imgpfx;  // '*': images.pl, '_': _images.pl, or a document's name
  char dirdel;        // '/' or '\\', for the paths of saved description files
  char askmod;        // '?' ask, 'a' accept the rest, 'q' decline the rest
  JpegTable table;
  // picswap.ind, the lists, pages, descriptions and scripts; before the
  // stores below, which are built over it.
  suite::Channels channels;
  // Taken when the first page is read (page_store in pages.h), so that a
  // run that reads no page never takes it.
  suite::FirstUse<PageStore> pages;

  // Both where PageStore is known.
  Run();
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
};

// Takes the one Run of a run or a preview from the heap, hands it to
// `mode` and gives it back when the mode ends, by its return or by an
// error; too little memory for it ends the run with the engine's message.
int with_run(int (*mode)(Run& run));

// The whole run in the current folder; the arguments are not looked at.
// Returns 0; every error ends it through suite::ProgramExit.
int picswap_run(int argc, char** argv);

}  // namespace picswap
