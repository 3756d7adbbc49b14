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
#include <utility>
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

// Documents converted with the options that users of the converter set
// (examples/converter): each is run on a copy as a user runs it, keys y
// and n, then the csh script; every page must then be the converter's page
// with exactly the listed texts changed.
struct FormSample {
  std::string folder;
  std::string control_prefix;                                // line 1 of picswap.ind
  std::vector<std::pair<std::string, char>> jpegs;           // the new list and the keys
  std::vector<std::pair<std::string, std::string>> changes;  // every text changed, and to what
  int pages_changed;
};

void PrintTo(const FormSample &s, std::ostream *os) { *os << s.folder; }

const FormSample kFormSamples[] = {
    // -nouse_dvipng: SRC on a line of its own, thumbnails anchored with
    // <A ID="figure; each full image's link points to its jpeg.
    {"lighthouses-nodvipng",
     "*",
     {{"img1.jpg", 'y'},
      {"img2.jpg", 'n'},
      {"Timg4.jpg", 'y'},
      {"img4.jpg", 'y'},
      {"Timg12.jpg", 'y'},
      {"img12.jpg", 'y'}},
     {{"\n SRC=\"img1.gif\"", "\n SRC=\"img1.jpg\""},
      {"\n SRC=\"Timg4.gif\"", "\n SRC=\"Timg4.jpg\""},
      {"<A ID=\"figure15\"\n HREF=\"img4.gif\">", "<A ID=\"figure15\"\n HREF=\"img4.jpg\">"},
      {"\n SRC=\"Timg12.gif\"", "\n SRC=\"Timg12.jpg\""},
      {"<A ID=\"figure47\"\n HREF=\"img12.gif\">", "<A ID=\"figure47\"\n HREF=\"img12.jpg\">"}},
     3},
    // -nouse_dvipng -image_type png -prefix _: pngs, SRC on a line of its own.
    {"kites-nodvipng-png",
     "_",
     {{"_img1.jpg", 'y'}, {"_img2.jpg", 'n'}, {"_img6.jpg", 'y'}},
     {{"\n SRC=\"_img1.png\"", "\n SRC=\"_img1.jpg\""},
      {"\n SRC=\"_img6.png\"", "\n SRC=\"_img6.jpg\""}},
     2},
    // -external_images: the pages link to the images.
    {"kites-external",
     "*",
     {{"img1.jpg", 'y'}, {"img2.jpg", 'n'}, {"img6.jpg", 'y'}},
     {{"\"tex2html_wrap_inline65\"\n HREF=\"img1.gif\"",
       "\"tex2html_wrap_inline65\"\n HREF=\"img1.jpg\""},
      {"\"tex2html_wrap_inline71\"\n HREF=\"img6.gif\"",
       "\"tex2html_wrap_inline71\"\n HREF=\"img6.jpg\""}},
     2},
    // -auto_prefix: the list and the images named after the document.
    {"kites-autoprefix",
     "kites-",
     {{"kites-img1.jpg", 'y'}, {"kites-img2.jpg", 'n'}, {"kites-img6.jpg", 'y'}},
     {{" SRC=\"kites-img1.gif\"", " SRC=\"kites-img1.jpg\""},
      {" SRC=\"kites-img6.gif\"", " SRC=\"kites-img6.jpg\""}},
     2},
    // -long_titles: pages named after their headings.
    {"kites-longtitles",
     "*",
     {{"img1.jpg", 'y'}, {"img2.jpg", 'n'}, {"img6.jpg", 'y'}, {"img15.jpg", 'y'}},
     {{" SRC=\"img1.gif\"", " SRC=\"img1.jpg\""},
      {" SRC=\"img6.gif\"", " SRC=\"img6.jpg\""},
      {" SRC=\"img15.gif\"", " SRC=\"img15.jpg\""}},
     3},
};

std::string replace_all(std::string text, const std::string &from, const std::string &to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Checks that every page of the folder is the sample's page with the
// changes made, and returns how many pages changed.
int expect_pages_changed(const Folder &f, const std::string &sample,
                         const std::vector<std::string> &pages,
                         const std::vector<std::pair<std::string, std::string>> &changes) {
  int changed = 0;
  for (const std::string &page : pages) {
    SCOPED_TRACE(page);
    const std::string before = read_file(kConverted + sample + "/" + page);
    std::string expected = before;
    for (const auto &[from, to] : changes) expected = replace_all(expected, from, to);
    EXPECT_EQ(f.get(page), expected);
    changed += expected != before;
  }
  return changed;
}

std::string keys_of(const FormSample &s) {
  std::string keys;
  for (const auto &[jpeg, key] : s.jpegs) keys += key;
  return keys;
}

std::string questions_of(const FormSample &s) {
  std::string screen;
  for (const auto &[jpeg, key] : s.jpegs) screen += asked(jpeg, "", key);
  return screen;
}

// Puts the sample's jpegs and its picswap.ind (new list, empty saved list,
// every page) into a copy of it.
void put_first_run(const Folder &f, const FormSample &s) {
  put_sample(f, s.folder);
  std::string control = s.control_prefix + "\n/\n";
  for (const auto &[jpeg, key] : s.jpegs) {
    f.put(jpeg, "jpeg " + jpeg);
    control += jpeg + "\n";
  }
  f.put("picswap.ind", control + "\n\n" + page_list(f));
}

class ConverterForm : public ::testing::TestWithParam<FormSample> {
 protected:
  void SetUp() override {
    csh_ = testsupport::find_csh();
    SUITE_NEED(!csh_.empty(), "a csh (the tcsh package) to run the move script");
  }
  std::string csh_;
};

TEST_P(ConverterForm, PagesShowTheAcceptedJpegs) {
  const FormSample &s = GetParam();
  Folder f;
  put_first_run(f, s);
  const std::vector<std::string> pages = pages_of(f.path());
  const RunResult r = f.run(keys_of(s));
  EXPECT_EQ(r.out, questions_of(s));
  EXPECT_EQ(r.exit_code, 0);
  run_csh(f, csh_);

  EXPECT_EQ(expect_pages_changed(f, s.folder, pages, s.changes), s.pages_changed);
  // Each change is made on one page.
  for (const auto &change : s.changes) {
    const std::string &to = change.second;
    EXPECT_EQ(
        std::count_if(pages.begin(), pages.end(),
                      [&](const std::string &p) { return f.get(p).find(to) != std::string::npos; }),
        1)
        << to;
  }
  for (const auto &[jpeg, key] : s.jpegs) {
    SCOPED_TRACE(jpeg);
    const std::string jpd = jpeg.substr(0, jpeg.size() - 1) + "d";
    EXPECT_EQ(f.has(jpeg), key == 'y');
    EXPECT_EQ(f.has(jpd), key == 'y');
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, ConverterForm, ::testing::ValuesIn(kFormSamples),
                         [](const ::testing::TestParamInfo<FormSample> &info) {
                           std::string name = info.param.folder;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The thumbnail document converted again with one figure added at its
// start (lighthouses2-nodvipng): every jpeg of the first run, thumbnails
// and full images, saved in savjpegs, comes back under its new number and
// is shown there; none is deleted.
TEST(ConverterFormAgain, SavedThumbnailsAndFullImagesComeBackUnderTheirNewNumbers) {
  const std::string csh = testsupport::find_csh();
  SUITE_NEED(!csh.empty(), "a csh (the tcsh package) to run the move script");
  const FormSample &s = kFormSamples[0];
  Folder first;
  put_first_run(first, s);
  ASSERT_EQ(first.run(keys_of(s)).exit_code, 0);
  run_csh(first, csh);
  ASSERT_FALSE(HasFailure());

  Folder second;
  put_sample(second, "lighthouses2-nodvipng");
  const std::pair<std::string, std::string> moves[] = {{"img1", "img2"},
                                                       {"Timg4", "Timg5"},
                                                       {"img4", "img5"},
                                                       {"Timg12", "Timg13"},
                                                       {"img12", "img13"}};
  std::string saved;
  for (const auto &[old_name, new_name] : moves) {
    for (const char *ending : {".jpg", ".jpd"}) {
      second.put("savjpegs/" + old_name + ending, first.get(old_name + ending));
    }
    saved += old_name + ".jpg\n";
  }
  second.put("picswap.ind", "*\n/\n\n" + saved + "\n" + page_list(second));
  const std::vector<std::string> pages = pages_of(second.path());
  const RunResult r = second.run();
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 0);
  const std::string script = second.get("picswap2");
  EXPECT_EQ(script.find("rm savjpegs/"), std::string::npos);
  run_csh(second, csh);

  for (const auto &[old_name, new_name] : moves) {
    SCOPED_TRACE(old_name);
    EXPECT_EQ(second.get(new_name + ".jpg"), "jpeg " + old_name + ".jpg");
    EXPECT_EQ(second.get(new_name + ".jpd"), first.get(old_name + ".jpd"));
  }
  EXPECT_FALSE(second.has("savjpegs"));
  const std::vector<std::pair<std::string, std::string>> changes = {
      {"\n SRC=\"img2.gif\"", "\n SRC=\"img2.jpg\""},
      {"\n SRC=\"Timg5.gif\"", "\n SRC=\"Timg5.jpg\""},
      {"<A ID=\"figure20\"\n HREF=\"img5.gif\">", "<A ID=\"figure20\"\n HREF=\"img5.jpg\">"},
      {"\n SRC=\"Timg13.gif\"", "\n SRC=\"Timg13.jpg\""},
      {"<A ID=\"figure52\"\n HREF=\"img13.gif\">", "<A ID=\"figure52\"\n HREF=\"img13.jpg\">"}};
  EXPECT_EQ(expect_pages_changed(second, "lighthouses2-nodvipng", pages, changes), 3);
}

// The thumbnail records of the converter's default image tool, which puts
// the thumbnail's scale where the image name stands (examples/converter/
// records), in place of the thumbnail document's own: both are skipped
// with a warning and every other image is swapped.
TEST(ConverterFormRecords, ThumbnailScaleRecordsAreSkipped) {
  const std::string csh = testsupport::find_csh();
  SUITE_NEED(!csh.empty(), "a csh (the tcsh package) to run the move script");
  Folder f;
  put_sample(f, "lighthouses-nodvipng");
  const std::string records = kConverted + "records/lighthouses-dvipng-thumbnail-";
  std::string list = f.get("images.pl");
  const std::string dvipng = read_file(records + "records.pl");
  const size_t from = list.find("$key = q/{figure}");
  ASSERT_NE(from, std::string::npos);
  list.replace(from, std::string::npos, dvipng.substr(dvipng.find("$key = q")));
  f.put("images.pl", list);
  for (const char *page : {"node3.html", "node5.html"}) {
    f.put(page, read_file(records + page));
  }
  f.put("img1.jpg", "jpeg 1");
  f.put("picswap.ind", "*\n/\nimg1.jpg\n\n\n" + page_list(f));
  const RunResult r = f.run("y");
  EXPECT_EQ(
      r.out,
      asked("img1.jpg", "", 'y') +
          "picswap: record naming no image skipped: /{figure}{centering{htmlimage{thumb...\n"
          "picswap: record naming no image skipped: /{figure}{centering{htmlimage{thumb...\n");
  EXPECT_EQ(r.exit_code, 0);
  run_csh(f, csh);
  EXPECT_NE(f.get("node1.html").find("\n SRC=\"img1.jpg\""), std::string::npos);
  EXPECT_EQ(f.get("node3.html"), read_file(records + "node3.html"));
}

}  // namespace
