// SPDX-License-Identifier: MIT
// End-to-end tests of picswap that need a POSIX system: the csh script it
// writes, run with a real csh where one is installed (the batch file is
// run under cmd by the Windows build's own check), and a file-size limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/csh.h"
#include "tests/support/message_lines.h"
#include "tests/support/needs.h"
#include "tests/support/picswap_runs.h"
#include "tests/support/run.h"

namespace {

using namespace testsupport::picswap_runs;
using testsupport::bell_line;
using testsupport::read_file;
using testsupport::RunOptions;
using testsupport::RunResult;

// The worked example after its picswap run, and its csh script run in a
// copy of the folder; it needs a csh.
class CshScript : public ::testing::Test {
 protected:
  void SetUp() override {
    csh_ = testsupport::find_csh();
    SUITE_NEED(!csh_.empty(), "a csh (the tcsh package) to run the move script");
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

// Documents made by a current converter (examples/converter): records and
// pages with SRC after the IMG tag's other attributes on a line. Each
// sample is run on a copy, as a user runs it: the first figure's jpeg and
// the fourth's accepted, the third's declined, then the csh script.
namespace fs = std::filesystem;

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
    SUITE_NEED(!csh_.empty(), "a csh (the tcsh package) to run the move script");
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

INSTANTIATE_TEST_SUITE_P(Samples, ConverterDocument, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample> &info) {
                           std::string name = info.param.folder;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
