// SPDX-License-Identifier: MIT
// The tour of the README, run as a newcomer runs it: the example document
// in examples/document is copied to a fresh folder, and every command line
// of the tour is run there through the shell, with the built programs
// first on the path and the keys piped in. What a terminal shows of each
// command's output is compared with the lines that the README shows under
// it, and the README is checked to show exactly these blocks, so that it
// stays true. Each test plays the tour from its start up to its own step.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/csh.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

const std::string kExample = std::string(TESTS_DIR) + "/../examples/document";
const std::string kConverterBirds = std::string(TESTS_DIR) + "/../examples/converter/birds";
const std::string kReadme = std::string(TESTS_DIR) + "/../README.md";

// What a terminal shows for the bytes a program wrote: a backspace moves the
// cursor one column left, a carriage return to the first column, and a line
// feed to the start of the next line (as the terminal's output processing
// does); the bell shows nothing, and blanks at the end of a line cannot be
// seen.
std::string as_seen(const std::string& bytes) {
  std::string shown, line;
  size_t col = 0;
  auto end_line = [&] {
    line.erase(line.find_last_not_of(' ') + 1);
    shown += line + "\n";
    line.clear();
    col = 0;
  };
  for (char c : bytes) {
    if (c == '\n') {
      end_line();
    } else if (c == '\r') {
      col = 0;
    } else if (c == '\b') {
      if (col > 0) --col;
    } else if (c != '\a') {
      if (line.size() <= col) line.resize(col + 1, ' ');
      line[col++] = c;
    }
  }
  if (!line.empty()) shown += line;  // a last line without its line end
  return shown;
}

// One line typed at the shell's prompt, the keys pressed while it runs, and
// what the terminal then shows.
struct Command {
  std::string line;
  std::string keys;
  std::string seen;
};

struct Step {
  std::string name;
  std::vector<Command> commands;
};

const std::string kExplained =
    "Press [y] to use the jpeg version or [n] to keep the gif version.  Press [a]\n"
    "to use all further jpeg versions, [q] to keep all further gif versions.  You\n"
    "may want to load the jpegs and gifs in an image viewer to decide.\n";
const std::string kAskTitle =
    "\n"
    "Please enter a brief running title, or hit [Return] to leave the current\n"
    "value unchanged.  Enter a solitary question mark for help.\n";

// The tour, step by step, as the README shows it.
const std::vector<Step> kTour = {
    {"picswap",
     {{"picswap", "yn",
       kExplained + "Do you want to use image img1.jpg instead of the gif version? [y/n/a/q]: y\n" +
           kExplained +
           "Do you want to use image img2.jpg instead of the gif version? [y/n/a/q]: n\n"},
      {"echo *.newh *.jpd", "", "node2.newh node3.newh img1.jpd\n"},
      {"csh -f picswap2", "", ""},
      {"echo *.jpg *.jpd", "", "img1.jpg img4.jpg img1.jpd img4.jpd\n"}}},
    {"choose",
     {{"choose 123 \"Show which page, 1, 2 or 3: 1\"; grep SRC= node$?.html", "3",
       "Show which page, 1, 2 or 3: 3\n"
       " SRC=\"img3.gif\"\n"
       " SRC=\"img4.jpg\"\n"}}},
    {"runhead",
     {{"cat kvxtitle.rht", "", "Birds &amp; Berries\n"},
      {"runhead", "\r", kAskTitle + "Title: Birds & Berries\n"},
      {"runhead", "Garden Birds & Berries\r", kAskTitle + "Title: Garden Birds & Berries\n"},
      {"cat kvxtitle.rht", "", "Garden Birds &amp; Berries\n"}}},
    {"agecheck",
     {{"agecheck kvxtitle.rht node1.html; echo $?", "", "1\n"},
      {"touch node1.html", "", ""},
      {"agecheck kvxtitle.rht node1.html; echo $?", "", "0\n"}}},
    {"retext",
     {{"retext retitle.subs node2.html node2.html -v", "",
       "retext: Total strings found:           4\n"
       "        Total strings changed:         2\n"
       "        String find failures:          0\n"
       "        Unchanged strings:             0\n"},
      {"grep TITLE node2.html", "", "<TITLE>Robins and blackbirds</TITLE>\n"}}},
    {"sayit",
     {{"sayit Retitling; for p in node*.html; do sayit \" $p\"; retext retitle.subs $p $p; done; "
       "echo \" - done\"",
       "", "Retitling node1.html node2.html node3.html - done\n"},
      {"grep TITLE node*.html", "",
       "node1.html:<TITLE>Birds &amp; Berries</TITLE>\n"
       "node2.html:<TITLE>Robins and blackbirds</TITLE>\n"
       "node3.html:<TITLE>Feeders and wrens</TITLE>\n"}}},
};

// Trying picswap on a document of a current converter, after the tour: a
// copy of examples/converter/birds, whose records and pages name each image
// after the IMG tag's other attributes.
const Step kConverterTry = {
    "picswap on a document of the converter",
    {{"printf '*\\n/\\nimg1.jpg\\n\\n\\nnode1.html\\nnode4.html\\n' > picswap.ind", "", ""},
     {"cp img1.gif img1.jpg && mkdir savjpegs", "", ""},
     {"picswap --preview", "", ""},
     {"grep -o 'img1[.a-z]*: [0-9]* bytes' picswap-preview.html", "",
      "img1.gif: 3946 bytes\nimg1.jpg: 3946 bytes\n"},
     {"picswap", "y",
      kExplained + "Do you want to use image img1.jpg instead of the gif version? [y/n/a/q]: y\n"},
     {"csh -f picswap2", "", ""},
     {"grep -c 'SRC=\"img1.jpg\"' node1.html node4.html", "", "node1.html:1\nnode4.html:1\n"},
     {"cat img1.jpd", "",
      "/includegraphics[width=3cm]{robin.eps};AAT/;\n"
      "|<IMG\n"
      "  STYLE=\"height: 19.93ex; vertical-align: -0.12ex; \"\n"
      " ALT=\"\\includegraphics[width=3cm]{robin.eps}\">|;\n"}}};

// A step as the README shows it: an indented block of the command lines,
// each after "$ ", and what the terminal shows under each.
std::string readme_block(const Step& step) {
  std::string block;
  auto add = [&block](const std::string& line) {
    block += line.empty() ? "\n" : "    " + line + "\n";
  };
  for (const Command& c : step.commands) {
    add("$ " + c.line);
    std::string seen = c.seen;
    for (size_t at = 0; at < seen.size();) {
      const size_t nl = seen.find('\n', at);
      add(seen.substr(at, nl - at));
      at = nl + 1;
    }
  }
  return block;
}

// The example text with the gif of each stem, where it follows ` SRC="` at
// the start of a line, put as the jpeg of that stem.
std::string swapped(std::string text, const std::vector<std::string>& stems) {
  for (const std::string& stem : stems) {
    const std::string gif = "\n SRC=\"" + stem + ".gif\"";
    const size_t at = text.find(gif);
    if (at != std::string::npos) text.replace(at, gif.size(), "\n SRC=\"" + stem + ".jpg\"");
  }
  return text;
}

std::string example(const std::string& name) { return read_file(kExample + "/" + name); }

class Tour : public ::testing::Test {
 protected:
  void SetUp() override {
    csh_ = testsupport::find_csh();
    // The programs under the names the tour calls them by, as an install
    // puts them on the path.
    fs::create_directory(bin_.path() + "/bin");
    const std::pair<const char*, const char*> programs[] = {
        {"retext", RETEXT_BIN}, {"picswap", PICSWAP_BIN},   {"runhead", RUNHEAD_BIN},
        {"choose", CHOOSE_BIN}, {"agecheck", AGECHECK_BIN}, {"sayit", SAYIT_BIN},
        {"csh", csh_.c_str()}};
    for (const auto& [name, path] : programs) {
      if (*path != '\0') fs::create_symlink(path, bin_.path() + "/bin/" + name);
    }
    // cp -r examples/document ~/tour
    fs::copy(kExample, tour(), fs::copy_options::recursive);
  }

  std::string tour() const { return home_.path() + "/tour"; }
  std::string birds() const { return home_.path() + "/birds"; }
  bool has_csh() const { return !csh_.empty(); }
  std::string file(const std::string& name) const { return read_file(tour() + "/" + name); }
  bool has(const std::string& name) const { return fs::exists(tour() + "/" + name); }

  // Plays the tour's steps in order, up to and including the named one;
  // false, having played nothing, where there is no csh to run the move
  // script with.
  [[nodiscard]] bool play_until(const std::string& last) {
    if (csh_.empty()) return false;
    for (const Step& step : kTour) {
      SCOPED_TRACE("tour step " + step.name);
      for (const Command& c : step.commands) play(c, tour());
      if (step.name == last) return true;
    }
    ADD_FAILURE() << "no tour step " << last;
    return true;
  }

  // Runs one command line in the folder and compares what it shows.
  void play(const Command& c, const std::string& folder) {
    RunOptions options;
    options.cwd = folder;
    options.input = c.keys;
    const RunResult r = testsupport::run_program(
        "/bin/sh", {"-c", "PATH='" + bin_.path() + "/bin':\"$PATH\"; " + c.line}, options);
    EXPECT_EQ(r.exit_code, 0) << c.line;
    EXPECT_EQ(as_seen(r.out), c.seen) << c.line;
    EXPECT_EQ(r.err, "") << c.line;
    let_a_minute_pass();
  }

 private:
  // A newcomer takes a while over each command; the files' times go back a
  // minute instead of the test waiting, so that what one command wrote is
  // older, in whole seconds, than what a later one writes.
  void let_a_minute_pass() const {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(tour())) {
      if (e.is_regular_file())
        fs::last_write_time(e.path(), e.last_write_time() - std::chrono::minutes(1));
    }
  }

  std::string csh_;
  TempDir bin_, home_;
};

const char kNoCsh[] = "the tour runs the move script with csh: no csh or tcsh installed";

TEST_F(Tour, PicswapThenItsMoveScript) {
  if (!play_until("picswap")) GTEST_SKIP() << kNoCsh;
  // y kept img1.jpg, n had its script delete img2.jpg, and the wren saved as
  // img3.jpg took the number of the gif whose record has its description.
  EXPECT_EQ(file("img1.jpg"), example("img1.jpg"));
  EXPECT_EQ(file("img1.jpd"), "/robin/;\n|<IMG\n ALT=\"A robin on the fence\">|;\n");
  EXPECT_FALSE(has("img2.jpg"));
  EXPECT_EQ(file("img4.jpg"), example("savjpegs/img3.jpg"));
  EXPECT_EQ(file("img4.jpd"), example("savjpegs/img3.jpd"));
  EXPECT_FALSE(has("savjpegs"));
  EXPECT_FALSE(has("node2.newh"));
  EXPECT_FALSE(has("node3.newh"));
  EXPECT_EQ(file("node1.html"), example("node1.html"));
  EXPECT_EQ(file("node2.html"), swapped(example("node2.html"), {"img1"}));
  EXPECT_EQ(file("node3.html"), swapped(example("node3.html"), {"img4"}));
  for (const char* gif : {"img1.gif", "img2.gif", "img3.gif", "img4.gif", "img5.gif", "Timg5.gif"})
    EXPECT_EQ(file(gif), example(gif)) << gif;
}

TEST_F(Tour, ChooseInAScript) {
  if (!play_until("choose")) GTEST_SKIP() << kNoCsh;
}

TEST_F(Tour, RunheadShowsTheStoredTitle) {
  if (!play_until("runhead")) GTEST_SKIP() << kNoCsh;
}

TEST_F(Tour, AgecheckBeforeAndAfterATouch) {
  if (!play_until("agecheck")) GTEST_SKIP() << kNoCsh;
}

TEST_F(Tour, RetextSelectsAndUsesTheMemory) {
  if (!play_until("retext")) GTEST_SKIP() << kNoCsh;
  std::string page = swapped(example("node2.html"), {"img1"});
  const std::string old_title = "<TITLE>Birds &amp; Berries</TITLE>";
  page.replace(page.find(old_title), old_title.size(), "<TITLE>Robins and blackbirds</TITLE>");
  EXPECT_EQ(file("node2.html"), page);
}

TEST_F(Tour, SayitInAProgressLine) {
  if (!play_until("sayit")) GTEST_SKIP() << kNoCsh;
}

TEST_F(Tour, PicswapOnADocumentOfTheConverter) {
  if (!has_csh()) GTEST_SKIP() << kNoCsh;
  // cp -r examples/converter/birds ~/birds && cd ~/birds
  fs::copy(kConverterBirds, birds(), fs::copy_options::recursive);
  SCOPED_TRACE(kConverterTry.name);
  for (const Command& c : kConverterTry.commands) play(c, birds());
  EXPECT_FALSE(fs::exists(birds() + "/node1.newh"));
  EXPECT_EQ(read_file(birds() + "/node2.html"), read_file(kConverterBirds + "/node2.html"));
}

// The README shows every step of the tour exactly as the tests play it.
TEST_F(Tour, ReadmeShowsEveryStep) {
  const std::string readme = read_file(kReadme);
  EXPECT_NE(readme.find("    cp -r examples/document ~/tour && cd ~/tour\n"), std::string::npos);
  EXPECT_NE(readme.find("    cp -r examples/converter/birds ~/birds && cd ~/birds\n"),
            std::string::npos);
  std::vector<Step> steps = kTour;
  steps.push_back(kConverterTry);
  for (const Step& step : steps) {
    EXPECT_NE(readme.find(readme_block(step)), std::string::npos)
        << "README.md does not show the tour step " << step.name << " as\n"
        << readme_block(step);
  }
}

}  // namespace
