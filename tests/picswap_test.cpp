// SPDX-License-Identifier: MIT
// End-to-end tests of picswap: a document folder with its control file,
// image list, pages and saved jpegs is built in a temporary folder, the
// built program is run there with piped keys, and its screen, exit code
// and every file it writes are compared byte for byte. The csh script it
// writes is run with a real csh where one is installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/csh.h"
#include "tests/support/key_screen.h"
#include "tests/support/key_sequences.h"
#include "tests/support/message_lines.h"
#include "tests/support/run.h"
#include "tests/support/platform.h"

namespace {

using testsupport::bell_line;
using testsupport::file_exists;
using testsupport::read_file;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

// The three lines before every question, and the question drawn for a name.
const std::string kExplained =
    "Press [y] to use the jpeg version or [n] to keep the gif version.  Press "
    "[a]\n"
    "to use all further jpeg versions, [q] to keep all further gif versions.  "
    "You\n"
    "may want to load the jpegs and gifs in an image viewer to decide.\n";

std::string question(const std::string &name) {
  const std::string tail = name.size() < 14 ? " instead of the gif version? [y/n/a/q]:"
                                            : " instead of the gif? [y/n/a/q]:";
  return testsupport::key_prompt("Do you want to use image " + name + tail);
}

// One whole question about a name: the keys refused first, then the one
// taken (echoed in small letters).
std::string asked(const std::string &name, const std::string &refused, char taken) {
  std::string screen = kExplained + question(name);
  for (size_t i = 0; i < refused.size(); ++i) screen += "\a\r" + question(name);
  return screen + std::string(1, taken) + "\r\n";
}

// An image-list record for a gif, and what is left of it once reduced.
std::string record(const std::string &key, const std::string &gif) {
  return "$key = q/" + key + "/;\n$cached_env_img{$key} = q|<IMG\n SRC=\"|.\"$dir\".q|" + gif +
         "\"\n >|;\n";
}
std::string description(const std::string &key) { return "/" + key + "/;\n|<IMG\n >|;\n"; }

// An image list: its header, the records of the gifs (key, gif name), "1;".
std::string image_list(const std::vector<std::pair<std::string, std::string>> &gifs) {
  std::string text = "# image list\n$dir = \".\";\n\n";
  for (const auto &[key, gif] : gifs) text += record(key, gif) + "\n";
  return text + "1;\n";
}

// A page showing the gifs, each as a converter writes an image.
std::string page(const std::vector<std::string> &gifs) {
  std::string text = "<HTML><BODY>\n";
  for (const std::string &gif : gifs) text += "<P><IMG\n SRC=\"" + gif + "\"\n ALT=\"x\"></P>\n";
  return text + "</BODY></HTML>\n";
}

// The batch script as the build writes it: CR LF line ends in the
// Windows build, for cmd; line feeds everywhere else.
std::string batch(const std::string &lines) {
#ifdef _WIN32
  std::string text;
  for (const char ch : lines) text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return text;
#else
  return lines;
#endif
}

// The last lines of both scripts.
const std::string kBatchEnd =
    "call C:\\kvxsup\\var\\deldir.bat savjpegs\n"
    "if exist savjpegs\\* goto perr\n"
    "goto end\n"
    ":perr\n"
    "echo *** picswap2: an unexplained error "
    "occurred.  Check disk and file attributes.\n"
    ":end\n";
const std::string kCshEnd =
    "rm -r savjpegs\n"
    "if (-d savjpegs) goto perr\n"
    "goto end\n"
    "perr:\n"
    "echo '*** picswap2: an unexplained error "
    "occurred.  Check disk and file attributes.'\n"
    "end:\n";
const std::string kCshStart = "#!/bin/csh -f\n";

std::string csh_rm(const std::string &name) {
  return "rm " + name + "\nif (-f " + name + ") goto perr\n";
}
std::string csh_page(const std::string &stem) {
  return "mv " + stem + ".newh " + stem + ".html\nif (-f " + stem + ".newh) goto perr\n";
}

// A document folder in a temporary folder.
class Folder {
 public:
  void put(const std::string &name, const std::string &text) const {
    const std::filesystem::path path = dir_.file(name);
    std::filesystem::create_directories(path.parent_path());
    testsupport::write_file(path.string(), text);
  }
  std::string get(const std::string &name) const { return read_file(dir_.file(name)); }
  bool has(const std::string &name) const { return file_exists(dir_.file(name)); }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto &e : std::filesystem::directory_iterator(dir_.path())) {
      found.push_back(e.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  // A run that stopped leaves no script, not even a temporary one.
  void expect_no_script() const {
    for (const std::string &name : names()) {
      EXPECT_EQ(name.find("picswap2"), std::string::npos) << name;
    }
  }
  const std::string &path() const { return dir_.path(); }

  RunResult run(const std::string &keys = "", const std::string &locale = "C") const {
    RunOptions options;
    options.cwd = dir_.path();
    options.input = keys;
    options.locale = locale;
    RunResult r = testsupport::run_program(PICSWAP_BIN, {}, options);
    EXPECT_EQ(r.err, "");
    return r;
  }

 private:
  TempDir dir_;
};

// The folder of the worked example: img2.jpg and img5.jpg new, img3.jpg and
// fig1.jpg saved; img3's saved description is that of img7.gif's record,
// fig1's matches no record; node1 shows img2.gif and img7.gif, node2
// neither.
const std::string kExampleControl =
    "*\n/"
    "\nimg2.jpg\nimg5.jpg\n\nimg3.jpg\nfig1.jpg\n\nnode1.html\nnode2.html\n";

void make_example(const Folder &f) {
  f.put("picswap.ind", kExampleControl);
  f.put("images.pl", image_list({{"Figure two", "img2.gif"},
                                 {"Figure five", "img5.gif"},
                                 {"Figure seven", "img7.gif"},
                                 {"Figure nine", "img9.gif"}}));
  f.put("img2.jpg", "jpeg 2");
  f.put("img5.jpg", "jpeg 5");
  f.put("savjpegs/img3.jpg", "jpeg 3");
  f.put("savjpegs/img3.jpd", description("Figure seven"));
  f.put("savjpegs/fig1.jpg", "jpeg f1");
  f.put("savjpegs/fig1.jpd", description("Figure one"));
  f.put("node1.html", page({"img2.gif", "img9.gif", "img7.gif"}) + "<IMG SRC=\"img2.gif\">\n");
  f.put("node2.html", page({"img9.gif"}));
}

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

// node1 with the gifs of matched jpegs swapped where they follow SRC=" at
// the start of a line; the img2.gif in the middle of a line stays.
const std::string kExampleNode1 =
    page({"img2.jpg", "img9.gif", "img7.jpg"}) + "<IMG SRC=\"img2.gif\">\n";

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

#ifndef _WIN32  // POSIX only: a csh runs the script (.ci/windows runs the batch file under wine cmd)
// The worked example after its picswap run, and its csh script run in a
// copy of the folder; skipped where no csh is installed.
class CshScript : public ::testing::Test {
 protected:
  void SetUp() override {
    csh_ = testsupport::find_csh();
    if (csh_.empty()) GTEST_SKIP() << "no csh or tcsh installed";
    make_example(run_);
    ASSERT_EQ(run_.run("yn").exit_code, 0);
  }
  RunResult run_script() {
    std::filesystem::copy(run_.path(), copy_.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    RunOptions options;
    options.cwd = copy_.path();
    return testsupport::run_program(csh_, {"-f", "picswap2"}, options);
  }

  std::string csh_;
  Folder run_, copy_;
};

TEST_F(CshScript, DoesTheMoves) {
  const RunResult r = run_script();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(copy_.get("node1.html"), kExampleNode1);
  EXPECT_FALSE(copy_.has("node1.newh"));
  EXPECT_EQ(copy_.get("node2.html"), page({"img9.gif"}));
  EXPECT_FALSE(copy_.has("img5.jpg"));
  EXPECT_EQ(copy_.get("img2.jpg"), "jpeg 2");
  EXPECT_EQ(copy_.get("img2.jpd"), description("Figure two"));
  EXPECT_EQ(copy_.get("img7.jpg"), "jpeg 3");
  EXPECT_EQ(copy_.get("img7.jpd"), description("Figure seven"));
  EXPECT_FALSE(copy_.has("savjpegs"));
}

TEST_F(CshScript, ReportsAFailedMove) {
  std::filesystem::remove(run_.path() + "/savjpegs/img3.jpg");  // its move must fail
  const RunResult r = run_script();
  EXPECT_EQ(r.out,
            "*** picswap2: an unexplained error occurred.  Check disk and file attributes.\n");
  EXPECT_FALSE(copy_.has("img7.jpg"));
  // The script stopped there: the saved jpegs are still all in place.
  EXPECT_TRUE(copy_.has("savjpegs/img3.jpd"));
  EXPECT_TRUE(copy_.has("savjpegs/fig1.jpg"));
}
#endif  // _WIN32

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
       "*** picswap: invalid jpeg file name \"img1.jpg\r      "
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
      {"a\tb1.jpg\n", "*** picswap: unsafe file name \"a\tb1.jpg\" in picswap.ind!"},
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
      {"bad prefix", "+\n/\n\n\n", "*** picswap: invalid prefix in input file picswap.ind!"},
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

#ifndef _WIN32  // POSIX only: a file-size limit
// A script line that cannot be written ends the run: here the batch file
// reaches the file size limit at the third declined jpeg.
TEST(Picswap, ScriptWriteFailureEndsTheRun) {
  Folder f;
  f.put("picswap.ind", "*\n/\na1.jpg\na2.jpg\na3.jpg\n\n\n");
  RunOptions options;
  options.cwd = f.path();
  options.input = "q";
  options.file_size_limit = 100;
  const RunResult r = testsupport::run_program(PICSWAP_BIN, {}, options);
  EXPECT_EQ(r.out, asked("a1.jpg", "", 'q') +
                       bell_line("*** picswap: Unable to write to file?! Check disk!"));
  EXPECT_EQ(r.exit_code, 1);
  f.expect_no_script();
}
#endif  // _WIN32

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

// Documents made by a current converter (examples/converter): records and
// pages with SRC after the IMG tag's other attributes on a line. Each
// sample is run on a copy, as a user runs it: the first figure's jpeg and
// the fourth's accepted, the third's declined, then the csh script.
namespace fs = std::filesystem;

const std::string kConverted = std::string(TESTS_DIR) + "/../examples/converter/";

struct Sample {
  std::string folder;
  std::string control_prefix;  // line 1 of picswap.ind
  std::string stem;            // the images' names before their numbers
  std::string ending;          // the converter's image type
};

void PrintTo(const Sample &s, std::ostream *os) { *os << s.folder; }

const Sample kSamples[] = {
    {"birds", "*", "img", ".gif"},
    {"garden", "_", "_img", ".gif"},
    {"birds-svg", "*", "img", ".svg"},
};

// The pages of a folder, sorted by name.
std::vector<std::string> pages_of(const std::string &folder) {
  std::vector<std::string> pages;
  for (const fs::directory_entry &e : fs::directory_iterator(folder)) {
    if (e.path().extension() == ".html") pages.push_back(e.path().filename().string());
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

// A copy of the sample, with an empty savjpegs as a first run has it.
void put_sample(const Folder &f, const std::string &folder) {
  fs::copy(kConverted + folder, f.path(), fs::copy_options::recursive);
  fs::create_directory(f.path() + "/savjpegs");
}

std::string page_list(const Folder &f) {
  std::string list;
  for (const std::string &page : pages_of(f.path())) list += page + "\n";
  return list;
}

// The text with every ` SRC="` of the image name put as the jpeg's name.
std::string shows_jpeg(std::string text, const std::string &image) {
  const std::string from = " SRC=\"" + image + "\"";
  const std::string to = from.substr(0, from.size() - 5) + ".jpg\"";
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
  }
  return text;
}

#ifndef _WIN32  // POSIX only: a csh runs each sample's script
// Runs the csh script, which ends by removing savjpegs, and checks that it
// did its work without a word.
void run_csh(const Folder &f, const std::string &csh) {
  RunOptions options;
  options.cwd = f.path();
  const RunResult r = testsupport::run_program(csh, {"-f", "picswap2"}, options);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 0);
}

class ConverterDocument : public ::testing::TestWithParam<Sample> {
 protected:
  void SetUp() override {
    csh_ = testsupport::find_csh();
    if (csh_.empty()) GTEST_SKIP() << "no csh or tcsh installed";
  }
  std::string name(int number, const std::string &ending) const {
    return GetParam().stem + std::to_string(number) + ending;
  }
  std::string csh_;
};

TEST_P(ConverterDocument, PagesShowTheAcceptedJpegs) {
  const Sample &s = GetParam();
  Folder f;
  put_sample(f, s.folder);
  const std::vector<std::string> pages = pages_of(f.path());
  f.put("picswap.ind", s.control_prefix + "\n/\n" + name(1, ".jpg") + "\n" + name(3, ".jpg") +
                           "\n" + name(4, ".jpg") + "\n\n\n" + page_list(f));
  for (int n : {1, 3, 4}) f.put(name(n, ".jpg"), "jpeg " + std::to_string(n));

  const RunResult r = f.run("yny");
  EXPECT_EQ(r.out, asked(name(1, ".jpg"), "", 'y') + asked(name(3, ".jpg"), "", 'n') +
                       asked(name(4, ".jpg"), "", 'y'));
  EXPECT_EQ(r.exit_code, 0);
  run_csh(f, csh_);

  int changed = 0;
  for (const std::string &page : pages) {
    SCOPED_TRACE(page);
    const std::string before = read_file(kConverted + s.folder + "/" + page);
    const std::string expected =
        shows_jpeg(shows_jpeg(before, name(1, s.ending)), name(4, s.ending));
    EXPECT_EQ(f.get(page), expected);
    changed += expected != before;
    EXPECT_FALSE(f.has(page.substr(0, page.size() - 4) + "newh"));
  }
  // The first figure is shown on two pages, the fourth on one.
  EXPECT_EQ(changed, s.folder == "garden" ? 2 : 3);
  EXPECT_EQ(f.get(name(1, ".jpg")), "jpeg 1");
  EXPECT_EQ(f.get(name(4, ".jpg")), "jpeg 4");
  EXPECT_FALSE(f.has(name(3, ".jpg")));
  EXPECT_TRUE(f.has(name(1, ".jpd")));
  EXPECT_TRUE(f.has(name(4, ".jpd")));
  EXPECT_EQ(f.get(name(1, s.ending)), read_file(kConverted + s.folder + "/" + name(1, s.ending)));
}

// The document with one more figure before the others, as the converter
// numbers it: every image's number one higher, and the new figure's image,
// record and place on the first page.
void put_changed_sample(const Folder &f, const Sample &s) {
  const std::regex numbered("(T?" + s.stem + ")([0-9]+)(\\.(gif|png|svg))");
  auto renumber = [&numbered](const std::string &text) {
    std::string out;
    auto at = text.cbegin();
    for (std::sregex_iterator m(text.begin(), text.end(), numbered), end; m != end; ++m) {
      out.append(at, (*m)[0].first);
      out += (*m)[1].str() + std::to_string(std::stoi((*m)[2].str()) + 1) + (*m)[3].str();
      at = (*m)[0].second;
    }
    return out.append(at, text.cend());
  };
  const std::string list = s.control_prefix == "_" ? "_images.pl" : "images.pl";
  for (const fs::directory_entry &e : fs::directory_iterator(kConverted + s.folder)) {
    const std::string file = e.path().filename().string();
    const std::string text = read_file(e.path().string());
    f.put(renumber(file), file == list || file.ends_with(".html") ? renumber(text) : text);
  }
  const std::string image = s.stem + "1" + s.ending;
  f.put(image, "the new figure's image");
  std::string records = f.get(list);
  records.insert(records.find("\n\n$key") + 2,
                 "$key = q/includegraphics[width=1cm]{nest.eps};AAT/;\n"
                 "$cached_env_img{$key} = q|<IMG\n"
                 "  STYLE=\"height: 6.64ex; vertical-align: -0.12ex; \" SRC=\"|.\"$dir\".q|" +
                     image + "\"\n ALT=\"\\includegraphics[width=1cm]{nest.eps}\">|; \n\n");
  f.put(list, records);
  const std::string page = s.stem.substr(0, s.stem.size() - 3) + "node1.html";
  std::string text = f.get(page);
  text.insert(text.find("</H1>\n") + 6,
              "<DIV class=\"CENTER\"><IMG\n  STYLE=\"height: 6.64ex; vertical-align: -0.12ex; \" "
              "SRC=\"" +
                  image + "\"\n ALT=\"\\includegraphics[width=1cm]{nest.eps}\">\n</DIV>\n");
  f.put(page, text);
}

// A second run on the changed document, with the first run's jpegs and
// their descriptions in savjpegs: each comes back under the number that
// its figure's image has now, and the pages show it there.
TEST_P(ConverterDocument, SavedJpegsComeBackUnderTheirNewNumbers) {
  const Sample &s = GetParam();
  Folder first;
  put_sample(first, s.folder);
  first.put("picswap.ind", s.control_prefix + "\n/\n" + name(1, ".jpg") + "\n" + name(3, ".jpg") +
                               "\n" + name(4, ".jpg") + "\n\n\n" + page_list(first));
  for (int n : {1, 3, 4}) first.put(name(n, ".jpg"), "jpeg " + std::to_string(n));
  ASSERT_EQ(first.run("yny").exit_code, 0);
  run_csh(first, csh_);
  ASSERT_FALSE(HasFailure());

  Folder second;
  put_changed_sample(second, s);
  for (int n : {1, 4}) {
    second.put("savjpegs/" + name(n, ".jpg"), first.get(name(n, ".jpg")));
    second.put("savjpegs/" + name(n, ".jpd"), first.get(name(n, ".jpd")));
  }
  std::map<std::string, std::string> before;
  for (const std::string &page : pages_of(second.path())) before[page] = second.get(page);
  second.put("picswap.ind", s.control_prefix + "\n/\n\n" + name(1, ".jpg") + "\n" +
                                name(4, ".jpg") + "\n\n" + page_list(second));
  const RunResult r = second.run();
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 0);
  const std::string csh = second.get("picswap2");
  EXPECT_NE(csh.find("mv savjpegs/" + name(1, ".jpg") + " ./" + name(2, ".jpg") + "\n"),
            std::string::npos);
  EXPECT_NE(csh.find("mv savjpegs/" + name(4, ".jpg") + " ./" + name(5, ".jpg") + "\n"),
            std::string::npos);
  run_csh(second, csh_);

  EXPECT_EQ(second.get(name(2, ".jpg")), "jpeg 1");
  EXPECT_EQ(second.get(name(2, ".jpd")), first.get(name(1, ".jpd")));
  EXPECT_EQ(second.get(name(5, ".jpg")), "jpeg 4");
  EXPECT_EQ(second.get(name(5, ".jpd")), first.get(name(4, ".jpd")));
  EXPECT_FALSE(second.has(name(1, ".jpg")));
  EXPECT_FALSE(second.has("savjpegs"));
  int changed = 0;
  for (const auto &[page, text] : before) {
    SCOPED_TRACE(page);
    const std::string expected = shows_jpeg(shows_jpeg(text, name(2, s.ending)), name(5, s.ending));
    EXPECT_EQ(second.get(page), expected);
    changed += expected != text;
  }
  EXPECT_EQ(changed, s.folder == "garden" ? 2 : 3);
  // The new figure keeps its image.
  EXPECT_NE(second.get(s.stem.substr(0, s.stem.size() - 3) + "node1.html")
                .find(" SRC=\"" + name(1, s.ending) + "\""),
            std::string::npos);
}

#endif  // _WIN32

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

#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(Samples, ConverterDocument, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample> &info) {
                           std::string name = info.param.folder;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });
#endif  // _WIN32

}  // namespace
