// SPDX-License-Identifier: MIT
// Test support for the end-to-end tests of picswap: a document folder in a
// temporary folder, run with piped keys; the screens the run draws, the
// image-list records and pages it reads, and the scripts it writes; the
// worked example.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/key_screen.h"
#include "tests/support/platform.h"
#include "tests/support/run.h"

namespace testsupport::picswap_runs {

// The three lines before every question, and the question drawn for a name.
inline const std::string kExplained =
    "Press [y] to use the jpeg version or [n] to keep the gif version.  Press "
    "[a]\n"
    "to use all further jpeg versions, [q] to keep all further gif versions.  "
    "You\n"
    "may want to load the jpegs and gifs in an image viewer to decide.\n";

inline std::string question(const std::string &name) {
  const std::string tail = name.size() < 14 ? " instead of the gif version? [y/n/a/q]:"
                                            : " instead of the gif? [y/n/a/q]:";
  return testsupport::key_prompt("Do you want to use image " + name + tail);
}

// One whole question about a name: the keys refused first, then the one
// taken (echoed in small letters).
inline std::string asked(const std::string &name, const std::string &refused, char taken) {
  std::string screen = kExplained + question(name);
  for (size_t i = 0; i < refused.size(); ++i) screen += "\a\r" + question(name);
  return screen + std::string(1, taken) + "\r\n";
}

// An image-list record for a gif, and what is left of it once reduced.
inline std::string record(const std::string &key, const std::string &gif) {
  return "$key = q/" + key + "/;\n$cached_env_img{$key} = q|<IMG\n SRC=\"|.\"$dir\".q|" + gif +
         "\"\n >|;\n";
}
inline std::string description(const std::string &key) { return "/" + key + "/;\n|<IMG\n >|;\n"; }

// An image list: its header, the records of the gifs (key, gif name), "1;".
inline std::string image_list(const std::vector<std::pair<std::string, std::string>> &gifs) {
  std::string text = "# image list\n$dir = \".\";\n\n";
  for (const auto &[key, gif] : gifs) text += record(key, gif) + "\n";
  return text + "1;\n";
}

// A page showing the gifs, each as a converter writes an image.
inline std::string page(const std::vector<std::string> &gifs) {
  std::string text = "<HTML><BODY>\n";
  for (const std::string &gif : gifs) text += "<P><IMG\n SRC=\"" + gif + "\"\n ALT=\"x\"></P>\n";
  return text + "</BODY></HTML>\n";
}

// The batch script as the build writes it: CR LF line ends in the
// Windows build, for cmd; line feeds everywhere else.
inline std::string batch(const std::string &lines) {
  if (!kWindows) return lines;
  std::string text;
  for (const char ch : lines) text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return text;
}

// The last lines of both scripts.
inline const std::string kBatchEnd =
    "call C:\\kvxsup\\var\\deldir.bat savjpegs\n"
    "if exist savjpegs\\* goto perr\n"
    "goto end\n"
    ":perr\n"
    "echo *** picswap2: an unexplained error "
    "occurred.  Check disk and file attributes.\n"
    ":end\n";
inline const std::string kCshEnd =
    "rm -r savjpegs\n"
    "if (-d savjpegs) goto perr\n"
    "goto end\n"
    "perr:\n"
    "echo '*** picswap2: an unexplained error "
    "occurred.  Check disk and file attributes.'\n"
    "end:\n";
inline const std::string kCshStart = "#!/bin/csh -f\n";

inline std::string csh_rm(const std::string &name) {
  return "rm " + name + "\nif (-f " + name + ") goto perr\n";
}
inline std::string csh_page(const std::string &stem) {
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
inline const std::string kExampleControl =
    "*\n/"
    "\nimg2.jpg\nimg5.jpg\n\nimg3.jpg\nfig1.jpg\n\nnode1.html\nnode2.html\n";

inline void make_example(const Folder &f) {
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

// node1 with the gifs of matched jpegs swapped where they follow SRC=" at
// the start of a line; the img2.gif in the middle of a line stays.
inline const std::string kExampleNode1 =
    page({"img2.jpg", "img9.gif", "img7.jpg"}) + "<IMG SRC=\"img2.gif\">\n";

// The documents of a current converter, as examples/converter holds them.
inline const std::string kConverted = std::string(TESTS_DIR) + "/../examples/converter/";

// A copy of the sample, with an empty savjpegs as a first run has it.
inline void put_sample(const Folder &f, const std::string &folder) {
  std::filesystem::copy(kConverted + folder, f.path(), std::filesystem::copy_options::recursive);
  std::filesystem::create_directory(f.path() + "/savjpegs");
}

}  // namespace testsupport::picswap_runs
