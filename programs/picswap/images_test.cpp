// SPDX-License-Identifier: MIT
#include "programs/picswap/images.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/channels.h"
#include "programs/picswap/names.h"
#include "tests/support/message_lines.h"
#include "tests/support/picswap_folder.h"
#include "tests/support/platform.h"

namespace picswap {
namespace {

using testsupport::bell_line;

// The record the converter writes for one image: key /key/, gif name gif.
std::string image_record(const std::string& key, const std::string& gif,
                         const std::string& tag = "<IMG") {
  return "$key = q" + key + ";\n$cached_env_img{$key} = q|" + tag + "\n SRC=\"|.\"$dir\".q|" + gif +
         "\"\n >|;\n";
}

// Its description: the record without the markers and the SRC text.
std::string description(const std::string& key, const std::string& tag = "<IMG") {
  return key + ";\n|" + tag + "\n >|;\n";
}

// An image list: a header record, the records, the closing "1;" line.
std::string image_list(const std::vector<std::string>& records) {
  std::string text = "# made by the converter\n\n";
  for (const std::string& r : records) text += r + "\n";
  return text + "1;\n";
}

// Runs the reader on the table built by add_jpeg.
class ImagesTest : public FolderTest {
 protected:
  // Reads the list from the file of that name; returns the output.
  std::string read(const std::string& list, const std::string& name = "images.pl") {
    write(name, list);
    return output_of([] { read_image_list(run()); });
  }
};

TEST_F(ImagesTest, AcceptedNewJpegGetsItsDescriptionFile) {
  JpegEntry& img3 = add_jpeg("img3.jpg", kNewList, kNoGifYet);
  const std::string record = image_record("/x/", "img3.gif");
  ASSERT_EQ(record.size(), 76u);
  EXPECT_EQ(read(image_list({image_record("/a/", "img2.gif"), record})), "");
  EXPECT_EQ(exit_code_, -1);
  EXPECT_EQ(img3.jpgsta, 3);
  EXPECT_EQ(file("img3.jpd"), "/x/;\n|<IMG\n >|;\n");
  EXPECT_EQ(run().channels.file(kFileChannel), nullptr);
}

// Carriage returns are dropped wherever they stand: line ends of CR LF
// and a CR inside a line give the same records and descriptions.
TEST_F(ImagesTest, CarriageReturnsAreDropped) {
  JpegEntry& img3 = add_jpeg("img3.jpg", kNewList, kNoGifYet);
  std::string crlf;
  for (char c : image_list({image_record("/x/", "img3.gif")})) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  crlf.insert(crlf.find("img3.gif"), 1, '\r');
  EXPECT_EQ(read(crlf), "");
  EXPECT_EQ(img3.jpgsta, 3);
  EXPECT_EQ(file("img3.jpd"), description("/x/"));
}

// The header is never checked, empty lines may stand anywhere between
// records, and nothing after the "1;" line is read.
TEST_F(ImagesTest, HeaderEmptyLinesAndTheEndLine) {
  JpegEntry& fig = add_jpeg("fig05.jpg", kNewList, kNoGifYet);
  JpegEntry& other = add_jpeg("fig5.jpg", kNewList, kNoGifYet);
  const std::string list =
      "\n\nheader\n \n\n\n\n" + image_record("/f/", "fig05.gif") + "\n\n\n1;\nnot a record\n\n1;";
  run().imgpfx = '_';
  EXPECT_EQ(read(list, "_images.pl"), "");
  EXPECT_EQ(exit_code_, -1);
  EXPECT_EQ(fig.jpgsta, 5);
  EXPECT_EQ(other.jpgsta, kNoGifYet);
  EXPECT_FALSE(exists("fig5.jpd"));
}

TEST_F(ImagesTest, SavedJpegMatchedByPrefixAndDescription) {
  JpegEntry& wrong_prefix = add_jpeg("fig3.jpg", kSavedList, kNoGifYet, description("/x/"));
  JpegEntry& wrong_text = add_jpeg("img4.jpg", kSavedList, kNoGifYet, description("/y/"));
  JpegEntry& img3 = add_jpeg("img3.jpg", kSavedList, kNoGifYet, description("/x/"));
  EXPECT_EQ(read(image_list({image_record("/x/", "img7.gif")})), "");
  EXPECT_EQ(img3.jpgsta, 7);
  EXPECT_EQ(wrong_prefix.jpgsta, kNoGifYet);
  EXPECT_EQ(wrong_text.jpgsta, kNoGifYet);
  EXPECT_FALSE(exists("img3.jpd"));
}

// A new jpeg of the gif's prefix and number comes first, also when the user
// declined it: the gif then goes to nobody.
TEST_F(ImagesTest, DeclinedNewJpegKeepsItsGifFromSavedJpegs) {
  JpegEntry& declined = add_jpeg("img7.jpg", kNewList, kDeclined);
  JpegEntry& saved = add_jpeg("img3.jpg", kSavedList, kNoGifYet, description("/x/"));
  EXPECT_EQ(read(image_list({image_record("/x/", "img7.gif")})), "");
  EXPECT_EQ(declined.jpgsta, kDeclined);
  EXPECT_EQ(saved.jpgsta, kNoGifYet);
  EXPECT_FALSE(exists("img7.jpd"));
}

// Each jpeg takes at most one gif and each gif name at most one jpeg.
TEST_F(ImagesTest, MatchedJpegIsNeverMatchedAgain) {
  JpegEntry& img3 = add_jpeg("img3.jpg", kNewList, kNoGifYet);
  JpegEntry& first = add_jpeg("img1.jpg", kSavedList, kNoGifYet, description("/s/"));
  JpegEntry& second = add_jpeg("img2.jpg", kSavedList, kNoGifYet, description("/s/"));
  EXPECT_EQ(read(image_list({image_record("/x/", "img3.gif"), image_record("/y/", "img3.gif"),
                             image_record("/s/", "img8.gif"), image_record("/s/", "img9.gif")})),
            "");
  EXPECT_EQ(img3.jpgsta, 3);
  EXPECT_EQ(file("img3.jpd"), description("/x/"));
  EXPECT_EQ(first.jpgsta, 8);
  EXPECT_EQ(second.jpgsta, 9);
}

// A thumbnail loses its anchor text and is matched under its own name and
// then under the name without the "T", with the same description.
TEST_F(ImagesTest, ThumbnailMatchedUnderBothNames) {
  JpegEntry& thumb = add_jpeg("Timg4.jpg", kNewList, kNoGifYet);
  JpegEntry& image = add_jpeg("img4.jpg", kNewList, kNoGifYet);
  EXPECT_EQ(
      read(image_list({image_record("/t/", "Timg4.gif", "<A NAME=\"figure3\"><IMG ALIGN=\"x\"")})),
      "");
  EXPECT_EQ(thumb.jpgsta, 4);
  EXPECT_EQ(image.jpgsta, 4);
  EXPECT_EQ(file("Timg4.jpd"), "/t/;\n|ALIGN=\"x\"\n >|;\n");
  EXPECT_EQ(file("img4.jpd"), "/t/;\n|ALIGN=\"x\"\n >|;\n");
}

// Thumbnail records without their anchor or without an image after it get
// a warning; the run goes on with a description that is always the same.
TEST_F(ImagesTest, ThumbnailWarnings) {
  struct Case {
    std::string tag;
    std::string warning;
    std::string description;
  };
  const Case cases[] = {
      {"<IMG", "unrecognized thumbnail entry in images.pl", description("/t/")},
      {"<A NAME=\"figure1\">", "ununderstood thumbnail entry in images.pl",
       "/t/;\n|AME=\"figure1\">\n >|;\n"},
  };
  for (const Case& c : cases) {
    run().table.count = 0;
    JpegEntry& saved = add_jpeg("img4.jpg", kSavedList, kNoGifYet, c.description);
    EXPECT_EQ(read(image_list({image_record("/t/", "Timg4.gif", c.tag)})),
              bell_line("*** picswap: " + c.warning))
        << c.tag;
    EXPECT_EQ(exit_code_, -1) << c.tag;
    EXPECT_EQ(saved.jpgsta, 4) << c.tag;
  }
}

// Every malformed record ends the run with its message; excerpts are the
// record's first characters after the reductions made so far.
TEST_F(ImagesTest, MalformedRecords) {
  const std::string src = "\n SRC=\"|.\"$dir\".q|";
  const std::string value = "\n$cached_env_img{$key} = q|<IMG";
  struct Case {
    std::string record;
    std::string message;
  };
  const Case cases[] = {
      {"$key = q" + std::string(42, 'a') + "\n",
       "corrupt record in images.pl: $key = q" + std::string(25, 'a') + "...!"},
      // 52 characters pass the length test.
      {"$key = q" + std::string(43, 'a') + "\n",
       "bad record in images.pl: $key = q" + std::string(29, 'a') + "...!"},
      {"$KEY = q/x/;" + value + src + "img3.gif\"\n >|;\n",
       "unrecognized record in images.pl: $KEY = q/x/;\n$cached_env_img...!"},
      // The value marker's line feed stands before position 12.
      {"$key = q/x" + value + src + "img3.gif\"\n >|;\n",
       "bad record in images.pl: $key = q/x\n$cached_env_img{$key} = q|...!"},
      {"$key = q/x/;" + value + "\nSRC=\"|.\"$dir\".q|img3.gif\"\n >|;\n",
       "missing SRC in images.pl: /x/;\n|<IMG\nSRC=\"|.\"$dir\".q|img3.gif\"...!"},
      {"$key = q/x/;" + value + src + "img.gif\"\n >|;\n",
       "missing image in images.pl: /x/;\n|<IMG\n SRC=\"|.\"$dir\".q|img.gi...!"},
      {"$key = q/x/;" + value + src + "img3.gif\n >|;\n",
       "missing image in images.pl: /x/;\n|<IMG\n SRC=\"|.\"$dir\".q|img3.g...!"},
      {"$key = q/x/;" + value + src + "abcdefghijk1.gif\"\n >|;\n",
       "image name too long in images.pl: /x/;\n|<IMG\n SRC=\"|.\"$dir\".q|...!"},
      {"$key = q/x/;" + value + src + "img3.jpg\"\n >|;\n",
       "image name corrupt in images.pl: /x/;\n|<IMG\n SRC=\"|.\"$dir\".q|i...!"},
      {image_record("/x/", "img0.gif"), "unnumbered gif file name \"img0.gif\" in images.pl!"},
      {image_record("/x/", "1234.gif"), "gif file name \"1234.gif\" may not start with a digit!"},
      {image_record("/x/", "img1a.gif"), "misnumbered gif file name \"img1a.gif\" in images.pl!"},
      {image_record("/x/", "i2147483648.gif"),
       "number too large in gif file name \"i2147483648.gif\" in images.pl!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(image_list({c.record})), bell_line("*** picswap: " + c.message)) << c.record;
    EXPECT_EQ(exit_code_, 1) << c.record;
  }
}

// The largest number that fits is taken; a record of exactly the buffer's
// size is read.
TEST_F(ImagesTest, LimitsThatStillPass) {
  JpegEntry& saved = add_jpeg("i1.jpg", kSavedList, kNoGifYet, description("/x/"));
  const std::string big_key = "/" + std::string(4096 - 76 + 3 - 2, 'k') + "/";
  const std::string big = image_record(big_key, "img3.gif");
  ASSERT_EQ(big.size(), 4096u);
  EXPECT_EQ(read(image_list({big, image_record("/x/", "i2147483647.gif")})), "");
  EXPECT_EQ(exit_code_, -1);
  EXPECT_EQ(saved.jpgsta, 2147483647);
}

TEST_F(ImagesTest, ListsThatEndTheRun) {
  struct Case {
    std::string list;
    std::string message;
  };
  const Case cases[] = {
      {"", "premature end to images.pl!"},
      {"header\n\n" + image_record("/x/", "img3.gif"), "premature end to images.pl!"},
      {"header\n\n1;", "premature end to images.pl!"},
      {"header\n\n" +
           image_record(std::string(1, '/').append(4097 - 76 + 3 - 2, 'k').append("/"), "img3.gif"),
       "record too long!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.list), bell_line("*** picswap: " + c.message)) << c.list.substr(0, 40);
    EXPECT_EQ(exit_code_, 1);
  }
}

// A record of the current converter: SRC after the IMG tag's other
// attributes on their line (gif, png or svg), and its description, the
// record without the markers and without the SRC attribute.
std::string tag_record(const std::string& key, const std::string& image,
                       const std::string& before = "  STYLE=\"h: 1ex; \"") {
  return "$key = q" + key + ";\n$cached_env_img{$key} = q|<IMG\n" + before +
         " SRC=\"|.\"$dir\".q|" + image + "\"\n ALT=\"a\">|; \n";
}
std::string tag_description(const std::string& key,
                            const std::string& before = "  STYLE=\"h: 1ex; \"") {
  return key + ";\n|<IMG\n" + before + "\n ALT=\"a\">|; \n";
}

// The current form: the blank before SRC goes with it, other blanks and
// attributes stay; the image may be a gif, a png or an svg, and the jpeg of
// the same prefix and number stands for it. Both list names are read.
TEST_F(ImagesTest, RecordsWithSrcAmongTheAttributes) {
  struct Case {
    std::string record;
    std::string jpeg;
    int32_t number;
    ImageType type;
    std::string description;
  };
  const Case cases[] = {
      {tag_record("/r/", "img1.gif"), "img1.jpg", 1, ImageType::kGif, tag_description("/r/")},
      {tag_record("/r/", "img12.png"), "img12.jpg", 12, ImageType::kPng, tag_description("/r/")},
      {tag_record("/r/", "_img3.svg"), "_img3.jpg", 3, ImageType::kSvg, tag_description("/r/")},
      // Blanks alone before SRC at the start of a line, several of them.
      {tag_record("/r/", "img4.gif", "  "), "img4.jpg", 4, ImageType::kGif,
       tag_description("/r/", "  ")},
      {tag_record("/r/", "fig05.svg", " A=\"1\"    "), "fig05.jpg", 5, ImageType::kSvg,
       tag_description("/r/", " A=\"1\"    ")},
  };
  for (const char pfx : {'*', '_'}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(pfx + c.record);
      run().table.count = 0;
      run().imgpfx = pfx;
      JpegEntry& jpeg = add_jpeg(c.jpeg, kNewList, kNoGifYet);
      JpegEntry& other = add_jpeg("img2.jpg", kNewList, kNoGifYet);
      EXPECT_EQ(read(image_list({c.record}), pfx == '_' ? "_images.pl" : "images.pl"), "");
      EXPECT_EQ(exit_code_, -1);
      EXPECT_EQ(jpeg.jpgsta, c.number);
      EXPECT_EQ(jpeg.jpgsrc, SrcForm::kAttribute);
      EXPECT_EQ(jpeg.jpgtyp, c.type);
      EXPECT_EQ(file(description_name(c.jpeg)), c.description);
      EXPECT_EQ(other.jpgsta, kNoGifYet);
    }
  }
}

// A jpeg saved from one run finds the same figure's record in the next,
// where the figure has another number: the description holds none.
TEST_F(ImagesTest, SavedJpegFindsItsFigureUnderANewNumber) {
  const std::string robin = tag_record("/robin/", "img1.gif");
  JpegEntry& accepted = add_jpeg("img1.jpg", kNewList, kNoGifYet);
  EXPECT_EQ(read(image_list({tag_record("/berry/", "img2.gif"), robin})), "");
  EXPECT_EQ(accepted.jpgsta, 1);
  const std::string saved = file("img1.jpd");

  run().table.count = 0;
  JpegEntry& again = add_jpeg("img1.jpg", kSavedList, kNoGifYet, saved);
  EXPECT_EQ(read(image_list({tag_record("/wren/", "img1.gif"), tag_record("/berry/", "img3.gif"),
                             tag_record("/robin/", "img2.gif")})),
            "");
  EXPECT_EQ(again.jpgsta, 2);
  EXPECT_EQ(again.jpgsrc, SrcForm::kAttribute);
}

// A record with SRC on a line of its own is read as before, also when the
// same text stands after attributes on a later line.
TEST_F(ImagesTest, SrcOnALineOfItsOwnComesFirst) {
  JpegEntry& img3 = add_jpeg("img3.jpg", kNewList, kNoGifYet);
  const std::string record =
      "$key = q/x/;\n$cached_env_img{$key} = q|<IMG\n SRC=\"|.\"$dir\".q|img3.gif\"\n"
      " ALT=\"x\" SRC=\"|.\"$dir\".q|img4.gif\">|;\n";
  EXPECT_EQ(read(image_list({record})), "");
  EXPECT_EQ(img3.jpgsta, 3);
  EXPECT_EQ(img3.jpgsrc, SrcForm::kOwnLine);
  EXPECT_EQ(file("img3.jpd"), "/x/;\n|<IMG\n ALT=\"x\" SRC=\"|.\"$dir\".q|img4.gif\">|;\n");
}

// A thumbnail of the current converter anchors with <A ID="figure and puts
// two blanks before SRC: the anchor goes through "<IMG" and the character
// after it, and the record is matched under both names.
TEST_F(ImagesTest, ThumbnailWithAnIdAnchor) {
  JpegEntry& thumb = add_jpeg("Timg2.jpg", kNewList, kNoGifYet);
  JpegEntry& image = add_jpeg("img2.jpg", kSavedList, kNoGifYet, "/w/;\n| \n ALT=\"w\"></A>|; \n");
  const std::string record =
      "$key = q/w/;\n$cached_env_img{$key} = q|<A ID=\"figure7\"\n HREF=\"img2.gif\"><IMG\n"
      "  SRC=\"|.\"$dir\".q|Timg2.gif\"\n ALT=\"w\"></A>|; \n";
  EXPECT_EQ(read(image_list({record})), "");
  EXPECT_EQ(thumb.jpgsta, 2);
  EXPECT_EQ(image.jpgsta, 2);
  EXPECT_EQ(image.jpgsrc, SrcForm::kAttribute);
  EXPECT_EQ(file("Timg2.jpd"), "/w/;\n| \n ALT=\"w\"></A>|; \n");
}

// The current form's names are checked as gif names are, with the same
// messages; excerpts show the record as reduced so far.
TEST_F(ImagesTest, MalformedRecordsOfTheCurrentForm) {
  const std::string head =
      "$key = q/x/;\n$cached_env_img{$key} = q|<IMG\n A=\"1\" SRC=\"|.\"$dir\".q|";
  struct Case {
    std::string record;
    std::string message;
  };
  const Case cases[] = {
      {head + "img.png\"\n>|;\n",
       "missing image in images.pl: /x/;\n|<IMG\n A=\"1\" SRC=\"|.\"$dir\".q|...!"},
      {head + "abcdefghijk1.svg\"\n>|;\n",
       "image name too long in images.pl: /x/;\n|<IMG\n A=\"1\" SRC=\"|.\"$d...!"},
      {head + "img3.jpg\"\n>|;\n",
       "image name corrupt in images.pl: /x/;\n|<IMG\n A=\"1\" SRC=\"|.\"$di...!"},
      {head + "img3.SVG\"\n>|;\n",
       "image name corrupt in images.pl: /x/;\n|<IMG\n A=\"1\" SRC=\"|.\"$di...!"},
      {head + "img0.png\"\n>|;\n", "unnumbered gif file name \"img0.png\" in images.pl!"},
      {head + "5img.svg\"\n>|;\n", "gif file name \"5img.svg\" may not start with a digit!"},
      // No blank before SRC: no SRC in either form.
      {"$key = q/x/;\n$cached_env_img{$key} = q|<IMG\nA=\"1\"SRC=\"|.\"$dir\".q|img3.gif\"\n>|;\n",
       "missing SRC in images.pl: /x/;\n|<IMG\nA=\"1\"SRC=\"|.\"$dir\".q|img3...!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(image_list({c.record})), bell_line("*** picswap: " + c.message)) << c.record;
    EXPECT_EQ(exit_code_, 1) << c.record;
  }
}

// A record of the converter without dvipng: SRC on a line of its own after
// a STYLE line, the value ending with the image's size.
std::string own_line_record(const std::string& key, const std::string& image,
                            const std::string& opening = "<IMG\n STYLE=\"\"") {
  return "$key = q" + key + ";\n$cached_env_img{$key} = q|" + opening + "\n SRC=\"|.\"$dir\".q|" +
         image + "\"\n ALT=\"$h$\">;WIDTH=\"13\" HEIGHT=\"15\"|; \n";
}

// png and svg images in the older form, and a thumbnail anchored with
// <A ID="figure: the anchor goes through "<IMG" and the character after
// it, and the full image's jpeg keeps the anchor's link as the page holds
// it, so that the page's link can point to the jpeg. The thumbnail's own
// jpeg keeps no link.
TEST_F(ImagesTest, OwnLinePngSvgAndIdAnchoredThumbnail) {
  JpegEntry& png = add_jpeg("_img1.jpg", kNewList, kNoGifYet);
  JpegEntry& svg = add_jpeg("img2.jpg", kNewList, kNoGifYet);
  JpegEntry& thumb = add_jpeg("Timg4.jpg", kNewList, kNoGifYet);
  JpegEntry& full = add_jpeg("img4.jpg", kNewList, kNoGifYet);
  const std::string thumbnail = own_line_record(
      "/lens/", "Timg4.gif", "<A ID=\"figure15\"\n HREF=\"img4.gif\"><IMG\n WIDTH=\"153\"");
  EXPECT_EQ(read(image_list({own_line_record("/h/", "_img1.png"),
                             own_line_record("/e/", "img2.svg"), thumbnail})),
            "");
  EXPECT_EQ(exit_code_, -1);
  EXPECT_EQ(png.jpgsta, 1);
  EXPECT_EQ(png.jpgsrc, SrcForm::kOwnLine);
  EXPECT_EQ(png.jpgtyp, ImageType::kPng);
  EXPECT_EQ(file("_img1.jpd"),
            "/h/;\n|<IMG\n STYLE=\"\"\n ALT=\"$h$\">;WIDTH=\"13\" HEIGHT=\"15\"|; \n");
  EXPECT_EQ(svg.jpgtyp, ImageType::kSvg);
  EXPECT_EQ(svg.jpglnk.length, 0);
  EXPECT_EQ(thumb.jpgsta, 4);
  EXPECT_EQ(thumb.jpglnk.length, 0);
  EXPECT_EQ(full.jpgsta, 4);
  EXPECT_EQ(full.jpgsrc, SrcForm::kOwnLine);
  EXPECT_EQ(full.jpglnk.view(), "<A ID=\"figure15\"\n HREF=\"img4.gif\"");
  const std::string lens =
      "/lens/;\n| WIDTH=\"153\"\n ALT=\"$h$\">;WIDTH=\"13\" HEIGHT=\"15\"|; \n";
  EXPECT_EQ(file("Timg4.jpd"), lens);
  EXPECT_EQ(file("img4.jpd"), lens);

  // The next conversion numbers the figure and its anchor anew: both saved
  // jpegs find it, and the full image's jpeg the new link.
  run().table.count = 0;
  JpegEntry& saved_thumb = add_jpeg("Timg4.jpg", kSavedList, kNoGifYet, lens);
  JpegEntry& saved_full = add_jpeg("img4.jpg", kSavedList, kNoGifYet, lens);
  EXPECT_EQ(read(image_list({own_line_record("/h/", "img1.gif"),
                             own_line_record("/lens/", "Timg5.gif",
                                             "<A ID=\"figure20\"\n HREF=\"img5.gif\"><IMG\n "
                                             "WIDTH=\"153\"")})),
            "");
  EXPECT_EQ(saved_thumb.jpgsta, 5);
  EXPECT_EQ(saved_full.jpgsta, 5);
  EXPECT_EQ(saved_full.jpglnk.view(), "<A ID=\"figure20\"\n HREF=\"img5.gif\"");
}

// A thumbnail whose anchor links to another image than its own: no link
// is kept. The older form's NAME anchor keeps its HREF as well.
TEST_F(ImagesTest, ThumbnailLinksKeptOnlyToTheirOwnFullImage) {
  JpegEntry& other = add_jpeg("img4.jpg", kNewList, kNoGifYet);
  JpegEntry& older = add_jpeg("img6.jpg", kNewList, kNoGifYet);
  EXPECT_EQ(
      read(image_list(
          {image_record("/a/", "Timg4.gif", "<A NAME=\"figure1\" HREF=\"img9.gif\"><IMG x"),
           image_record("/b/", "Timg6.gif", "<A NAME=\"figure2\" HREF=\"img6.gif\"><IMG x")})),
      "");
  EXPECT_EQ(other.jpgsta, 4);
  EXPECT_EQ(other.jpglnk.length, 0);
  EXPECT_EQ(older.jpgsta, 6);
  EXPECT_EQ(older.jpglnk.view(), "<A NAME=\"figure2\" HREF=\"img6.gif\"");
  EXPECT_EQ(file("img6.jpd"), "/b/;\n|x\n >|;\n");
}

// An external image: no SRC, only a link to the image, with or without the
// folder's mark. The description leaves out the anchor through the HREF
// value, whose ID the converter numbers anew in every conversion; the jpeg
// keeps the link as the page holds it.
TEST_F(ImagesTest, LinkedImages) {
  struct Case {
    std::string href;
    std::string link;
  };
  const Case cases[] = {
      {"HREF=\"img3.gif\"", "<A ID=\"tex2html_wrap_inline69\"\n HREF=\"img3.gif\""},
      {"HREF=\"|.\"$dir\".q|img3.gif\"", "<A ID=\"tex2html_wrap_inline69\"\n HREF=\"img3.gif\""},
  };
  const std::string described =
      "/A=frac{1}{2},s,w;MSF=1.6;AAT/;\n|>[IMAGE gif]</A>;WIDTH=\"139\" "
      "HEIGHT=\"40\"|; \n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href);
    run().table.count = 0;
    JpegEntry& jpeg = add_jpeg("img3.jpg", kNewList, kNoGifYet);
    JpegEntry& saved = add_jpeg("img1.jpg", kSavedList, kNoGifYet, described);
    const std::string record =
        "$key = q/A=frac{1}{2},s,w;MSF=1.6;AAT/;\n$cached_env_img{$key} = q|<A "
        "ID=\"tex2html_wrap_inline69\"\n " +
        c.href + ">[IMAGE gif]</A>;WIDTH=\"139\" HEIGHT=\"40\"|; \n";
    const std::string renumbered =
        "$key = q/A=frac{1}{2},s,w;MSF=1.6;AAT/;\n$cached_env_img{$key} = q|<A "
        "ID=\"tex2html_wrap_inline71\"\n HREF=\"img4.gif\">[IMAGE gif]</A>;WIDTH=\"139\" "
        "HEIGHT=\"40\"|; \n";
    EXPECT_EQ(read(image_list({record, renumbered})), "");
    EXPECT_EQ(exit_code_, -1);
    EXPECT_EQ(jpeg.jpgsta, 3);
    EXPECT_EQ(jpeg.jpgsrc, SrcForm::kLinked);
    EXPECT_EQ(jpeg.jpglnk.view(), c.link);
    EXPECT_EQ(file("img3.jpd"), described);
    EXPECT_EQ(saved.jpgsta, 4);
    EXPECT_EQ(saved.jpglnk.view(), "<A ID=\"tex2html_wrap_inline71\"\n HREF=\"img4.gif\"");
  }
  // A link outside an anchor's tag: only the HREF text goes.
  run().table.count = 0;
  add_jpeg("img8.jpg", kNewList, kNoGifYet);
  EXPECT_EQ(read(image_list({"$key = q/k/;\n$cached_env_img{$key} = q|<B>\n HREF=\"img8.gif\">"
                             "[IMAGE gif]</B>|; \n"})),
            "");
  EXPECT_EQ(file("img8.jpd"), "/k/;\n|<B>\n>[IMAGE gif]</B>|; \n");
}

// A record with a number where the image name stands (the converter's
// thumbnail scale when its image tool made no thumbnail) is skipped with a
// warning naming its key; the records after it are read. A name that is
// wrong in another way still ends the run.
TEST_F(ImagesTest, RecordNamingNoImageIsSkipped) {
  JpegEntry& lens = add_jpeg("img4.jpg", kNewList, kNoGifYet);
  JpegEntry& after = add_jpeg("img9.jpg", kNewList, kNoGifYet);
  const std::string key = "/{figure}{centering{htmlimage{thumbnail=0.4}includegraphics[width=4cm]/";
  const std::string scale =
      "$key = q" + key +
      ";\n$cached_env_img{$key} = q|<A ID=\"figure15\"\n HREF=\"img4.gif\"><IMG\n"
      "  STYLE=\"vertical-align:height: 43.08ex; \"\n SRC=\"|.\"$dir\".q|0.4\"\n ALT=\"x\"></A>|; "
      "\n";
  const std::string warning =
      "picswap: record naming no image skipped: " + key.substr(0, 79 - 41 - 3) + "...\n";
  EXPECT_EQ(read(image_list({scale, image_record("/n/", "img9.gif")})), warning);
  EXPECT_EQ(exit_code_, -1);
  EXPECT_EQ(lens.jpgsta, kNoGifYet);
  EXPECT_EQ(after.jpgsta, 9);
  // A short key is shown whole, and the other forms skip the same way.
  EXPECT_EQ(read(image_list({image_record("/k/", "1"), tag_record("/k/", "0.25")})),
            "picswap: record naming no image skipped: /k/;...\n"
            "picswap: record naming no image skipped: /k/;...\n");
  EXPECT_EQ(exit_code_, -1);
  EXPECT_EQ(read(image_list({image_record("/k/", "0.4x")})),
            bell_line("*** picswap: missing image in images.pl: /k/;\n|<IMG\n"
                      " SRC=\"|.\"$dir\".q|0.4x\"\n...!"));
  EXPECT_EQ(exit_code_, 1);
}

// With a document's name as prefix the list is that name and "images.pl".
TEST_F(ImagesTest, ListNamedAfterTheDocument) {
  JpegEntry& jpeg = add_jpeg("kites-img3.jpg", kNewList, kNoGifYet);
  const std::string name = "kites-";
  ListPrefix prefix;
  std::copy(name.begin(), name.end(), prefix.text.begin());
  prefix.length = static_cast<int32_t>(name.size());
  run().imgpfx = prefix;
  EXPECT_EQ(read(image_list({tag_record("/r/", "kites-img3.gif")}), "kites-images.pl"), "");
  EXPECT_EQ(jpeg.jpgsta, 3);
  EXPECT_EQ(prefix.list_name(), "kites-images.pl");
  EXPECT_EQ(ListPrefix('_').list_name(), "_images.pl");
  EXPECT_EQ(ListPrefix('*').list_name(), "images.pl");
}

TEST_F(ImagesTest, MissingListAndUnreadableList) {
  run().imgpfx = '_';
  const auto read_list = [] { read_image_list(run()); };
  EXPECT_EQ(output_of(read_list), "\a*** File not found: _images.pl.\n");
  EXPECT_EQ(exit_code_, 1);
  // A folder of that name opens but cannot be read; on Windows it does not
  // open.
  ASSERT_TRUE(std::filesystem::create_directory(path("_images.pl")));
  EXPECT_EQ(output_of(read_list), testsupport::kWindows
                                      ? "\a*** Unable to open file _images.pl.\n"
                                      : bell_line("*** picswap: error reading images.pl!"));
  EXPECT_EQ(exit_code_, 1);
}

}  // namespace
}  // namespace picswap
