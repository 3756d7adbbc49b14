// SPDX-License-Identifier: MIT
// picswap --preview's page in a real browser. On a copy of each document
// of a current converter, with real jpegs made by the test, headless
// Chromium loads the page from disk and every image on it must load. The
// check: a variant of the page with a script that marks each image after
// the page's load event, read back with --dump-dom. The page itself,
// without the script, is also shot as a PNG into the build folder, at a
// desktop's width and at a phone's, for a look by eye.
//
// Registered only where Chromium is installed. The browser runs with no
// network, no sandbox (tests may run as root) and a fresh, empty profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/run.h"
#include "tests/support/sample_document.h"

namespace {

using testsupport::read_file;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;

// Marks every image once the page has loaded: data-loaded "yes" for one
// that the browser loaded and decoded to a size, "no" otherwise.
constexpr std::string_view kMarker =
    "<script>\n"
    "window.addEventListener('load', () => {\n"
    "  for (const img of document.images)\n"
    "    img.setAttribute('data-loaded', img.complete && img.naturalWidth > 0 ? 'yes' : 'no');\n"
    "  document.body.setAttribute('data-images', String(document.images.length));\n"
    "});\n"
    "</script>\n";

RunResult chromium(const std::vector<std::string>& args) {
  TempDir profile;
  std::vector<std::string> all = {"--headless",
                                  "--no-sandbox",
                                  "--disable-gpu",
                                  "--disable-quic",
                                  "--no-first-run",
                                  "--disable-background-networking",
                                  "--disable-component-update",
                                  "--disable-sync",
                                  "--user-data-dir=" + profile.path()};
  all.insert(all.end(), args.begin(), args.end());
  RunOptions options;
  options.timeout_seconds = 180;
  return testsupport::run_program(CHROMIUM_BIN, all, options);
}

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class PreviewInBrowser : public ::testing::TestWithParam<testsupport::SampleDocument> {};

TEST_P(PreviewInBrowser, EveryImageLoads) {
  const testsupport::SampleDocument& s = GetParam();
  TempDir dir;
  put_sample_document(s, dir.path());
  RunOptions options;
  options.cwd = dir.path();
  const RunResult r = testsupport::run_program(PICSWAP_BIN, {"--preview"}, options);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string page = read_file(dir.file("picswap-preview.html"));

  // Three rows with the image and the jpeg, the jpeg without an image
  // and the saved jpeg: eight images.
  const int images = count(page, "<img ");
  EXPECT_EQ(images, 8);
  std::string marked = page;
  marked.insert(marked.rfind("</body>"), kMarker);
  testsupport::write_file(dir.file("preview-marked.html"), marked);

  const RunResult dom = chromium({"--dump-dom", "file://" + dir.file("preview-marked.html")});
  ASSERT_EQ(dom.exit_code, 0) << dom.err;
  EXPECT_NE(dom.out.find("data-images=\"" + std::to_string(images) + "\""), std::string::npos)
      << dom.out;
  EXPECT_EQ(count(dom.out, "data-loaded=\"yes\""), images) << dom.out;
  EXPECT_EQ(count(dom.out, "data-loaded=\"no\""), 0);

  for (const auto& [name, width] :
       {std::pair<std::string, std::string>{"desktop", "1000,2600"}, {"phone", "390,2400"}}) {
    const std::string shot =
        std::string(SCREENSHOT_DIR) + "/preview-" + s.folder + "-" + name + ".png";
    std::remove(shot.c_str());
    const RunResult r2 =
        chromium({"--screenshot=" + shot, "--window-size=" + width, "--hide-scrollbars",
                  "file://" + dir.file("picswap-preview.html")});
    EXPECT_EQ(r2.exit_code, 0) << r2.err;
    EXPECT_TRUE(read_file(shot).starts_with("\x89PNG\r\n\x1A\n")) << shot;
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, PreviewInBrowser,
                         ::testing::ValuesIn(testsupport::sample_documents()),
                         [](const ::testing::TestParamInfo<testsupport::SampleDocument>& info) {
                           std::string name = info.param.folder;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
