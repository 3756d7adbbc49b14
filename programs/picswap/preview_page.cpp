// SPDX-License-Identifier: MIT
#include "programs/picswap/preview_page.h"

#include <string>
#include <string_view>

#include "common/shown_text.h"

namespace picswap {
namespace {

// Small enough to read at a glance; at a phone's width the two images of
// a row stand one above the other.
constexpr std::string_view kHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>picswap preview</title>\n"
    "<style>\n"
    "body { font-family: sans-serif; margin: 0.5em; line-height: 1.4; }\n"
    "section { border-top: 1px solid #888; padding: 0.5em 0; }\n"
    "h3 { margin: 0.2em 0; font-size: 1.1em; overflow-wrap: anywhere; }\n"
    ".pair { display: flex; flex-wrap: wrap; gap: 1em; align-items: flex-start; }\n"
    "figure { margin: 0; min-width: 0; max-width: 100%; }\n"
    "img { display: block; max-width: 100%; height: auto; outline: 1px dashed #aaa; }\n"
    "figcaption { font-size: 0.9em; overflow-wrap: anywhere; }\n"
    "p { margin: 0.3em 0; overflow-wrap: anywhere; }\n"
    ".none { color: #a00000; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h1>picswap preview</h1>\n";

// Only exactly 1 takes the singular: 0 gives "0 bytes" and 13 gives "13 bytes".
std::string bytes_text(int64_t bytes) {
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// "img1.gif: 3946 bytes, 120 × 80 pixels", or that it cannot be read and
// why, or that it is not there.
std::string caption(const ImageFile& file) {
  std::string text = html_text(file.name) + ": ";
  // Tested before found, so a file with a reason set is reported as unreadable whatever found
  // says. Both early returns leave out byte count and pixel size, which are given only for a file
  // that could be read.
  if (!file.unreadable.empty()) {
    return text + "<span class=\"none\">cannot be read: " + html_text(file.unreadable) + "</span>";
  }
  if (!file.found) return text + "<span class=\"none\">not found in the folder</span>";
  text += bytes_text(file.bytes);
  const ImageSize& s = file.size;
  if (s.known) {
    text += ", " + std::to_string(s.width) + " &times; " + std::to_string(s.height) + " pixels";
    // A size stated in other units follows the pixels: an svg of 30pt by 15pt reads "40 &times; 20
    // pixels (30pt &times; 15pt)". Only the width is tested, so the two stated texts must be set
    // together.
    if (!s.stated_width.empty()) {
      text += " (" + html_text(s.stated_width) + " &times; " + html_text(s.stated_height) + ")";
    }
  } else {
    text += ", pixel size not stated";
  }
  return text;
}

// The file's picture with its caption. The names are those of the jpeg
// lists and of the images they match, which hold only letters, digits,
// ".", "_", "-" and "+": as a link each is a relative path in the folder.
std::string figure(const ImageFile& file) {
  std::string text = "<figure>";
  // Without a file there is no img element, which would show as a broken picture; the caption
  // still says what is wrong.
  if (file.found) {
    // A saved jpeg's name carries its folder, as in savjpegs/img3.jpg, so the link resolves from a
    // page that lies beside savjpegs.
    text += "<img src=\"" + html_text(file.name) + "\" alt=\"" + html_text(file.name) + "\">";
  }
  return text + "<figcaption>" + caption(file) + "</figcaption></figure>\n";
}

std::string pages_text(const PreviewRow& row) {
  if (row.pages.empty()) return "<p>Shown on: no listed page</p>\n";
  std::string text = "<p>Shown on:";
  for (size_t k = 0; k < row.pages.size(); ++k) {
    // Escaped once for both uses: html_text also replaces quotes, so the result can stand inside
    // the href attribute as well as between the tags.
    const std::string page = html_text(row.pages[k]);
    text += (k == 0 ? " " : ", ") + ("<a href=\"" + page + "\">" + page + "</a>");
  }
  return text + "</p>\n";
}

std::string alt_text(const PreviewRow& row) {
  // An absent ALT text differs from an empty one, which is shown as an empty quotation.
  if (!row.alt) return "<p>ALT text: none</p>\n";
  return "<p>ALT text: <q>" + html_text(*row.alt) + "</q></p>\n";
}

std::string new_row(const PreviewRow& row) {
  std::string text = "<section id=\"q" + std::to_string(row.question) + "\">\n<h3>" +
                     std::to_string(row.question) + ". " + html_text(row.jpeg) + "</h3>\n";
  // Image, ALT text and pages all belong to the matched image, so a row without a match ends here
  // with the jpeg's figure alone.
  if (!row.matched) {
    return text + "<p class=\"none\">no image of this document matches</p>\n" +
           "<div class=\"pair\">\n" + figure(row.jpeg_file) + "</div>\n</section>\n";
  }
  text += "<p>replaces " + html_text(row.image) + "</p>\n";
  text += "<div class=\"pair\">\n" + figure(row.image_file) + figure(row.jpeg_file) + "</div>\n";
  return text + alt_text(row) + pages_text(row) + "</section>\n";
}

std::string saved_row(const PreviewRow& row, size_t number) {
  // The "s" keeps these ids apart from the "q" ids of new_row, since both count from 1 on the same
  // page.
  std::string text =
      "<section id=\"s" + std::to_string(number) + "\">\n<h3>" + html_text(row.jpeg) + "</h3>\n";
  if (!row.matched) {
    text += "<p class=\"none\">no image of this document matches</p>\n";
    return text + "<div class=\"pair\">\n" + figure(row.jpeg_file) + "</div>\n</section>\n";
  }
  text += "<p>comes back as " + html_text(row.comes_back_as) + ", replacing " +
          html_text(row.image) + "</p>\n";
  // The note announces what scripts_saved does with a saved jpeg whose jpgchg is not above 0, so
  // the two must stay in agreement. pages_text still adds its own "no listed page" line below.
  if (row.pages.empty()) {
    text += "<p class=\"none\">no listed page shows " + html_text(row.image) +
            ": the scripts delete this jpeg</p>\n";
  }
  text += "<div class=\"pair\">\n" + figure(row.image_file) + figure(row.jpeg_file) + "</div>\n";
  return text + alt_text(row) + pages_text(row) + "</section>\n";
}

}  // namespace

// One pass over the input, so the "&" of a reference just written is never escaped again: "<b>"
// becomes "&lt;b&gt;". Callers must pass raw text, as a second call would turn "&lt;" into
// "&amp;lt;".
std::string html_text(std::string_view text) {
  std::string out;
  // A lower bound only: each reference is longer than the character it replaces, so the string may
  // still grow.
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // Tabs bypass shown_byte and are kept as they are.
        out += c == '\t' ? c : suite::shown_byte(c);
    }
  }
  return out;
}

std::string preview_html(const Preview& preview) {
  std::string page(kHead);
  page += "<h2>New jpegs</h2>\n";
  // The heading stays even when the list is empty, and this sentence takes the place of the rows.
  if (preview.new_jpegs.empty()) page += "<p>picswap.ind names no new jpeg.</p>\n";
  for (const PreviewRow& row : preview.new_jpegs) page += new_row(row);
  page += "<h2>Saved jpegs</h2>\n";
  if (preview.saved_jpegs.empty()) page += "<p>picswap.ind names no saved jpeg.</p>\n";
  for (size_t k = 0; k < preview.saved_jpegs.size(); ++k) {
    // Saved jpegs have no question number, so their place in the list, from 1, makes the section
    // id.
    page += saved_row(preview.saved_jpegs[k], k + 1);
  }
  // Closes the body and html elements that kHead leaves open.
  return page + "</body>\n</html>\n";
}

}  // namespace picswap
