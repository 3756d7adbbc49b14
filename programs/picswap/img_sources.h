// SPDX-License-Identifier: MIT
// Where a page shows images through its IMG tags: the values of their
// SRC="..." attributes. Pages of the current converter show an image with
// SRC after the tag's other attributes on a line,
//
//   <IMG
//     STYLE="height: 19.93ex; vertical-align: -0.12ex; " SRC="img1.gif"
//    ALT="...">
//
// and a thumbnail with SRC after blanks at the start of a line. The same
// name in running text is no image and is not found: in a link's HREF, in
// a comment (<!-- ... -->) or in a PRE block (<PRE> ... </PRE>).
#pragma once

#include <cstddef>
#include <string_view>

namespace picswap {

// Walks a page text once from its start. Tag and attribute names are
// matched in any case; a value is found only in double quotes, as the
// converter writes it. Quoted values of the IMG tag may hold ">" and line
// feeds. A comment, PRE block or IMG tag that the text does not close ends
// the walk. Each step looks at every byte at most a fixed number of times,
// so a walk costs O(n) for a text of n bytes.
class ImgSources {
 public:
  explicit ImgSources(std::string_view text) : text_(text) {}

  // The next SRC value of an IMG tag: its offset in the text and its
  // length (without the quotes). False when there is none.
  bool next(size_t& at, size_t& length);

 private:
  // Moves past the next IMG tag's name; false when no IMG tag follows.
  bool enter_img_tag();

  std::string_view text_;
  size_t pos_ = 0;
  bool in_tag_ = false;  // pos_ stands among an IMG tag's attributes
};

}  // namespace picswap
