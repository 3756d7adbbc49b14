// SPDX-License-Identifier: MIT
// The preview page, picswap-preview.html: what a run would do with every
// jpeg of picswap.ind, laid out for the eye. One row per new jpeg in the
// order of the questions, then one per saved jpeg. A row shows the image
// that the jpeg would replace and the jpeg side by side, each at its
// natural size (scaled down only to fit the page's width), with their
// sizes, the image-list record's ALT text and the listed pages that show
// the image.
//
// The page is static HTML5 with a small inline stylesheet: no script, no
// fetch from a network, and only relative links, to files of the folder.
// Every text from a file (names, ALT text) is HTML-escaped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "programs/picswap/image_file.h"

namespace picswap {

struct PreviewRow {
  int32_t question = 0;            // a new jpeg's question number, from 1
  std::string jpeg;                // its name in picswap.ind
  bool matched = false;            // an image of the document matches it
  std::string image;               // the image it replaces, as img7.gif
  std::string comes_back_as;       // a saved jpeg's name in the folder, as img7.jpg
  ImageFile image_file;            // the image's file, when matched
  ImageFile jpeg_file;             // the jpeg's file: in the folder, or in savjpegs
  std::optional<std::string> alt;  // the record's ALT text, when it has one
  std::vector<std::string> pages;  // the listed pages that show the image
};

struct Preview {
  std::vector<PreviewRow> new_jpegs;    // in question order
  std::vector<PreviewRow> saved_jpegs;  // in saved-list order
};

std::string preview_html(const Preview& preview);

// The text with "&", "<", ">", '"' and "'" as character references, and
// control bytes other than line feeds and tabs shown as "?".
std::string html_text(std::string_view text);

}  // namespace picswap
