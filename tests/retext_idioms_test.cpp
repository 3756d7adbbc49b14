// SPDX-License-Identifier: MIT
// The idioms of retext(5), run as the page shows them: each subsection of
// its IDIOMS section holds three examples, a substitutions file, a text
// and what retext makes of that text. They are read from man/retext.5
// when the test runs, so the page cannot promise what retext does not do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

using testsupport::read_file;
using testsupport::run_program;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::write_file;

const std::string kPage = std::string(TESTS_DIR) + "/../man/retext.5";

struct Idiom {
  std::string title;
  std::vector<std::string> examples;  // the text of each .EX block
};

// A line of an example as the reader sees it: the page writes a backslash
// as \e, a minus as \-, and \& for nothing (to keep an empty line or a
// leading dot); any other escape in an example is a fault of the page.
std::string shown(const std::string& line) {
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      text += line[i];
      continue;
    }
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    ++i;
    if (next == 'e') {
      text += '\\';
    } else if (next == '-') {
      text += '-';
    } else if (next != '&') {
      ADD_FAILURE() << "an escape \\" << next << " that this test does not read: " << line;
    }
  }
  return text;
}

std::vector<Idiom> idioms() {
  const std::string page = read_file(kPage);
  const size_t start = page.find("\n.SH IDIOMS\n");
  const size_t end = page.find("\n.SH ", start + 1);
  std::vector<Idiom> found;
  if (start == std::string::npos) return found;
  std::string* example = nullptr;
  for (size_t at = start + 1; at < end;) {
    const size_t nl = page.find('\n', at);
    const std::string line = page.substr(at, nl - at);
    at = nl + 1;
    if (line.rfind(".SS ", 0) == 0) {
      std::string title = line.substr(4);
      if (title.size() >= 2 && title.front() == '"') title = title.substr(1, title.size() - 2);
      found.push_back({title, {}});
    } else if (line == ".EX" && !found.empty()) {
      found.back().examples.emplace_back();
      example = &found.back().examples.back();
    } else if (line == ".EE") {
      example = nullptr;
    } else if (example != nullptr) {
      *example += shown(line) + "\n";
    }
  }
  return found;
}

TEST(RetextIdioms, EachDoesWhatThePageShows) {
  const std::vector<Idiom> all = idioms();
  std::vector<std::string> titles;
  for (const Idiom& idiom : all) titles.push_back(idiom.title);
  EXPECT_EQ(titles,
            (std::vector<std::string>{
                "Up to a text of several characters", "A block over several lines",
                "A marker byte for a nested rewrite", "Comments by a pair that finds nothing"}));
  for (const Idiom& idiom : all) {
    SCOPED_TRACE(idiom.title);
    ASSERT_EQ(idiom.examples.size(), 3u) << "a substitutions file, a text and the result";
    TempDir dir;
    write_file(dir.file("idiom.subs"), idiom.examples[0]);
    write_file(dir.file("in.html"), idiom.examples[1]);
    RunOptions options;
    options.cwd = dir.path();
    const RunResult r = run_program(RETEXT_BIN, {"idiom.subs", "in.html", "out.html"}, options);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(testsupport::file_bytes(dir.file("out.html")).value_or("(not written)"),
              idiom.examples[2]);
  }
}

}  // namespace
