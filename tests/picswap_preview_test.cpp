// SPDX-License-Identifier: MIT
// End-to-end tests of picswap --preview: the command line, the page
// written for a copy of each document of a current converter, and the
// stops it shares with a run of the same folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/jpeg.h"
#include "tests/support/run.h"
#include "tests/support/sample_document.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

RunResult picswap(const std::string& dir, const std::vector<std::string>& args,
                  const std::string& keys = "") {
  RunOptions options;
  options.cwd = dir;
  options.input = keys;
  RunResult r = testsupport::run_program(PICSWAP_BIN, args, options);
  EXPECT_EQ(r.err, "");
  return r;
}

// Every file under the folder, with its bytes.
std::map<std::string, std::string> contents(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    files[name] = e.is_regular_file() ? read_file(e.path().string()) : "<folder>";
  }
  return files;
}

// Any argument but "--preview" alone gets the usage line and exit code 2,
// and nothing is read or written.
TEST(PicswapPreview, OtherArgumentsGetTheUsageLine) {
  const std::vector<std::vector<std::string>> cases = {
      {"-x"}, {"--preview", "x"}, {""}, {"--PREVIEW"}, {"preview"}, {"--preview="}};
  TempDir dir;
  put_sample_document(testsupport::sample_documents()[0], dir.path());
  const auto before = contents(dir.path());
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[0]);
    const RunResult r = picswap(dir.path(), args, "yyyy");
    EXPECT_EQ(r.out, "Usage: picswap [--preview]\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(contents(dir.path()) == before);
  }
}

// The row headings of a page, in order.
std::vector<std::string> headings(const std::string& page) {
  std::vector<std::string> out;
  const std::regex h3("<h3>([^<]*)</h3>");
  for (std::sregex_iterator m(page.begin(), page.end(), h3), end; m != end; ++m) {
    out.push_back((*m)[1].str());
  }
  return out;
}

std::string section(const std::string& page, const std::string& id) {
  const size_t at = page.find("<section id=\"" + id + "\">");
  return at == std::string::npos ? "" : page.substr(at, page.find("</section>", at) - at);
}

class SamplePreview : public ::testing::TestWithParam<testsupport::SampleDocument> {};

// On a copy of each sample: one page, nothing else written or changed;
// a row per new jpeg in list order with its image, the jpeg and the pages
// that show the image, then the saved jpeg.
TEST_P(SamplePreview, WritesOnlyThePage) {
  const testsupport::SampleDocument& s = GetParam();
  TempDir dir;
  put_sample_document(s, dir.path());
  auto expected = contents(dir.path());

  const RunResult r = picswap(dir.path(), {"--preview"});
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(r.exit_code, 0);
  const std::string page = read_file(dir.file("picswap-preview.html"));
  expected["picswap-preview.html"] = page;
  EXPECT_TRUE(contents(dir.path()) == expected);

  std::vector<std::string> rows;
  for (size_t k = 0; k < s.jpegs.size(); ++k) {
    rows.push_back(std::to_string(k + 1) + ". " + s.jpegs[k]);
  }
  rows.push_back("fig1.jpg");
  EXPECT_EQ(headings(page), rows);

  for (const std::string id : {"q1", "q2", "q3"}) {
    SCOPED_TRACE(id);
    const std::string row = section(page, id);
    const std::smatch image = [&row] {
      std::smatch m;
      std::regex_search(row, m, std::regex("<p>replaces ([^<]*)</p>"));
      return m;
    }();
    ASSERT_FALSE(image.empty());
    const std::string name = image[1].str();
    EXPECT_TRUE(name.ends_with(s.ending));
    EXPECT_NE(row.find("<img src=\"" + name + "\""), std::string::npos);
    EXPECT_NE(row.find(name + ": " + std::to_string(fs::file_size(dir.file(name))) + " bytes, "),
              std::string::npos);
    EXPECT_EQ(row.find("ALT text: <q>") != std::string::npos, s.alt);
    // Each linked page shows the image or links to it, and every page
    // that shows it in an IMG tag or links to it is linked.
    std::set<std::string> linked;
    const std::regex link("<a href=\"([^\"]*)\">");
    for (std::sregex_iterator m(row.begin(), row.end(), link), end; m != end; ++m) {
      linked.insert((*m)[1].str());
    }
    std::set<std::string> showing;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) {
      const std::string file = e.path().filename().string();
      if (!file.ends_with(".html") || file == "picswap-preview.html") continue;
      const std::string text = read_file(e.path().string());
      if ((text.find("SRC=\"" + name + "\"") != std::string::npos ||
           text.find("HREF=\"" + name + "\"") != std::string::npos)) {
        showing.insert(file);
      }
    }
    EXPECT_FALSE(linked.empty());
    EXPECT_EQ(linked, showing);
  }
  EXPECT_NE(section(page, "q4").find("no image of this document matches"), std::string::npos);
  EXPECT_NE(section(page, "s1").find("no image of this document matches"), std::string::npos);
  EXPECT_NE(section(page, "s1").find("<img src=\"savjpegs/fig1.jpg\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Samples, SamplePreview,
                         ::testing::ValuesIn(testsupport::sample_documents()),
                         [](const ::testing::TestParamInfo<testsupport::SampleDocument>& info) {
                           std::string name = info.param.folder;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The thumbnail document converted again with one figure added at its
// start, with the jpegs and descriptions of a run on the first conversion
// in savjpegs: each saved jpeg's row says the number it comes back as and
// the page that shows its image or, for a full image, links to it.
TEST(PicswapPreview, SavedThumbnailsAndFullImagesComeBackUnderTheirNewNumbers) {
  const std::string converted = std::string(TESTS_DIR) + "/../examples/converter/";
  TempDir first;
  fs::copy(converted + "lighthouses-nodvipng", first.path(), fs::copy_options::recursive);
  fs::create_directory(first.file("savjpegs"));
  const std::vector<std::string> jpegs = {"img1", "Timg4", "img4", "Timg12", "img12"};
  std::string control = "*\n/\n";
  for (const std::string& jpeg : jpegs) {
    testsupport::write_file(first.file(jpeg + ".jpg"),
                            testsupport::checker_jpeg(20, 10, {200, 30, 30}, {0, 0, 0}));
    control += jpeg + ".jpg\n";
  }
  testsupport::write_file(first.file("picswap.ind"), control + "\n\nnode1.html\n");
  ASSERT_EQ(picswap(first.path(), {}, "a").exit_code, 0);

  TempDir second;
  fs::copy(converted + "lighthouses2-nodvipng", second.path(), fs::copy_options::recursive);
  fs::create_directory(second.file("savjpegs"));
  std::string saved = "*\n/\n\n";
  for (const std::string& jpeg : jpegs) {
    for (const char* ending : {".jpg", ".jpd"}) {
      fs::copy_file(first.file(jpeg + ending), second.file("savjpegs/" + jpeg + ending));
    }
    saved += jpeg + ".jpg\n";
  }
  testsupport::write_file(second.file("picswap.ind"),
                          saved + "\nnode1.html\nnode3.html\nnode5.html\n");
  const RunResult r = picswap(second.path(), {"--preview"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string page = read_file(second.file("picswap-preview.html"));
  const struct {
    const char* id;
    std::string back;
    std::string page;
  } rows[] = {{"s1", "img2.jpg, replacing img2.gif", "node1.html"},
              {"s2", "Timg5.jpg, replacing Timg5.gif", "node3.html"},
              {"s3", "img5.jpg, replacing img5.gif", "node3.html"},
              {"s4", "Timg13.jpg, replacing Timg13.gif", "node5.html"},
              {"s5", "img13.jpg, replacing img13.gif", "node5.html"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    const std::string text = section(page, row.id);
    EXPECT_NE(text.find("<p>comes back as " + row.back + "</p>"), std::string::npos) << text;
    EXPECT_NE(text.find("Shown on: <a href=\"" + row.page + "\">" + row.page + "</a></p>"),
              std::string::npos)
        << text;
  }
}

// What stops a run in which every new jpeg is accepted stops the preview
// with the same message and exit code, and the preview writes nothing;
// what a run goes through, the preview goes through too. An accepted jpeg
// without an image, which ends a run at its end, is a row of the page.
TEST(PicswapPreview, StopsWhereARunStops) {
  struct Case {
    std::string what;
    std::string file;  // a file of the birds copy, replaced
    std::string bytes;
  };
  const Case cases[] = {
      {"no control file", "picswap.ind", ""},
      {"bad prefix", "picswap.ind", "?\n/\n\n\n"},
      {"bad name", "picswap.ind", "*\n/\nimg1.jpeg\n\n\n"},
      {"unsafe name", "picswap.ind", "*\n/\nimg1;x.jpg\n\n\n"},
      {"name given twice", "picswap.ind", "*\n/\nimg1.jpg\nimg1.jpg\n\n\nnode1.html\n"},
      {"control file ends early", "picswap.ind", "*\n/\nimg1.jpg\n"},
      {"saved description missing", "picswap.ind", "*\n/\n\nimg5.jpg\n\n"},
      {"image list missing", "images.pl", ""},
      {"malformed record", "images.pl",
       "# h\n\n$key = q/x/;\n$cached_env_img{$key} = q|<IMG\n"
       " SRC=\"|.\"$dir\".q|im.gif\"\n ALT=\"x\">|;\n\n1;\n"},
      {"image list without its end", "images.pl", "# h\n"},
      {"unsafe page name", "picswap.ind", "*\n/\nimg1.jpg\n\n\nno$de1.html\n"},
      {"page missing", "picswap.ind", "*\n/\nimg1.jpg\n\n\nnode9.html\n"},
      {"good", "picswap.ind", "*\n/\nimg1.jpg\n\n\nnode1.html\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir run_dir;
    TempDir preview_dir;
    for (const TempDir* d : {&run_dir, &preview_dir}) {
      put_sample_document(testsupport::sample_documents()[0], d->path());
      if (c.bytes.empty()) {
        fs::remove(d->file(c.file));
      } else {
        testsupport::write_file(d->file(c.file), c.bytes);
      }
    }
    const auto before = contents(preview_dir.path());
    const RunResult run = picswap(run_dir.path(), {}, "aaaa");
    const RunResult preview = picswap(preview_dir.path(), {"--preview"});
    if (run.out.ends_with("with no matching gif?!\n")) {
      EXPECT_EQ(preview.exit_code, 0);
      continue;
    }
    EXPECT_EQ(preview.exit_code, run.exit_code);
    if (run.exit_code != 0) {
      // The run's questions come before its message; the preview asks none.
      EXPECT_TRUE(preview.out.starts_with("\a")) << preview.out;
      EXPECT_TRUE(run.out.ends_with(preview.out)) << run.out << "\n" << preview.out;
      EXPECT_TRUE(contents(preview_dir.path()) == before);
    }
  }
}

}  // namespace
