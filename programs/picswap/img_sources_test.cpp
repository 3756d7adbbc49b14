// SPDX-License-Identifier: MIT
#include "programs/picswap/img_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace picswap {
namespace {

// Every SRC value that the walk finds in the text, in order.
std::vector<std::string> sources(const std::string& text) {
  std::vector<std::string> found;
  // The walk holds only a view of the text, so the text must outlive it; here the caller's string
  // does.
  ImgSources walk(text);
  size_t at = 0;
  size_t length = 0;
  while (walk.next(at, length)) {
    // substr would quietly clip a length that runs past the end, so the bound is checked on its
    // own before the value is cut out.
    EXPECT_LE(at + length, text.size());
    found.push_back(text.substr(at, length));
  }
  return found;
}

using Names = std::vector<std::string>;

TEST(ImgSources, FindsTheImagesOfImgTags) {
  struct Case {
    const char* what;
    std::string text;
    Names found;
  };
  // An empty list means that the walk ends without a value, while {""} means one value of length 0
  // was found. Single quotes count in one way only: the ">" in ALT='>' does not end the tag, yet
  // SRC='a3.gif' gives no value. In the PRE case </PREFIX> leaves the block open, so a2.gif stays
  // hidden until "</pre >" closes it.
  const Case cases[] = {
      {"after other attributes on the line, as the converter shows an image",
       "<DIV><IMG\n  STYLE=\"height: 19.93ex; \" SRC=\"img1.gif\"\n ALT=\"x\">\n",
       {"img1.gif"}},
      {"a thumbnail: blanks before SRC at the start of a line, the link's HREF stays",
       "<A ID=\"figure7\"\n HREF=\"img2.gif\"><IMG\n  SRC=\"Timg2.gif\"\n ALT=\"w\"></A>",
       {"Timg2.gif"}},
      {"SRC on a line of its own, and on the tag's line",
       "<IMG\n SRC=\"a1.svg\">x<IMG SRC=\"a2.png\">",
       {"a1.svg", "a2.png"}},
      {"tag and attribute names in any case",
       "<img src=\"a1.gif\"><Img\tSrc=\"a2.gif\"/>",
       {"a1.gif", "a2.gif"}},
      {"a quoted value may hold > and line feeds; the tag goes on after it",
       "<IMG ALT=\"$a > b\n$\" SRC=\"a1.gif\" ALT='>' SRC=\"a2.gif\">",
       {"a1.gif", "a2.gif"}},
      {"the tag ends at its >: SRC after it is running text",
       "<IMG ALT=\"x\"> SRC=\"a1.gif\" <IMG SRC=a2.gif> <IMG SRC='a3.gif'>",
       {}},
      {"attributes whose names only hold SRC, and other tags",
       "<IMG XSRC=\"a1.gif\" SRCSET=\"a2.gif\" DATA-SRC=\"a3.gif\"><SCRIPT SRC=\"a4.gif\">"
       "<IMGX SRC=\"a5.gif\"><A HREF=\"a6.gif\">",
       {}},
      {"a comment, also one holding a whole IMG tag",
       "<!-- MATH SRC=\"a1.gif\" <IMG SRC=\"a2.gif\"> --><IMG SRC=\"a3.gif\">",
       {"a3.gif"}},
      {"a PRE block, in any case, up to its end tag",
       "<PRE>\n<IMG SRC=\"a1.gif\">\n</PREFIX><IMG SRC=\"a2.gif\"></pre ><IMG SRC=\"a3.gif\">"
       "<pre class=\"x\"><IMG SRC=\"a4.gif\"></PRE>",
       {"a3.gif"}},
      {"<PREFIX> is no PRE block", "<PREFIX><IMG SRC=\"a1.gif\">", {"a1.gif"}},
      {"stray quotes and equals signs do not hide later attributes",
       "<IMG \"x = =\"y\" SRC=\"a1.gif\">",
       {"a1.gif"}},
      {"an empty value", "<IMG SRC=\"\">", {""}},
  };
  for (const Case& c : cases) {
    // The loop goes on after a mismatch, so the case's description is what tells the failures
    // apart.
    EXPECT_EQ(sources(c.text), c.found) << c.what;
  }
}

// What the text leaves open ends the walk; nothing after it is found.
TEST(ImgSources, UnclosedTextEndsTheWalk) {
  // In the third text the ALT value runs on to the quote before a1.gif, so it swallows the SRC and
  // no attribute of that name is left.
  const std::string cases[] = {
      "<!-- <IMG SRC=\"a1.gif\">",
      "<PRE><IMG SRC=\"a1.gif\">",
      "<IMG ALT=\"x> SRC=\"a1.gif\">",
      "<IMG SRC=\"a1.gif",
      "<IMG SRC=",
      "<IMG SRC",
      "<IMG ",
      "<IMG",
      "<",
      "",
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(sources(text), Names{}) << text;
  }
  // Values returned before the open part still count: a1.gif comes from a closed tag, and only the
  // second tag's ALT lacks its end quote.
  EXPECT_EQ(sources("<IMG SRC=\"a1.gif\"><IMG ALT=\"x"), Names{"a1.gif"});
}

}  // namespace
}  // namespace picswap
