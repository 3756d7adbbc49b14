// SPDX-License-Identifier: MIT
// Test support: the README's command blocks, read from README.md when the
// test runs, and a shell session that runs their lines as a newcomer types
// them, so that the README cannot fall behind the programs.
//
// A block is an indented code block of the README. Its lines up to the
// first one that begins with "$ " are commands given without a prompt
// (set-up: build, install, copy); after that, a line after "$ " is a
// command typed at the prompt, and the lines under it, up to the next
// "$ ", are what the terminal shows. Each block is named by the bold text
// that last came before it ("picswap.", "choose", ...), or "" when none.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/run.h"

namespace testsupport {

inline const std::string kReadme = std::string(TESTS_DIR) + "/../README.md";

struct ReadmeCommand {
  std::string line;  // what is typed after "$ "
  std::string seen;  // the lines shown under it, each with its line end
};

struct ReadmeBlock {
  std::string name;
  std::vector<std::string> setup;  // the lines before the first "$ "
  std::vector<ReadmeCommand> commands;
};

// The text of the README from the line that is the heading up to the next
// heading of its level or higher; empty when there is no such heading.
inline std::string readme_section(const std::string& readme, const std::string& heading) {
  const size_t start = readme.find("\n" + heading + "\n");
  if (start == std::string::npos) return "";
  const size_t level = heading.find(' ');
  size_t end = start + 1;
  while ((end = readme.find("\n#", end + 1)) != std::string::npos) {
    const size_t hashes = readme.find_first_not_of('#', end + 1) - end - 1;
    if (hashes <= level) break;
  }
  return readme.substr(start + 1, end == std::string::npos ? std::string::npos : end - start);
}

inline std::vector<ReadmeBlock> readme_blocks(const std::string& section) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < section.size();) {
    const size_t nl = section.find('\n', at);
    lines.push_back(section.substr(at, nl - at));
    at = nl == std::string::npos ? section.size() : nl + 1;
  }
  auto indented = [&](size_t i) { return lines[i].rfind("    ", 0) == 0; };
  std::vector<ReadmeBlock> blocks;
  std::string name;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!indented(i)) {
      const size_t bold = lines[i].rfind("**", 0) == 0 ? 0 : std::string::npos;
      if (bold == 0) name = lines[i].substr(2, lines[i].find("**", 2) - 2);
      continue;
    }
    // The block: indented lines and the empty lines between them.
    size_t last = i;
    for (size_t j = i; j < lines.size() && (indented(j) || lines[j].empty()); ++j) {
      if (indented(j)) last = j;
    }
    ReadmeBlock block{name, {}, {}};
    for (size_t j = i; j <= last; ++j) {
      const std::string text = lines[j].empty() ? "" : lines[j].substr(4);
      if (text.rfind("$ ", 0) == 0) {
        block.commands.push_back({text.substr(2), ""});
      } else if (!block.commands.empty()) {
        block.commands.back().seen += text + "\n";
      } else if (!text.empty()) {
        block.setup.push_back(text);
      }
    }
    blocks.push_back(block);
    i = last;
  }
  return blocks;
}

// The README's blocks under a heading, as they stand in README.md now.
inline std::vector<ReadmeBlock> readme_blocks_under(const std::string& heading) {
  return readme_blocks(readme_section(read_file(kReadme), heading));
}

inline const ReadmeBlock& readme_block(const std::vector<ReadmeBlock>& blocks,
                                       const std::string& name) {
  for (const ReadmeBlock& b : blocks)
    if (b.name == name) return b;
  throw std::runtime_error("README.md has no block after **" + name + "**");
}

inline std::vector<std::string> block_names(const std::vector<ReadmeBlock>& blocks) {
  std::vector<std::string> names;
  for (const ReadmeBlock& b : blocks) names.push_back(b.name);
  return names;
}

// The tour's blocks as the README shows them: the set-up, one block per
// program, and picswap on a converter's document.
inline const std::vector<std::string> kTourBlocks = {
    "",         "picswap.", "choose", "runhead",
    "agecheck", "retext",   "sayit",  "picswap on a document of a current converter."};

// Keys for commands: per command line, what is pressed at each time it is
// typed, used up in order.
using KeyQueues = std::map<std::string, std::vector<std::string>>;

// What the user presses at each command of the tour that asks, in the
// order the README's text tells it: y for the first jpeg and n for the
// second; y for the robin; 3 at choose; Enter on runhead's default, then
// a new title.
inline KeyQueues tour_keys() {
  return {{"picswap", {"yn", "y"}},
          {"choose 123 \"Show which page, 1, 2 or 3: 1\"; grep SRC= node$?.html", {"3"}},
          {"runhead", {"\r", "Garden Birds & Berries\r"}}};
}

// What a terminal shows for the bytes a program wrote: a backspace moves the
// cursor one column left, a carriage return to the first column, and a line
// feed to the start of the next line (as the terminal's output processing
// does); the bell shows nothing, and blanks at the end of a line cannot be
// seen.
inline std::string as_seen(const std::string& bytes) {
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

// One shell session as a user has it: each line runs in /bin/sh in the
// session's folder, with its HOME and PATH, and a cd or an export in a line
// carries over to the next, as in an interactive shell.
class ShellSession {
 public:
  ShellSession(std::string home, std::string folder, std::string path)
      : home_(std::move(home)), folder_(std::move(folder)), path_(std::move(path)) {}

  const std::string& folder() const { return folder_; }
  void change_folder(const std::string& folder) { folder_ = folder; }

  RunResult run(const std::string& line, const std::string& keys = "", int timeout = 30) {
    const std::string state = state_.file("state");
    const std::string script = "HOME=" + quoted(home_) + "; export HOME; PATH=" + quoted(path_) +
                               "; export PATH; cd " + quoted(folder_) + " || exit 1\n" + line +
                               "\nstatus=$?; pwd > " + quoted(state) +
                               "; printf '%s' \"$PATH\" >> " + quoted(state) + "; exit $status\n";
    RunOptions options;
    options.input = keys;
    options.timeout_seconds = timeout;
    RunResult r = run_program("/bin/sh", {"-c", script}, options);
    const std::string after = read_file(state);
    const size_t nl = after.find('\n');
    folder_ = after.substr(0, nl);
    path_ = after.substr(nl + 1);
    return r;
  }

  // A newcomer takes a while over each command; the times of the files in
  // the session's folder go back a minute instead of the test waiting, so
  // that what one command wrote is older, in whole seconds, than what a
  // later one writes.
  void let_a_minute_pass() const {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder_)) {
      if (e.is_regular_file())
        fs::last_write_time(e.path(), e.last_write_time() - std::chrono::minutes(1));
    }
  }

 private:
  static std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }

  std::string home_, folder_, path_;
  TempDir state_;
};

// Runs the block's commands in the session, each with the keys that the
// user presses at it, and compares what the terminal shows with the lines
// under it; a minute passes after each.
inline void play_block(ShellSession& sh, const ReadmeBlock& b, KeyQueues& keys) {
  SCOPED_TRACE("README block " + b.name);
  for (const ReadmeCommand& c : b.commands) {
    std::string pressed;
    auto queue = keys.find(c.line);
    if (queue != keys.end() && !queue->second.empty()) {
      pressed = queue->second.front();
      queue->second.erase(queue->second.begin());
    }
    const RunResult r = sh.run(c.line, pressed);
    EXPECT_EQ(r.exit_code, 0) << c.line;
    EXPECT_EQ(as_seen(r.out), c.seen) << c.line;
    EXPECT_EQ(r.err, "") << c.line;
    sh.let_a_minute_pass();
  }
}

}  // namespace testsupport
