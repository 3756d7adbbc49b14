// SPDX-License-Identifier: MIT
// The image list is read byte by byte into one record buffer. Each record
// after the header is checked part by part, reduced in place to its
// description (the record without its key and value markers, its SRC text
// with the image name and, for a thumbnail, its anchor), and its image name
// is matched against the jpeg table.
//
// A record names its image in one of two forms. In the older one a line of
// its own opens with ` SRC="|."$dir".q|`; the line feed before it, that
// text, the name and the closing quote go, and the name is a gif:
//
//   $cached_env_img{$key} = q|<IMG
//    SRC="|."$dir".q|img3.gif"
//    ALT="...">|;
//
// In the current one the same text follows the IMG tag's other attributes
// on their line, or blanks at the start of a line (a thumbnail); the blank
// before SRC, the text, the name and the closing quote go, and the name is
// a gif, a png or an svg:
//
//   $cached_env_img{$key} = q|<IMG
//     STYLE="height: 19.93ex; " SRC="|."$dir".q|img1.gif"
//    ALT="...">|;
//
// In either form the image may be a gif, a png or an svg. A record with no
// SRC links to its image instead (the converter's external images); the
// anchor from its "<A" through the HREF value's closing quote goes:
//
//   $cached_env_img{$key} = q|<A ID="tex2html_wrap_inline69"
//    HREF="img3.gif">[IMAGE gif]</A>;WIDTH="139" HEIGHT="40"|;
//
// A thumbnail's anchor goes through "<IMG" and the character after it,
// with `<A NAME="figure` or `<A ID="figure` in either form. The link that
// a thumbnail's anchor or a linked image's anchor holds is kept with the
// jpeg of the image it links to, as the pages hold it, so that the pages'
// link can be pointed to the jpeg.
//
// What remains holds no image number and no anchor ID, so a jpeg saved
// with its description finds the same figure's record in a later run
// whatever numbers the converter gave it. A record whose image name is a
// number (a thumbnail's scale, which the converter's own image tool writes
// when it made no thumbnail) names no image: it is skipped with a warning.
#include "programs/picswap/images.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "common/channels.h"
#include "console/keys.h"
#include "console/lib0.h"
#include "engine/getchr.h"
#include "engine/io.h"
#include "programs/picswap/names.h"

namespace picswap {
namespace {

constexpr std::string_view kKeyMark = "$key = q";
constexpr std::string_view kValueMark = "$cached_env_img{$key} = q";
constexpr std::string_view kSrcMark = " SRC=\"|.\"$dir\".q|";
constexpr std::string_view kDirMark = "|.\"$dir\".q|";
// A link to an image, with and without the folder's mark.
constexpr std::string_view kHrefMark = " HREF=\"|.\"$dir\".q|";
constexpr std::string_view kHref = " HREF=\"";
constexpr std::string_view kAnchor = "<A NAME=\"figure";
// A thumbnail's anchor in the current form.
constexpr std::string_view kIdAnchor = "<A ID=\"figure";
constexpr std::string_view kImgTag = "<IMG";
constexpr std::string_view kThumbnail = "Timg";
constexpr std::string_view kListEnd = "1;";

constexpr int32_t kShortestRecord = 52;
// The line feed before the value marker stands at this position or later.
constexpr int32_t kFirstValueLineFeed = 12;
constexpr int32_t kShortestGifName = 8;
constexpr int32_t kLongestGifName = 15;

// One record with its used length; reductions shrink it in place.
struct Record {
  uint8_t record[kRecordCapacity];
  int32_t reclen;

  std::string_view text() const {
    return {reinterpret_cast<const char*>(record), static_cast<size_t>(reclen)};
  }
  // Removes n bytes from offset at on.
  void remove(size_t at, size_t n) {
    std::memmove(record + at, record + at + n, static_cast<size_t>(reclen) - at - n);
    reclen -= static_cast<int32_t>(n);
  }
};

// An image name split like a jpeg name: prefix length and number, with
// the record's form and the image's type.
struct GifName {
  char gifnam[kLongestGifName];
  int32_t giflen;
  int32_t gifpre;
  int32_t gifnum;
  SrcForm form;
  ImageType type;
  LinkText link;  // the anchor of the pages that links to this image, if any

  std::string_view name() const { return {gifnam, static_cast<size_t>(giflen)}; }
  std::string_view prefix() const { return {gifnam, static_cast<size_t>(gifpre)}; }
};

// Ends the run with the message head, the first characters of the record
// as it stands (control bytes shown as "?") and "...!": as many of them as
// keep the whole message within the screen's last column.
[[noreturn]] void fail_with_excerpt(console::Dialogue& dialogue, const Record& rec,
                                    std::string_view head) {
  constexpr std::string_view kExcerptEnd = "...!";
  const size_t limit = static_cast<size_t>(console::kLastColumn) - head.size() - kExcerptEnd.size();
  const std::string_view excerpt = rec.text().substr(0, limit);
  dialogue.fail(std::string(head) + std::string(excerpt) + std::string(kExcerptEnd));
}

[[noreturn]] void fail_with_gif_name(console::Dialogue& dialogue, std::string_view head,
                                     const GifName& gif, std::string_view tail) {
  dialogue.fail(std::string(head) + std::string(gif.name()) + std::string(tail));
}

// Equal after the shorter one is padded with blanks.
bool same_prefix(std::string_view a, std::string_view b) {
  const size_t n = std::max(a.size(), b.size());
  for (size_t k = 0; k < n; ++k) {
    const char ca = k < a.size() ? a[k] : ' ';
    const char cb = k < b.size() ? b[k] : ' ';
    if (ca != cb) return false;
  }
  return true;
}

// Checks the record's key and value markers and removes them.
void reduce_markers(console::Dialogue& dialogue, Record& rec) {
  if (rec.reclen < kShortestRecord) {
    fail_with_excerpt(dialogue, rec, "*** picswap: corrupt record in images.pl: ");
  }
  if (!rec.text().starts_with(kKeyMark)) {
    fail_with_excerpt(dialogue, rec, "*** picswap: unrecognized record in images.pl: ");
  }
  const std::string value_line = '\n' + std::string(kValueMark);
  const size_t value = rec.text().find(value_line, kFirstValueLineFeed - 1);
  if (value == std::string_view::npos) {
    fail_with_excerpt(dialogue, rec, "*** picswap: bad record in images.pl: ");
  }
  rec.remove(0, kKeyMark.size());
  rec.remove(value - kKeyMark.size() + 1, kValueMark.size());
}

// The image's type from the name's ending, in any form. False for any
// other ending.
bool image_type(std::string_view name, ImageType& type) {
  for (const ImageType t : {ImageType::kGif, ImageType::kPng, ImageType::kSvg}) {
    if (name.ends_with(image_ending(t))) {
      type = t;
      return true;
    }
  }
  return false;
}

// Where the name stands in place of an image name: digits and dots only,
// as the converter writes a thumbnail's scale (SRC="|."$dir".q|0.4") when
// its image tool made no thumbnail.
bool names_no_image(std::string_view name) {
  return !name.empty() && name.find_first_not_of("0123456789.") == std::string_view::npos;
}

// Keeps text as a link's text, with every `|."$dir".q|` left out, as the
// pages hold it; a text too long for the field gives no link.
void keep_link(LinkText& link, std::string_view text) {
  link.length = 0;
  std::string page_text(text);
  for (size_t at = page_text.find(kDirMark); at != std::string::npos;
       at = page_text.find(kDirMark, at)) {
    page_text.erase(at, kDirMark.size());
  }
  if (page_text.size() > link.text.size()) return;
  std::copy(page_text.begin(), page_text.end(), link.text.begin());
  link.length = static_cast<int32_t>(page_text.size());
}

// Where the image's name begins in the record: after ` SRC="|."$dir".q|`
// on a line of its own, after it among other attributes, or, when the
// record has no SRC, after the ` HREF="` of a link to the image (with or
// without `|."$dir".q|`). `cut` is where the text that goes with the name
// begins: the line feed of the older form, the blank before SRC, or the
// "<A" that opens the link's tag.
struct NamePlace {
  SrcForm form;
  size_t cut;
  size_t name_at;
};

NamePlace find_name(console::Dialogue& dialogue, const Record& rec) {
  const std::string_view text = rec.text();
  const std::string src_line = '\n' + std::string(kSrcMark);
  if (const size_t at = text.find(src_line); at != std::string_view::npos) {
    return {SrcForm::kOwnLine, at, at + src_line.size()};
  }
  if (const size_t at = text.find(kSrcMark); at != std::string_view::npos) {
    return {SrcForm::kAttribute, at, at + kSrcMark.size()};
  }
  size_t href = text.find(kHrefMark);
  size_t name_at = href + kHrefMark.size();
  if (href == std::string_view::npos) {
    href = text.find(kHref);
    name_at = href + kHref.size();
  }
  if (href == std::string_view::npos) {
    fail_with_excerpt(dialogue, rec, "*** picswap: missing SRC in images.pl: ");
  }
  // The link's tag: the last "<A" before HREF with no ">" between.
  const size_t tag = text.rfind("<A", href);
  const bool in_tag = tag != std::string_view::npos && text.find('>', tag) > href;
  return {SrcForm::kLinked, in_tag ? tag : href, name_at};
}

// Finds the image name, checks its form, copies it out and removes it
// with the text that names it: in the older form the line feed before
// SRC, in the current form the blank before it, and for a linked image
// the anchor through HREF; each through the closing quote. False, after a
// warning that names the record's key, when the record names no image.
bool take_gif_name(console::Dialogue& dialogue, Record& rec, GifName& gif) {
  const NamePlace place = find_name(dialogue, rec);
  const size_t quote = rec.text().find('"', place.name_at);
  const size_t length = quote == std::string_view::npos ? 0 : quote - place.name_at;
  if (names_no_image(rec.text().substr(place.name_at, length))) {
    const std::string_view key = rec.text().substr(0, rec.text().find('\n'));
    constexpr std::string_view kHead = "picswap: record naming no image skipped: ";
    constexpr std::string_view kTail = "...";
    const size_t room = static_cast<size_t>(console::kLastColumn) - kHead.size() - kTail.size();
    dialogue.out(std::string(kHead) + std::string(key.substr(0, room)) + std::string(kTail));
    return false;
  }
  if (length < kShortestGifName) {
    fail_with_excerpt(dialogue, rec, "*** picswap: missing image in images.pl: ");
  }
  if (length > kLongestGifName) {
    fail_with_excerpt(dialogue, rec, "*** picswap: image name too long in images.pl: ");
  }
  const std::string_view name = rec.text().substr(place.name_at, length);
  gif = GifName{};
  if (!image_type(name, gif.type)) {
    fail_with_excerpt(dialogue, rec, "*** picswap: image name corrupt in images.pl: ");
  }
  std::copy(name.begin(), name.end(), gif.gifnam);
  gif.giflen = static_cast<int32_t>(length);
  gif.form = place.form;
  if (place.form == SrcForm::kLinked) {
    keep_link(gif.link, rec.text().substr(place.cut, quote + 1 - place.cut));
  }
  rec.remove(place.cut, quote + 1 - place.cut);
  return true;
}

// Splits the gif name into prefix and number, as jpeg names are split.
void split_gif_name(console::Dialogue& dialogue, GifName& gif) {
  const NumberedStem split = split_stem(gif.name().substr(0, static_cast<size_t>(gif.giflen) - 4));
  switch (split.form) {
    case StemForm::kUnnumbered:
      fail_with_gif_name(dialogue, "*** picswap: unnumbered gif file name \"", gif,
                         "\" in images.pl!");
    case StemForm::kStartsWithDigit:
      fail_with_gif_name(dialogue, "*** picswap: gif file name \"", gif,
                         "\" may not start with a digit!");
    case StemForm::kMisnumbered:
      fail_with_gif_name(dialogue, "*** picswap: misnumbered gif file name \"", gif,
                         "\" in images.pl!");
    case StemForm::kNumbered:
      break;
  }
  if (split.number > INT32_MAX) {
    fail_with_gif_name(dialogue, "*** picswap: number too large in gif file name \"", gif,
                       "\" in images.pl!");
  }
  gif.gifpre = split.prefix_length;
  gif.gifnum = static_cast<int32_t>(split.number);
}

// Where a thumbnail's anchor begins: `<A NAME="figure` or
// `<A ID="figure`, whichever comes first, in either form.
size_t find_anchor(const Record& rec) {
  return std::min(rec.text().find(kAnchor), rec.text().find(kIdAnchor));
}

// What an anchor with no "<IMG" after it loses: its first four
// characters, "<A N" or "<A I".
constexpr size_t kAnchorOpening = 4;

// Removes a thumbnail's anchor text from the record: from the anchor
// through "<IMG" and the character after it. Without an anchor the record
// stays as it is, so that the same record always gives the same
// description. The anchor's link to the full image, through the HREF
// value's closing quote, goes to `link`.
void reduce_thumbnail(console::Dialogue& dialogue, Record& rec, LinkText& link) {
  link.length = 0;
  const size_t anchor = find_anchor(rec);
  if (anchor == std::string_view::npos) {
    dialogue.out("*** picswap: unrecognized thumbnail entry in images.pl");
    return;
  }
  const size_t img = rec.text().find(kImgTag, anchor);
  if (img == std::string_view::npos) {
    dialogue.out("*** picswap: ununderstood thumbnail entry in images.pl");
    rec.remove(anchor, kAnchorOpening);
    return;
  }
  const std::string_view opening = rec.text().substr(anchor, img - anchor);
  const size_t href = opening.find(kHref);
  const size_t quote = href == std::string_view::npos ? std::string_view::npos
                                                      : opening.find('"', href + kHref.size());
  if (quote != std::string_view::npos) keep_link(link, opening.substr(0, quote + 1));
  const size_t end = std::min(img + kImgTag.size() + 1, static_cast<size_t>(rec.reclen));
  rec.remove(anchor, end - anchor);
}

// The value of the link's HREF: the text after its last `HREF="`, without
// the closing quote.
std::string_view link_target(const LinkText& link) {
  const std::string_view text = link.view();
  const size_t href = text.rfind(kHref);
  if (href == std::string_view::npos) return {};
  return text.substr(href + kHref.size(), text.size() - 1 - href - kHref.size());
}

std::string_view saved_description(const JpegTable& table, int32_t i) {
  const int32_t from = table.jpgend[i - 1];
  return {reinterpret_cast<const char*>(table.jpbstr.data()) + from,
          static_cast<size_t>(table.jpgend[i] - from)};
}

void take_gif(JpegEntry& jpeg, const GifName& gif) {
  jpeg.jpgsta = gif.gifnum;
  jpeg.jpgsrc = gif.form;
  jpeg.jpgtyp = gif.type;
  jpeg.jpglnk = gif.link;
}

// Gives the gif to the first jpeg of the table that stands for it: a new
// jpeg of the same prefix and number (an accepted one gets the description
// file), or a saved jpeg of the same prefix and description.
void match_gif(Run& run, const Record& rec, const GifName& gif, const KeepDescription& keep) {
  JpegTable& table = run.table;
  for (int32_t i = 1; i <= table.count; ++i) {
    JpegEntry& jpeg = table.entry[i];
    if (jpeg.jpgsta > 0 || !same_prefix(jpeg.prefix(), gif.prefix())) continue;
    if (jpeg.jpglst == kNewList) {
      if (jpeg.jpgnum != gif.gifnum) continue;
      if (jpeg.jpgsta == kNoGifYet) {
        keep(i, jpeg, rec.text());
        take_gif(jpeg, gif);
      }
      return;
    }
    if (saved_description(table, i) != rec.text()) continue;
    take_gif(jpeg, gif);
    return;
  }
}

void handle_record(Run& run, Record& rec, const KeepDescription& keep) {
  reduce_markers(run.dialogue, rec);
  GifName gif;
  if (!take_gif_name(run.dialogue, rec, gif)) return;
  split_gif_name(run.dialogue, gif);
  LinkText thumbnail_link{};
  for (;;) {
    const size_t thumb = gif.prefix().find(kThumbnail);
    if (thumb != std::string_view::npos) reduce_thumbnail(run.dialogue, rec, thumbnail_link);
    match_gif(run, rec, gif, keep);
    if (thumb == std::string_view::npos) return;
    // The thumbnail's record is matched once more under the name of the
    // image it shows, which its anchor links to.
    std::memmove(gif.gifnam + thumb, gif.gifnam + thumb + 1,
                 static_cast<size_t>(gif.giflen) - thumb - 1);
    --gif.giflen;
    --gif.gifpre;
    gif.link.length = 0;
    if (link_target(thumbnail_link) == gif.name()) gif.link = thumbnail_link;
  }
}

}  // namespace

void write_description_file(suite::Channels& channels, const JpegEntry& jpeg,
                            std::string_view description) {
  const std::string jpd = description_name(jpeg.name());
  engine::writfu(channels, jpd, static_cast<int32_t>(jpd.size()), kDescChannel, kRecordCapacity,
                 static_cast<int32_t>(description.size()),
                 reinterpret_cast<const uint8_t*>(description.data()));
}

bool any_matched(const JpegTable& table) {
  for (int32_t i = 1; i <= table.count; ++i) {
    if (table.entry[i].jpgsta > 0) return true;
  }
  return false;
}

void read_image_list(Run& run) {
  read_image_list(run,
                  [&run](int32_t /*entry*/, const JpegEntry& jpeg, std::string_view description) {
                    write_description_file(run.channels, jpeg, description);
                  });
}

void read_image_list(Run& run, const KeepDescription& keep) {
  engine::openru(run.channels, run.imgpfx.list_name(), kFileChannel);
  bool header = true;  // the first record is the header, never checked
  Record rec;          // the record in hand, reduced in place
  rec.reclen = 0;
  for (;;) {
    uint8_t byte = 0;
    const int32_t status = engine::getchr(run.channels, kFileChannel, byte);
    if (status == 1) run.dialogue.fail("*** picswap: premature end to images.pl!");
    if (status != 0) run.dialogue.fail("*** picswap: error reading images.pl!");
    if (byte == '\r') continue;
    if (byte == '\n') {
      if (rec.text() == kListEnd) {
        if (!run.channels.close(kFileChannel))
          run.dialogue.fail("*** picswap: error reading images.pl!");
        return;
      }
      if (rec.reclen == 0) continue;
      if (rec.record[rec.reclen - 1] == '\n') {
        if (!header) handle_record(run, rec, keep);
        header = false;
        rec.reclen = 0;
        continue;
      }
    }
    if (rec.reclen >= kRecordCapacity) run.dialogue.fail("*** picswap: record too long!");
    rec.record[rec.reclen++] = byte;
  }
}

}  // namespace picswap
