// SPDX-License-Identifier: MIT
// End-to-end tests of picswap: a document folder with its control file,
// image list, pages and saved jpegs is built in a temporary folder, the
// built program is run there with piped keys, and its screen, exit code
// and every file it writes are compared byte for byte.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/key_screen.h"
#include "tests/support/key_sequences.h"
#include "tests/support/message_lines.h"
#include "tests/support/picswap_runs.h"
#include "tests/support/run.h"

namespace {

using namespace testsupport::picswap_runs;
using testsupport::bell_line;
using testsupport::RunOptions;
using testsupport::RunResult;

const std::string kExampleBatch =
    "@echo off\n"
    "del img5.jpg\n"
    "if exist img5.jpg goto perr\n"
    "move /y node1.newh node1.html\n"
    "if exist node1.newh goto perr\n"
    "move savjpegs\\img3.jpg .\\img7.jpg\n"
    "if not exist img7.jpg goto perr\n"
    "move savjpegs\\img3.jpd .\\img7.jpd\n"
    "if not exist img7.jpd goto perr\n"
    "del savjpegs\\fig1.jpg\n"
    "if exist savjpegs\\fig1.jpg goto perr\n"
    "del savjpegs\\fig1.jpd\n"
    "if exist savjpegs\\fig1.jpd goto perr\n" +
    kBatchEnd;

const std::string kExampleCsh =
    "#!/bin/csh -f\n"
    "rm img5.jpg\n"
    "if (-f img5.jpg) goto perr\n"
    "mv node1.newh node1.html\n"
    "if (-f node1.newh) goto perr\n"
    "mv savjpegs/img3.jpg ./img7.jpg\n"
    "if !(-f img7.jpg) goto perr\n"
    "mv savjpegs/img3.jpd ./img7.jpd\n"
    "if !(-f img7.jpd) goto perr\n"
    "rm savjpegs/fig1.jpg\n"
    "if (-f savjpegs/fig1.jpg) goto perr\n"
    "rm savjpegs/fig1.jpd\n"
    "if (-f savjpegs/fig1.jpd) goto perr\n" +
    kCshEnd;

TEST(Picswap, WorkedExampleByteForByte) {
  Folder f;
  make_example(f);
  const RunResult r = f.run("yn");
  EXPECT_EQ(r.out, asked("img2.jpg", "", 'y') + asked("img5.jpg", "", 'n'));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.get("picswap2.bat"), batch(kExampleBatch));
  EXPECT_EQ(f.get("picswap2"), kExampleCsh);
  EXPECT_EQ(f.get("img2.jpd"), description("Figure two"));
  EXPECT_EQ(f.get("node1.newh"), kExampleNode1);
  EXPECT_FALSE(f.has("node2.newh"));
  EXPECT_FALSE(f.has("img5.jpd"));
  // picswap itself moves nothing.
  EXPECT_EQ(f.get("node1.html"),
            page({"img2.gif", "img9.gif", "img7.gif"}) + "<IMG SRC=\"img2.gif\">\n");
  EXPECT_TRUE(f.has("img5.jpg"));
  EXPECT_TRUE(f.has("savjpegs/img3.jpg"));
}

// Three new jpegs, all with gifs, and keys that settle them.
TEST(Picswap, DialogueKeys) {
  struct Case {
    const char *what;
    std::string keys;
    std::string screen;
    std::string declined;  // the csh delete lines, in list order
  };
  const std::vector<Case> cases = {
      {"q declines this and every further jpeg after one question", "q", asked("img1.jpg", "", 'q'),
       csh_rm("img1.jpg") + csh_rm("img2.jpg") + csh_rm("img3.jpg")},
      {"a accepts this and every further jpeg", "na",
       asked("img1.jpg", "", 'n') + asked("img2.jpg", "", 'a'), csh_rm("img1.jpg")},
      {"capital letters count as small ones", "YNy",
       asked("img1.jpg", "", 'y') + asked("img2.jpg", "", 'n') + asked("img3.jpg", "", 'y'),
       csh_rm("img2.jpg")},
      {"other keys and Enter are refused, the question drawn again", "x\r q",
       asked("img1.jpg", "x\r ", 'q'),
       csh_rm("img1.jpg") + csh_rm("img2.jpg") + csh_rm("img3.jpg")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    f.put("picswap.ind", "*\n/\nimg1.jpg\nimg2.jpg\nimg3.jpg\n\n\n");
    f.put("images.pl",
          image_list({{"one", "img1.gif"}, {"two", "img2.gif"}, {"three", "img3.gif"}}));
    const RunResult r = f.run(c.keys);
    EXPECT_EQ(r.out, c.screen);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(f.get("picswap2"), kCshStart + c.declined + kCshEnd);
  }
}

// A key a terminal sends as an escape sequence never answers the
// question: the cursor keys do nothing on a question without a default,
// every other sequence rings once; the next key answers.
TEST(Picswap, EscapeSequencesAnswerNothing) {
  for (const testsupport::EscapeKeyCase &c : testsupport::escape_key_cases()) {
    SCOPED_TRACE(c.name);
    Folder f;
    f.put("picswap.ind", "*\n/\nimg1.jpg\nimg2.jpg\n\n\n");
    f.put("images.pl", image_list({{"one", "img1.gif"}, {"two", "img2.gif"}}));
    const RunResult r = f.run(c.bytes + "q");
    EXPECT_EQ(r.out,
              kExplained + question("img1.jpg") + (c.bad_in_key_question ? "\a" : "") + "q\r\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(f.get("picswap2"), kCshStart + csh_rm("img1.jpg") + csh_rm("img2.jpg") + kCshEnd);
  }
}

// A key that a UTF-8 terminal sends as several bytes (an accented letter,
// an emoji) is one refused key in a UTF-8 locale: one bell, one redraw.
// In the C locale each of its bytes is refused on its own.
TEST(PicswapUtf8, KeyOfSeveralBytesIsOneRefusedKey) {
  const struct {
    const char *locale;
    std::string keys;
    std::string refused;  // one byte for each redraw
  } cases[] = {
      {"C.UTF-8", "\xc3\xa9y", "."},
      {"C.UTF-8", "\xf0\x9f\x98\x80\xc3y", ".."},  // an emoji, then a cut sequence
      {"C", "\xc3\xa9y", ".."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.locale + (" " + c.refused));
    Folder f;
    f.put("picswap.ind", "*\n/\nimg1.jpg\n\n\n");
    f.put("images.pl", image_list({{"one", "img1.gif"}}));
    const RunResult r = f.run(c.keys, c.locale);
    EXPECT_EQ(r.out, asked("img1.jpg", c.refused, 'y'));
    EXPECT_EQ(r.exit_code, 0);
  }
}

TEST(Picswap, LongestNameGetsAShorterQuestion) {
  Folder f;
  f.put("picswap.ind", "*\n/\nabcdefghi1.jpg\n\n\n");
  f.put("images.pl", image_list({}));
  const RunResult r = f.run("n");
  const std::string shown =
      "Do you want to use image abcdefghi1.jpg instead of the gif? [y/n/a/q]:";
  EXPECT_EQ(shown.find(':') + 1, 70u);
  EXPECT_EQ(r.out, kExplained + testsupport::key_prompt(shown) + "n\r\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.get("picswap2"), kCshStart + csh_rm("abcdefghi1.jpg") + kCshEnd);
}

// A control file whose lists break a rule: the run stops at that name with
// its message, before any jpeg is asked about, and leaves no script. A
// name given twice, in one list or in both, is such a name: the scripts
// of its two entries could delete or overwrite a jpeg that was accepted.
TEST(Picswap, NameChecks) {
  struct Case {
    std::string lists;  // the lines after the two header lines
    std::string text;   // the message
  };
  const std::vector<Case> cases = {
      {"abcdefghij1.jpgX\n",
       "*** picswap: jpeg file name \"abcdefghij1.jpg\" "
       "too long in picswap.ind!"},
      {"abcdefghij12.jpg\n",
       "*** picswap: jpeg file name \"abcdefghij12.jp\" "
       "too long in picswap.ind!"},
      {" img1.jpg\n",
       "*** picswap: invalid jpeg file name \" img1.jpg     \" "
       "in picswap.ind!"},
      {"IMG1.JPG\n",
       "*** picswap: invalid jpeg file name \"IMG1.JPG       \" "
       "in picswap.ind!"},
      {"img1.gif\n",
       "*** picswap: invalid jpeg file name \"img1.gif       \" "
       "in picswap.ind!"},
      {"img1.jpg\r\n",
       "*** picswap: invalid jpeg file name \"img1.jpg?      "
       "\" in picswap.ind!"},
      {"jpg\n",
       "*** picswap: invalid jpeg file name \"jpg            \" in "
       "picswap.ind!"},
      {"img0.jpg\n", "*** picswap: unnumbered jpeg file name \"img0.jpg\" in picswap.ind!"},
      {".jpg\n", "*** picswap: unnumbered jpeg file name \".jpg\" in picswap.ind!"},
      {"12.jpg\n", "*** picswap: jpeg file name \"12.jpg\" may not start with a digit!"},
      {"img1a.jpg\n", "*** picswap: misnumbered jpeg file name \"img1a.jpg\" in picswap.ind!"},
      {"img1;.jpg\n", "*** picswap: misnumbered jpeg file name \"img1;.jpg\" in picswap.ind!"},
      // Names that would run commands or reach other paths in the scripts.
      {"a;rm1.jpg\n", "*** picswap: unsafe file name \"a;rm1.jpg\" in picswap.ind!"},
      {"$(x)1.jpg\n", "*** picswap: unsafe file name \"$(x)1.jpg\" in picswap.ind!"},
      {"..\\a1.jpg\n", "*** picswap: unsafe file name \"..\\a1.jpg\" in picswap.ind!"},
      {"a/b1.jpg\n", "*** picswap: unsafe file name \"a/b1.jpg\" in picswap.ind!"},
      {"a`b`1.jpg\n", "*** picswap: unsafe file name \"a`b`1.jpg\" in picswap.ind!"},
      {"a\tb1.jpg\n", "*** picswap: unsafe file name \"a?b1.jpg\" in picswap.ind!"},
      {"-rf1.jpg\n", "*** picswap: unsafe file name \"-rf1.jpg\" in picswap.ind!"},
      // The saved list is checked the same way.
      {"\nx|y2.jpg\n", "*** picswap: unsafe file name \"x|y2.jpg\" in picswap.ind!"},
      {"\nimg2.jpeg\n",
       "*** picswap: invalid jpeg file name \"img2.jpeg      "
       "\" in picswap.ind!"},
      // A good name before a bad one is not asked about.
      {"img1.jpg\nimg0.jpg\n",
       "*** picswap: unnumbered jpeg file name \"img0.jpg\" in picswap.ind!"},
      // Names given twice: the first name that repeats an earlier one.
      {"img1.jpg\nimg1.jpg\n",
       "*** picswap: jpeg file name \"img1.jpg\" given twice in picswap.ind!"},
      {"img1.jpg\n\nimg1.jpg\n",
       "*** picswap: jpeg file name \"img1.jpg\" given twice in picswap.ind!"},
      {"\nimg2.jpg\nimg2.jpg\n",
       "*** picswap: jpeg file name \"img2.jpg\" given twice in picswap.ind!"},
      {"b1.jpg\na1.jpg\na1.jpg\nb1.jpg\n",
       "*** picswap: jpeg file name \"a1.jpg\" given twice in picswap.ind!"},
      {"img1.jpg\nimg01.jpg\nimg1.jpg \n",
       "*** picswap: jpeg file name \"img1.jpg\" given twice in picswap.ind!"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lists);
    Folder f;
    f.put("picswap.ind", "*\n/\n" + c.lists + "\n\n");
    const RunResult r = f.run("y");
    EXPECT_EQ(r.out, bell_line(c.text));
    EXPECT_EQ(r.exit_code, 1);
    f.expect_no_script();
  }
}

TEST(Picswap, ControlFileHeaderAndEnd) {
  struct Case {
    const char *what;
    std::string control;  // "<none>": no file at all; "<folder>": a folder of that name
    std::string text;
  };
  const std::string none = "<none>", folder = "<folder>";
  const std::string premature = "*** picswap: premature end to picswap.ind!";
  const std::vector<Case> cases = {
      {"no control file", none, "*** picswap: Unable to open input file picswap.ind?!"},
      {"a folder in its place", folder, "*** picswap: Unable to read input file picswap.ind?!"},
      {"bad prefix", "a:b\n/\n\n\n", "*** picswap: invalid prefix in input file picswap.ind!"},
      {"prefix with a blank inside", "kites x\n/\n\n\n",
       "*** picswap: invalid prefix in input file picswap.ind!"},
      {"prefix after a blank", " kites\n/\n\n\n",
       "*** picswap: invalid prefix in input file picswap.ind!"},
      {"prefix line with a carriage return", "kites-\r\n/\n\n\n",
       "*** picswap: invalid prefix in input file picswap.ind!"},
      {"bad delimiter", "_\n:\n\n\n",
       "*** picswap: invalid directory delimiter in input file picswap.ind !"},
      {"empty file", "", premature},
      {"one line", "*\n", premature},
      // The lists are read to their end before the first question.
      {"new list not closed", "*\n/\nimg1.jpg\n", premature},
      {"saved list not closed", "*\n/\n\nimg3.jpg\n", premature},
      {"saved list never begun", "*\n/\n\n", premature},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    if (c.control == folder) {
      std::filesystem::create_directory(f.path() + "/picswap.ind");
    } else if (c.control != none) {
      f.put("picswap.ind", c.control);
    }
    f.put("savjpegs/img3.jpd", "saved");
    const RunResult r = f.run("n");
    // On Windows a folder does not open as a file.
    const bool unopened = testsupport::kWindows && c.control == folder;
    EXPECT_EQ(r.out, unopened ? bell_line("*** picswap: Unable to open input file picswap.ind?!")
                              : bell_line(c.text));
    EXPECT_EQ(r.exit_code, 1);
    f.expect_no_script();
  }
}

TEST(Picswap, MissingSavedDescriptionNamesItsPath) {
  for (const char *dirdel : {"/", "\\"}) {
    SCOPED_TRACE(dirdel);
    Folder f;
    f.put("picswap.ind", std::string("*\n") + dirdel + "\n\nimg3.jpg\n\n");
    f.put("images.pl", image_list({}));
    const RunResult r = f.run();
    EXPECT_EQ(r.out, "\a*** File not found: savjpegs" + std::string(dirdel) + "img3.jpd.\n");
    EXPECT_EQ(r.exit_code, 1);
  }
}

TEST(Picswap, NoListsOnlyFirstAndLastLines) {
  Folder f;
  // The page list is not read when no jpeg was matched: its missing page
  // does no harm.
  f.put("picswap.ind", "_\n\\\n\n\nmissing.html\n");
  f.put("_images.pl", image_list({{"two", "img2.gif"}}));
  const RunResult r = f.run();
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.get("picswap2.bat"), batch("@echo off\n" + kBatchEnd));
  EXPECT_EQ(f.get("picswap2"), kCshStart + kCshEnd);
}

TEST(Picswap, AcceptedJpegWithoutGifStopsAfterThePages) {
  Folder f;
  f.put("picswap.ind",
        "*\n/\nimg2.jpg\nimg4.jpg\n\n\nnode1.html");  // page list ends at EOF
  f.put("images.pl", image_list({{"two", "img2.gif"}}));
  f.put("node1.html", page({"img2.gif"}));
  const RunResult r = f.run("yy");
  EXPECT_EQ(r.out, asked("img2.jpg", "", 'y') + asked("img4.jpg", "", 'y') +
                       bell_line("*** picswap: created \"img4.jpg\" with no matching gif?!"));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(f.get("node1.newh"), page({"img2.jpg"}));
  EXPECT_EQ(f.get("img2.jpd"), description("two"));
  f.expect_no_script();
}

TEST(Picswap, PageList) {
  struct Case {
    const char *what;
    std::string pages;  // the page list
    std::string csh;    // the page lines of the csh script
  };
  const std::vector<Case> cases = {
      {"ends at the end of the file", "node1.html\nnode2.html",
       csh_page("node1") + csh_page("node2")},
      {"ends at a blank line", "node2.html\n\nnode1.html\n", csh_page("node2")},
      {"rest after .html ignored, lines without .html skipped",
       ".html\nnode1.htm\nnode2.html.bak\n", csh_page("node2")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    f.put("picswap.ind", "*\n/\nimg2.jpg\n\n\n" + c.pages);
    f.put("images.pl", image_list({{"two", "img2.gif"}}));
    f.put("node1.html", page({"img2.gif"}));
    f.put("node2.html", page({"img2.gif", "img2.gif"}));
    const RunResult r = f.run("y");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(f.get("picswap2"), kCshStart + c.csh + kCshEnd);
  }
}

TEST(Picswap, UnsafePageNameRefused) {
  for (const std::string name : {"a;b.html", "../x.html", "$(id).html", "no de.html"}) {
    SCOPED_TRACE(name);
    Folder f;
    f.put("picswap.ind", "*\n/\nimg2.jpg\n\n\nnode1.html\n" + name + "\n");
    f.put("images.pl", image_list({{"two", "img2.gif"}}));
    f.put("node1.html", page({"img2.gif"}));
    const RunResult r = f.run("y");
    const std::string shown = name.substr(0, name.find(".html") + 5);
    EXPECT_EQ(r.out, asked("img2.jpg", "", 'y') + bell_line("*** picswap: unsafe file name \"" +
                                                            shown + "\" in picswap.ind!"));
    EXPECT_EQ(r.exit_code, 1);
    f.expect_no_script();
  }
}

// Carriage returns in the image list are dropped wherever they stand; a
// thumbnail's record loses its anchor and is matched under its own name and
// under the name without the "T".
TEST(Picswap, ImageListWithCarriageReturnsAndAThumbnail) {
  Folder f;
  f.put("picswap.ind", "*\n/\nTimg4.jpg\nimg4.jpg\nimg2.jpg\n\n\nnode1.html\n");
  std::string list = image_list({{"two", "img2.gif"}});
  const std::string thumb =
      "$key = q/thumb/;\n$cached_env_img{$key} = q|<A NAME=\"figure4\"><IMG\n"
      " SRC=\"|.\"$dir\".q|Timg4.gif\"\n >|;\n\n";
  list.insert(list.find("1;"), thumb);
  std::string crlf;
  for (char c : list) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  crlf.insert(crlf.find("two"), "\r");  // inside a line
  f.put("images.pl", crlf);
  f.put("node1.html", page({"Timg4.gif", "img4.gif", "img2.gif"}));
  const RunResult r = f.run("a");
  EXPECT_EQ(r.out, asked("Timg4.jpg", "", 'a'));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.get("img2.jpd"), description("two"));
  EXPECT_EQ(f.get("Timg4.jpd"), "/thumb/;\n| >|;\n");
  EXPECT_EQ(f.get("img4.jpd"), "/thumb/;\n| >|;\n");
  EXPECT_EQ(f.get("node1.newh"), page({"Timg4.jpg", "img4.jpg", "img2.jpg"}));
  EXPECT_EQ(f.get("picswap2"), kCshStart + csh_page("node1") + kCshEnd);
}

// The lists hold at most 999 names followed by their closing blank line.
TEST(Picswap, TooManyJpegs) {
  for (int count : {999, 1000}) {
    SCOPED_TRACE(count);
    Folder f;
    std::string control = "*\n/\n", declined;
    for (int i = 1; i <= count; ++i) {
      const std::string name = std::string("a").append(std::to_string(i)) + ".jpg";
      control += name + "\n";
      declined += csh_rm(name);
    }
    f.put("picswap.ind", control + "\n\n");
    f.put("images.pl", image_list({}));
    const RunResult r = f.run("q");
    if (count == 999) {
      EXPECT_EQ(r.out, asked("a1.jpg", "", 'q'));
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(f.get("picswap2"), kCshStart + declined + kCshEnd);
    } else {
      EXPECT_EQ(r.out, asked("a1.jpg", "", 'q') + bell_line("*** picswap: too many jpegs!"));
      EXPECT_EQ(r.exit_code, 1);
      f.expect_no_script();
    }
  }
}

// An accepted jpeg that no listed page shows is named in one line; the run
// ends as before and writes no page.
TEST(Picswap, AcceptedJpegThatNoListedPageShows) {
  Folder f;
  put_sample(f, "birds-svg");
  f.put("picswap.ind", "*\n/\nimg2.jpg\nimg3.jpg\n\n\nnode2.html\nnode4.html\n");
  const RunResult r = f.run("yy");
  EXPECT_EQ(r.out, asked("img2.jpg", "", 'y') + asked("img3.jpg", "", 'y') +
                       "picswap: no listed page shows img2.svg (img2.jpg)\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(f.get("picswap2"), kCshStart + csh_page("node2") + kCshEnd);
  EXPECT_FALSE(f.has("node4.newh"));
  EXPECT_TRUE(f.has("img2.jpd"));
}

}  // namespace
