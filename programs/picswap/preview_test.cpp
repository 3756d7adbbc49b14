// SPDX-License-Identifier: MIT
// The preview page of small document folders in both record forms: its
// rows and their order, the files and sizes they show, the escaping of
// text from the records, the saved jpegs, and that nothing else is
// written.
#include "programs/picswap/preview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/picswap_folder.h"

namespace picswap {
namespace {

using namespace std::string_literals;

// A gif's first bytes stating w x h (w and h below 256).
std::string gif(int w, int h) {
  return "GIF89a"s + static_cast<char>(w) + '\0' + static_cast<char>(h) + '\0' + "\xF7\0\0"s;
}
// SOI and a baseline frame header stating w x h (below 256).
std::string jpeg(int w, int h) {
  return "\xFF\xD8\xFF\xC0\x00\x0B\x08\x00"s + static_cast<char>(h) + '\0' + static_cast<char>(w) +
         "\x01\x01\x11\x00\xFF\xD9"s;
}

// A record in the older form (SRC on a line of its own) and in the
// current one (SRC after the IMG tag's other attributes).
std::string old_record(const std::string& key, const std::string& image, const std::string& alt) {
  return "$key = q/" + key + "/;\n$cached_env_img{$key} = q|<IMG\n SRC=\"|.\"$dir\".q|" + image +
         "\"\n ALT=\"" + alt + "\">|;\n";
}
std::string current_record(const std::string& key, const std::string& image,
                           const std::string& alt) {
  return "$key = q/" + key + "/;\n$cached_env_img{$key} = q|<IMG\n  STYLE=\"h: 1ex; \" SRC=\"|.\"" +
         "$dir\".q|" + image + "\"\n ALT=\"" + alt + "\">|; \n";
}
// What a current-form record is reduced to.
std::string current_description(const std::string& key, const std::string& alt) {
  return "/" + key + "/;\n|<IMG\n  STYLE=\"h: 1ex; \"\n ALT=\"" + alt + "\">|; \n";
}
std::string image_list(const std::vector<std::string>& records) {
  std::string text = "# images\n\n";
  for (const std::string& r : records) text += r + "\n";
  return text + "1;\n";
}

class PreviewTest : public FolderTest {
 protected:
  // Runs the preview and returns its page; out_ is what it wrote.
  std::string preview() {
    before_ = listing();
    out_ = output_of([&] { preview_run(run().dialogue); });
    return exists("picswap-preview.html") ? file("picswap-preview.html") : "";
  }
  // Every file in the folder, savjpegs included.
  std::set<std::string> listing() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path(""))) {
      names.insert(std::filesystem::relative(e.path(), path("")).string());
    }
    return names;
  }
  void expect_only_the_page_written() const {
    std::set<std::string> expected = before_;
    expected.insert("picswap-preview.html");
    EXPECT_EQ(listing(), expected);
  }
  std::set<std::string> before_;
  std::string out_;
};

// The texts of the page's row headings, in order.
std::vector<std::string> headings(const std::string& page) {
  std::vector<std::string> out;
  for (size_t at = page.find("<h3>"); at != std::string::npos; at = page.find("<h3>", at)) {
    const size_t end = page.find("</h3>", at);
    out.push_back(page.substr(at + 4, end - at - 4));
    at = end;
  }
  return out;
}

// The row of that section id, from its start to the next row.
std::string row(const std::string& page, const std::string& id) {
  const size_t at = page.find("<section id=\"" + id + "\">");
  if (at == std::string::npos) return "";
  return page.substr(at, page.find("</section>", at) - at);
}

void expect_has(const std::string& text, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    EXPECT_NE(text.find(part), std::string::npos) << "missing: " << part << "\nin:\n" << text;
  }
}

// The older form: gifs, SRC on a line of its own, images.pl. Three new
// jpegs, the last without an image; two saved, the first of which comes
// back under its image's new number, 7.
TEST_F(PreviewTest, OlderFormRowsInQuestionOrderThenTheSavedJpegs) {
  write("picswap.ind",
        "*\n/\nimg2.jpg\nimg5.jpg\nimg9.jpg\n\nimg3.jpg\nfig1.jpg\n\nnode1.html\nnode2.html\n");
  write("images.pl", image_list({old_record("two", "img2.gif", "A <b>robin</b> & its 'nest'"),
                                 old_record("five", "img5.gif", "five"),
                                 old_record("seven", "img7.gif", "seven")}));
  write("node1.html", "<P><IMG\n SRC=\"img2.gif\"\n ALT=\"x\">\n<IMG\n SRC=\"img7.gif\">\n");
  write("node2.html", "<P>img2.gif, img5.gif in running text; <IMG SRC=\"img5.gif\">\n");
  write("img2.gif", gif(3, 2));
  write("img2.jpg", jpeg(30, 20));
  write("img5.gif", gif(5, 5));
  write("img7.gif", gif(7, 7));
  std::filesystem::create_directory(path("savjpegs"));
  write("savjpegs/img3.jpg", jpeg(70, 70));
  write("savjpegs/img3.jpd", "/seven/;\n|<IMG\n ALT=\"seven\">|;\n");
  write("savjpegs/fig1.jpd", "/nothing/;\n");

  const std::string page = preview();
  EXPECT_EQ(out_, "");
  EXPECT_EQ(exit_code_, -1);
  expect_only_the_page_written();

  EXPECT_EQ(headings(page), (std::vector<std::string>{"1. img2.jpg", "2. img5.jpg", "3. img9.jpg",
                                                      "img3.jpg", "fig1.jpg"}));
  expect_has(row(page, "q1"),
             {"<p>replaces img2.gif</p>", "<img src=\"img2.gif\" alt=\"img2.gif\">",
              "img2.gif: 13 bytes, 3 &times; 2 pixels", "<img src=\"img2.jpg\" alt=\"img2.jpg\">",
              "img2.jpg: 17 bytes, 30 &times; 20 pixels",
              "ALT text: <q>A &lt;b&gt;robin&lt;/b&gt; &amp; its &#39;nest&#39;</q>",
              "Shown on: <a href=\"node1.html\">node1.html</a></p>"});
  EXPECT_EQ(page.find("<b>robin"), std::string::npos);
  // img5.gif stands in node2 only after other attributes: an older-form
  // record's image is not swapped there, so no page shows it; img5.jpg is
  // not in the folder.
  expect_has(row(page, "q2"), {"<p>replaces img5.gif</p>", "Shown on: no listed page",
                               "img5.jpg: <span class=\"none\">not found in the folder</span>"});
  EXPECT_EQ(row(page, "q2").find("<img src=\"img5.jpg\""), std::string::npos);
  expect_has(row(page, "q3"), {"no image of this document matches", "img9.jpg: <span"});
  expect_has(row(page, "s1"),
             {"comes back as img7.jpg, replacing img7.gif", "<img src=\"img7.gif\"",
              "<img src=\"savjpegs/img3.jpg\"", "savjpegs/img3.jpg: 17 bytes, 70 &times; 70",
              "ALT text: <q>seven</q>", "<a href=\"node1.html\">node1.html</a>"});
  expect_has(row(page, "s2"), {"no image of this document matches"});
}

// The current form: _images.pl, png and svg images with SRC among the IMG
// tag's attributes. A page listed twice is named once; a saved jpeg whose
// image no listed page shows is marked for deletion.
TEST_F(PreviewTest, CurrentFormWithPngSvgAndASavedJpegNoPageShows) {
  write("picswap.ind",
        "_\n/\n_img1.jpg\n_img2.jpg\n\n_img4.jpg\n\n_node1.html\n_node2.html\n"
        "_node1.html\n");
  write("_images.pl", image_list({current_record("one", "_img1.png", "one"),
                                  current_record("two", "_img2.svg", "$\\frac{a}{b} < c$"),
                                  current_record("five", "_img5.gif", "five")}));
  write("_node1.html",
        "<IMG\n  STYLE=\"h: 1ex; \" SRC=\"_img1.png\"\n ALT=\"one\">\n"
        "<IMG\n  STYLE=\"h: 1ex; \" SRC=\"_img2.svg\"\n ALT=\"two\">\n");
  write("_node2.html", "<DIV><IMG SRC=\"_img2.svg\" ALT=\"two\"></DIV>\n");
  write("_img1.png", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x01\x2C\0\0\0\x64\x08\x02\0\0\0"s);
  write("_img2.svg", "<?xml version=\"1.0\"?>\n<svg width=\"30pt\" height=\"15pt\"></svg>\n");
  write("_img1.jpg", jpeg(200, 100));
  write("_img2.jpg", "not a jpeg at all");
  std::filesystem::create_directory(path("savjpegs"));
  write("savjpegs/_img4.jpg", jpeg(9, 9));
  write("savjpegs/_img4.jpd", current_description("five", "five"));

  const std::string page = preview();
  EXPECT_EQ(out_, "");
  EXPECT_EQ(exit_code_, -1);
  expect_only_the_page_written();

  EXPECT_EQ(headings(page),
            (std::vector<std::string>{"1. _img1.jpg", "2. _img2.jpg", "_img4.jpg"}));
  expect_has(row(page, "q1"),
             {"replaces _img1.png", "_img1.png: 29 bytes, 300 &times; 100 pixels",
              "_img1.jpg: 17 bytes, 200 &times; 100 pixels", "ALT text: <q>one</q>",
              "Shown on: <a href=\"_node1.html\">_node1.html</a></p>"});
  expect_has(
      row(page, "q2"),
      {"replaces _img2.svg", "_img2.svg: 61 bytes, 40 &times; 20 pixels (30pt &times; 15pt)",
       "_img2.jpg: 17 bytes, pixel size not stated", "ALT text: <q>$\\frac{a}{b} &lt; c$</q>",
       "Shown on: <a href=\"_node1.html\">_node1.html</a>, "
       "<a href=\"_node2.html\">_node2.html</a></p>"});
  expect_has(row(page, "s1"), {"comes back as _img5.jpg, replacing _img5.gif",
                               "no listed page shows _img5.gif: the scripts delete this jpeg",
                               "_img5.gif: <span class=\"none\">not found in the folder</span>"});
  EXPECT_EQ(row(page, "s1").find("<img src=\"_img5.gif\""), std::string::npos);
}

// The page is static and self-contained: no script, nothing fetched from
// elsewhere, links only to files of the folder.
TEST_F(PreviewTest, PageIsStaticAndSelfContained) {
  write("picswap.ind", "*\n/\nimg1.jpg\n\n\nnode1.html\n");
  write("images.pl", image_list({old_record("one", "img1.gif", "<script>alert(1)</script>")}));
  write("node1.html", "\n SRC=\"img1.gif\"\n");
  write("img1.gif", gif(1, 1));
  write("img1.jpg", jpeg(1, 1));
  const std::string page = preview();
  ASSERT_EQ(exit_code_, -1);
  EXPECT_TRUE(
      page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">"));
  EXPECT_TRUE(page.ends_with("</body>\n</html>\n"));
  EXPECT_NE(page.find("<meta name=\"viewport\""), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("//"), std::string::npos);  // no URL with a host
  EXPECT_EQ(page.find("url("), std::string::npos);
  // Every src and href is a name of the folder.
  for (const std::string attr : {"src=\"", "href=\""}) {
    for (size_t at = page.find(attr); at != std::string::npos; at = page.find(attr, at + 1)) {
      const std::string value =
          page.substr(at + attr.size(), page.find('"', at + attr.size()) - at - attr.size());
      EXPECT_TRUE(value == "img1.gif" || value == "img1.jpg" || value == "node1.html") << value;
    }
  }
}

// Only regular files are looked at: folders of the images' names are
// shown as not found (a FIFO: preview_posix_test.cpp).
TEST_F(PreviewTest, FoldersOfImageNamesAreNotFound) {
  write("picswap.ind", "*\n/\nimg1.jpg\n\n\nnode1.html\n");
  write("images.pl", image_list({old_record("one", "img1.gif", "one")}));
  write("node1.html", "\n SRC=\"img1.gif\"\n");
  std::filesystem::create_directory(path("img1.jpg"));
  std::filesystem::create_directory(path("img1.gif"));
  const std::string page = preview();
  ASSERT_EQ(exit_code_, -1);
  expect_has(row(page, "q1"), {"img1.gif: <span class=\"none\">not found in the folder</span>",
                               "img1.jpg: <span class=\"none\">not found in the folder</span>"});
  EXPECT_EQ(page.find("<img "), std::string::npos);
}

// A run's stops stop the preview with the same message, and it writes no
// page; with no new and no saved jpeg it writes a page that says so.
TEST_F(PreviewTest, StopsOfARunStopThePreview) {
  struct Case {
    std::string control;
    std::string list;
    std::string message;
  };
  const std::string good = image_list({old_record("one", "img1.gif", "one")});
  const Case cases[] = {
      {"?\n/\n", good, "\a*** picswap: invalid prefix in input file picswap.ind!\n"},
      {"*\n/\nimg1.jpq\n\n\n", good,
       "\a*** picswap: invalid jpeg file name \"img1.jpq       \" in picswap.ind!\n"},
      {"*\n/\nimg1.jpg\n\n\n", "# images\n\n1;", "\a*** picswap: premature end to images.pl!\n"},
      {"*\n/\nimg1.jpg\n\n\n", "# h\n\n$key = q/x/;\n\n1;\n",
       "\a*** picswap: corrupt record in images.pl: $key = q/x/;\n...!\n"},
      {"*\n/\n\nimg1.jpg\n\n", good, "\a*** File not found: savjpegs/img1.jpd.\n"},
      {"*\n/\nimg1.jpg\n\n\nno;de.html\n", good,
       "\a*** picswap: unsafe file name \"no;de.html\" in picswap.ind!\n"},
      {"*\n/\nimg1.jpg\n\n\nnode9.html\n", good, "\a*** File not found: node9.html.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    write("picswap.ind", c.control);
    write("images.pl", c.list);
    preview();
    EXPECT_EQ(out_, c.message);
    EXPECT_EQ(exit_code_, 1);
    EXPECT_FALSE(exists("picswap-preview.html"));
    EXPECT_FALSE(exists("img1.jpd"));
    EXPECT_FALSE(exists("picswap2"));
  }
  write("picswap.ind", "*\n/\n\n\n");
  const std::string page = preview();
  EXPECT_EQ(exit_code_, -1);
  EXPECT_TRUE(headings(page).empty());
  expect_has(page, {"picswap.ind names no new jpeg.", "picswap.ind names no saved jpeg."});
}

}  // namespace
}  // namespace picswap
