// SPDX-License-Identifier: MIT
#include "programs/picswap/pages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "common/channels.h"
#include "engine/io.h"
#include "programs/picswap/scripts.h"
#include "tests/support/picswap_folder.h"

namespace picswap {
namespace {

// Rewrites pages listed in picswap.ind, which holds only the page list;
// the scripts are started.
class PagesTest : public FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    scripts_.emplace(run().channels);
  }

  // What the script written on the channel holds so far, under its
  // temporary name; the batch file's line ends (kBatchLineEnd, whose bytes
  // scripts_test checks) as line feeds.
  std::string script(int32_t channel) const {
    const std::string text = testsupport::read_file(run().channels.name(channel));
    if (channel != kBatchChannel || kBatchLineEnd == "\n") return text;
    std::string lines;
    for (std::size_t at = 0; at < text.size();) {
      if (text.compare(at, kBatchLineEnd.size(), kBatchLineEnd) == 0) {
        lines += '\n';
        at += kBatchLineEnd.size();
      } else {
        lines += text[at++];
      }
    }
    return lines;
  }

  // A table entry after the image list was read: sta is the gif number
  // it replaces, or kDeclined / kNoGifYet.
  JpegEntry& add_jpeg(const std::string& name, int32_t sta) {
    return FolderTest::add_jpeg(name, kNewList, sta);
  }

  // Rewrites the pages of the list into their .newh files, as a run
  // does, and writes their script lines; returns the output.
  std::string rewrite(const std::string& page_list) {
    write("picswap.ind", page_list);
    engine::openru(run().channels, "picswap.ind", kControlChannel);
    return output_of([] {
      const PageChanges changes = rewrite_pages(run().channels, run().table, page_store(run()),
                                                [](std::string_view page, std::string_view text) {
                                                  write_newh(run().channels, page, text);
                                                });
      changes.count_into(run().table);
      for (const std::string& page : changes.changed) scripts_page(run().channels, page);
    });
  }

  std::optional<Scripts> scripts_;
};

// Matched jpegs' gif names are replaced where they follow a line feed and
// ` SRC="`; a page that shows no matched gif is left alone. The list may
// end at the end of the file.
TEST_F(PagesTest, ChangedPagesWrittenWithTheirScriptLines) {
  JpegEntry& img2 = add_jpeg("img2.jpg", 2);
  JpegEntry& saved = add_jpeg("img3.jpg", 7);  // a saved jpeg that took img7.gif
  JpegEntry& declined = add_jpeg("img5.jpg", kDeclined);
  JpegEntry& unmatched = add_jpeg("fig1.jpg", kNoGifYet);
  const std::string node1 =
      "<P>\n SRC=\"img2.gif\" ALT=\"img2.gif\">\r\n<IMG SRC=\"img7.gif\">\n"
      "<IMG\n SRC=\"img7.gif\"\n SRC=\"img5.gif\"\n SRC=\"fig1.gif\"\n SRC=\"img2.gif\"";
  write("node1.html", node1);
  write("node2.html", "<IMG SRC=\"img2.gif\">\n SRC=\"img5.gif\"\n ALT=\"\" SRC=\"img7.gif\"\n");
  write("node3.html", "\n SRC=\"img7.gif\"\n");

  EXPECT_EQ(rewrite("node1.html\nnode2.html\nnode3.html"), "");
  EXPECT_EQ(exit_code_, -1);
  EXPECT_EQ(file("node1.newh"),
            "<P>\n SRC=\"img2.jpg\" ALT=\"img2.gif\">\r\n<IMG SRC=\"img7.gif\">\n"
            "<IMG\n SRC=\"img7.jpg\"\n SRC=\"img5.gif\"\n SRC=\"fig1.gif\"\n SRC=\"img2.jpg\"");
  EXPECT_EQ(file("node1.html"), node1);
  EXPECT_FALSE(exists("node2.newh"));
  EXPECT_EQ(file("node3.newh"), "\n SRC=\"img7.jpg\"\n");
  EXPECT_EQ(img2.jpgchg, 2);
  EXPECT_EQ(saved.jpgchg, 2);
  EXPECT_EQ(declined.jpgchg, 0);
  EXPECT_EQ(unmatched.jpgchg, 0);
  EXPECT_EQ(script(kBatchChannel),
            "@echo off\nmove /y node1.newh node1.html\nif exist node1.newh goto perr\n"
            "move /y node3.newh node3.html\nif exist node3.newh goto perr\n");
  EXPECT_EQ(script(kCshChannel),
            "#!/bin/csh -f\nmv node1.newh node1.html\nif (-f node1.newh) goto perr\n"
            "mv node3.newh node3.html\nif (-f node3.newh) goto perr\n");
}

// A page is named through its first ".html"; lines without one, or with
// it at their start, are skipped with a warning, and a blank line ends the
// list.
TEST_F(PagesTest, PageNamesFromTheList) {
  add_jpeg("img2.jpg", 2);
  write("node1.html", "\n SRC=\"img2.gif\"\n");
  write("node2.html", "\n SRC=\"img2.gif\"\n");
  EXPECT_EQ(rewrite("node1.html.bak\nnode2.htm\n.html\nnode2.html.htmlx\n   \nnode9.html\n"),
            "picswap: no page named in picswap.ind: \"node2.htm\"\n"
            "picswap: no page named in picswap.ind: \".html\"\n");
  EXPECT_EQ(exit_code_, -1);
  EXPECT_EQ(file("node1.newh"), "\n SRC=\"img2.jpg\"\n");
  EXPECT_EQ(file("node2.newh"), "\n SRC=\"img2.jpg\"\n");
  EXPECT_EQ(script(kCshChannel),
            "#!/bin/csh -f\nmv node1.newh node1.html\nif (-f node1.newh) goto perr\n"
            "mv node2.newh node2.html\nif (-f node2.newh) goto perr\n");
}

// Jpegs matched through records with SRC among the IMG tag's attributes
// swap the images that IMG tags show, gif, png and svg alike; the same
// names in a link, a comment or a PRE block stay. A jpeg matched through a
// record with SRC on a line of its own still swaps only the name after a
// line feed and ` SRC="`, in the same page.
TEST_F(PagesTest, ImagesOfImgTagsSwappedForJpegsOfTheCurrentForm) {
  JpegEntry& img1 = add_jpeg("img1.jpg", 1);
  img1.jpgsrc = SrcForm::kAttribute;
  JpegEntry& saved = add_jpeg("img3.jpg", 7);  // a saved jpeg that took img7.png
  saved.jpgsrc = SrcForm::kAttribute;
  saved.jpgtyp = ImageType::kPng;
  JpegEntry& thumb = add_jpeg("Timg2.jpg", 2);
  thumb.jpgsrc = SrcForm::kAttribute;
  thumb.jpgtyp = ImageType::kSvg;
  JpegEntry& own_line = add_jpeg("img5.jpg", 5);
  const std::string page =
      "<IMG\n  STYLE=\"h\" SRC=\"img1.gif\"\n ALT=\"x\">\n"
      "<A HREF=\"img1.gif\">img1.gif</A><!-- <IMG STYLE=\"h\" SRC=\"img1.gif\"> -->\n"
      "<PRE>\n<IMG STYLE=\"h\" SRC=\"img1.gif\">\n</PRE>\n"
      "<IMG STYLE=\"h\" SRC=\"img7.png\"><IMG SRC=\"img7.gif\"><IMG SRC=\"img1.png\">\n"
      "<A ID=\"figure7\"\n HREF=\"img2.svg\"><IMG\n  SRC=\"Timg2.svg\"\n ALT=\"w\"></A>\n"
      "<IMG ALT=\"x\" SRC=\"img5.gif\"><IMG\n SRC=\"img5.gif\">\n";
  write("node1.html", page);
  write("node2.html", "<A HREF=\"img1.gif\">\n SRC=\"img1.gif\"\n");
  EXPECT_EQ(rewrite("node1.html\nnode2.html\n"), "");
  EXPECT_EQ(exit_code_, -1);
  EXPECT_EQ(file("node1.newh"),
            "<IMG\n  STYLE=\"h\" SRC=\"img1.jpg\"\n ALT=\"x\">\n"
            "<A HREF=\"img1.gif\">img1.gif</A><!-- <IMG STYLE=\"h\" SRC=\"img1.gif\"> -->\n"
            "<PRE>\n<IMG STYLE=\"h\" SRC=\"img1.gif\">\n</PRE>\n"
            "<IMG STYLE=\"h\" SRC=\"img7.jpg\"><IMG SRC=\"img7.gif\"><IMG SRC=\"img1.png\">\n"
            "<A ID=\"figure7\"\n HREF=\"img2.svg\"><IMG\n  SRC=\"Timg2.jpg\"\n ALT=\"w\"></A>\n"
            "<IMG ALT=\"x\" SRC=\"img5.gif\"><IMG\n SRC=\"img5.jpg\">\n");
  EXPECT_FALSE(exists("node2.newh"));
  EXPECT_EQ(img1.jpgchg, 1);
  EXPECT_EQ(saved.jpgchg, 1);
  EXPECT_EQ(thumb.jpgchg, 1);
  EXPECT_EQ(own_line.jpgchg, 1);
  EXPECT_EQ(script(kCshChannel),
            "#!/bin/csh -f\nmv node1.newh node1.html\nif (-f node1.newh) goto perr\n");
}

// Two jpegs that replace the same image: the first in the table takes
// every place that shows it, as the first of two pairs would.
TEST_F(PagesTest, FirstJpegOfTheTableTakesAnImageShownTwice) {
  JpegEntry& first = add_jpeg("img4.jpg", 4);
  first.jpgsrc = SrcForm::kAttribute;
  JpegEntry& second = add_jpeg("img4.jpg", 4);
  second.jpgsrc = SrcForm::kAttribute;
  write("node1.html", "<IMG SRC=\"img4.gif\"><IMG SRC=\"img4.gif\">");
  EXPECT_EQ(rewrite("node1.html\n"), "");
  EXPECT_EQ(file("node1.newh"), "<IMG SRC=\"img4.jpg\"><IMG SRC=\"img4.jpg\">");
  EXPECT_EQ(first.jpgchg, 2);
  EXPECT_EQ(second.jpgchg, 0);
}

// A link's text as a record gives it.
void set_link(JpegEntry& jpeg, const std::string& text) {
  std::copy(text.begin(), text.end(), jpeg.jpglnk.text.begin());
  jpeg.jpglnk.length = static_cast<int32_t>(text.size());
}

// SRC on a line of its own names a png or an svg as it names a gif; a
// link that a record gives (a thumbnail's link to its full image, an
// external image) points to the jpeg wherever the page holds the link's
// text, in either form, while another link to the same image, the same
// name in running text and the thumbnail itself stay.
TEST_F(PagesTest, OwnLinePngsAndLinksOfTheRecords) {
  JpegEntry& png = add_jpeg("_img1.jpg", 1);
  png.jpgtyp = ImageType::kPng;
  JpegEntry& full = add_jpeg("img4.jpg", 4);  // through Timg4.gif's record
  set_link(full, "<A ID=\"figure15\"\n HREF=\"img4.gif\"");
  JpegEntry& older = add_jpeg("img6.jpg", 6);
  set_link(older, "<A NAME=\"figure2\" HREF=\"img6.gif\"");
  JpegEntry& linked = add_jpeg("img3.jpg", 3);
  linked.jpgsrc = SrcForm::kLinked;
  linked.jpgtyp = ImageType::kSvg;
  set_link(linked, "<A ID=\"tex2html_wrap_inline69\"\n HREF=\"img3.svg\"");
  const std::string page =
      "<IMG\n STYLE=\"\"\n SRC=\"_img1.png\"\n ALT=\"$h$\"> <IMG SRC=\"_img1.png\">\n"
      "<TD><A ID=\"figure15\"\n HREF=\"img4.gif\"><IMG\n WIDTH=\"153\" HEIGHT=\"86\"\n"
      " SRC=\"Timg4.gif\"\n ALT=\"lens\"></A></TD>\n"
      "<A HREF=\"img4.gif\">img4.gif</A> <A ID=\"figure16\"\n HREF=\"img4.gif\">\n"
      "<A NAME=\"figure2\" HREF=\"img6.gif\"><IMG SRC=\"Timg6.gif\"></A>\n"
      "<SPAN CLASS=\"MATH\"><A ID=\"tex2html_wrap_inline69\"\n HREF=\"img3.svg\">[IMAGE svg]</A>"
      "</SPAN> <A ID=\"tex2html_wrap_inline71\"\n HREF=\"img3.svg\">";
  write("node1.html", page);
  EXPECT_EQ(rewrite("node1.html\n"), "");
  EXPECT_EQ(exit_code_, -1);
  EXPECT_EQ(
      file("node1.newh"),
      "<IMG\n STYLE=\"\"\n SRC=\"_img1.jpg\"\n ALT=\"$h$\"> <IMG SRC=\"_img1.png\">\n"
      "<TD><A ID=\"figure15\"\n HREF=\"img4.jpg\"><IMG\n WIDTH=\"153\" HEIGHT=\"86\"\n"
      " SRC=\"Timg4.gif\"\n ALT=\"lens\"></A></TD>\n"
      "<A HREF=\"img4.gif\">img4.gif</A> <A ID=\"figure16\"\n HREF=\"img4.gif\">\n"
      "<A NAME=\"figure2\" HREF=\"img6.jpg\"><IMG SRC=\"Timg6.gif\"></A>\n"
      "<SPAN CLASS=\"MATH\"><A ID=\"tex2html_wrap_inline69\"\n HREF=\"img3.jpg\">[IMAGE svg]</A>"
      "</SPAN> <A ID=\"tex2html_wrap_inline71\"\n HREF=\"img3.svg\">");
  EXPECT_EQ(png.jpgchg, 1);
  EXPECT_EQ(full.jpgchg, 1);
  EXPECT_EQ(older.jpgchg, 1);
  EXPECT_EQ(linked.jpgchg, 1);
}

// Page-list lines longer than 15 columns are read whole, up to 255: a
// page named after its heading is rewritten; what lies beyond column 255
// is ignored, so a line whose ".html" stands there names no page.
TEST_F(PagesTest, LongPageNames) {
  add_jpeg("img2.jpg", 2);
  const std::string longest = std::string(120, 'k') + ".html";
  for (const std::string& name : {std::string("Kite_festivals.html"), longest}) {
    write(name, "\n SRC=\"img2.gif\"\n");
  }
  const std::string beyond = std::string(251, 'k') + ".html";
  EXPECT_EQ(rewrite("Kite_festivals.html\n" + longest + "\n" + beyond + "\n"),
            "picswap: no page named in picswap.ind: \"" + beyond.substr(0, 255) + "\"\n");
  EXPECT_EQ(exit_code_, -1);
  EXPECT_EQ(file("Kite_festivals.newh"), "\n SRC=\"img2.jpg\"\n");
  const std::string newh = std::string(120, 'k') + ".newh";
  EXPECT_EQ(file(newh), "\n SRC=\"img2.jpg\"\n");
  EXPECT_EQ(script(kCshChannel),
            "#!/bin/csh -f\nmv Kite_festivals.newh Kite_festivals.html\n"
            "if (-f Kite_festivals.newh) goto perr\nmv " +
                newh + " " + longest + "\nif (-f " + newh + ") goto perr\n");
}

TEST_F(PagesTest, PagesThatEndTheRun) {
  struct Case {
    std::string list;
    std::string message;
  };
  const Case cases[] = {
      {"node1.html\na;rm.html\n",
       "\a*** picswap: unsafe file name \"a;rm.html\" in picswap.ind!\n"},
      {"node1.html\n../x.html\n",
       "\a*** picswap: unsafe file name \"../x.html\" in picswap.ind!\n"},
      {"node1.html\nnode9.html\n", "\a*** File not found: node9.html.\n"},
  };
  add_jpeg("img2.jpg", 2);
  write("node1.html", "\n SRC=\"img2.gif\"\n");
  for (const Case& c : cases) {
    scripts_.emplace(run().channels);  // the previous case's end closed them
    unlink(path("node1.newh").c_str());
    EXPECT_EQ(rewrite(c.list), c.message) << c.list;
    EXPECT_EQ(exit_code_, 1) << c.list;
    // The page before it was done in full.
    EXPECT_EQ(file("node1.newh"), "\n SRC=\"img2.jpg\"\n") << c.list;
  }
}

// Each page is new text to the engine, though it lies where the last one
// did and may be as long: on a page that shows none of many jpegs' gifs,
// the engine has learnt which byte pairs that page holds, and the next
// page must be searched afresh.
TEST_F(PagesTest, EachPageIsSearchedAfresh) {
  for (int32_t n = 10; n < 22; ++n) add_jpeg("img" + std::to_string(n) + ".jpg", n);
  const std::string node2 = "\n SRC=\"img21.gif\"\n";
  write("node1.html", std::string(node2.size(), 'x'));
  write("node2.html", node2);
  EXPECT_EQ(rewrite("node1.html\nnode2.html"), "");
  EXPECT_FALSE(exists("node1.newh"));
  EXPECT_EQ(file("node2.newh"), "\n SRC=\"img21.jpg\"\n");
}

}  // namespace
}  // namespace picswap
