// SPDX-License-Identifier: MIT
// Test support: copies of the documents of a current converter
// (examples/converter), in each form it writes, made ready for picswap
// --preview, with real jpeg files made by the test: new jpegs for three
// images and one of a number no image has, and a saved jpeg whose
// description matches no record.
#pragma once

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/jpeg.h"
#include "tests/support/run.h"

namespace testsupport {

struct SampleDocument {
  std::string folder;          // under examples/converter
  std::string control_prefix;  // line 1 of picswap.ind
  // The new jpegs in list order: three of the document's images, then one
  // that no image has.
  std::vector<std::string> jpegs;
  std::string ending;  // the converter's image type
  bool alt;            // the records give ALT texts (not so for linked images)
};

inline void PrintTo(const SampleDocument& s, std::ostream* os) { *os << s.folder; }

inline const std::vector<SampleDocument>& sample_documents() {
  const std::vector<std::string> img = {"img1.jpg", "img3.jpg", "img4.jpg", "img9.jpg"};
  const std::vector<std::string> kites = {"img1.jpg", "img3.jpg", "img6.jpg", "img99.jpg"};
  static const std::vector<SampleDocument> samples = {
      {"birds", "*", img, ".gif", true},
      {"garden", "_", {"_img1.jpg", "_img3.jpg", "_img4.jpg", "_img9.jpg"}, ".gif", true},
      {"birds-svg", "*", img, ".svg", true},
      // A thumbnail's full image, which its page links to.
      {"lighthouses-nodvipng",
       "*",
       {"img1.jpg", "Timg4.jpg", "img4.jpg", "img99.jpg"},
       ".gif",
       true},
      {"kites-nodvipng-png",
       "_",
       {"_img1.jpg", "_img3.jpg", "_img6.jpg", "_img99.jpg"},
       ".png",
       true},
      {"kites-external", "*", kites, ".gif", false},
      {"kites-autoprefix",
       "kites-",
       {"kites-img1.jpg", "kites-img3.jpg", "kites-img6.jpg", "kites-fig1.jpg"},
       ".gif",
       true},
      {"kites-longtitles", "*", {"img1.jpg", "img3.jpg", "img15.jpg", "img99.jpg"}, ".gif", true},
  };
  return samples;
}

// Copies the sample into dir (an existing, empty folder) and adds the
// jpegs, savjpegs with fig1.jpg and its description, and picswap.ind with
// every page of the sample.
inline void put_sample_document(const SampleDocument& s, const std::string& dir) {
  namespace fs = std::filesystem;
  fs::copy(std::string(TESTS_DIR) + "/../examples/converter/" + s.folder, dir,
           fs::copy_options::recursive);
  std::vector<std::string> pages;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".html") pages.push_back(e.path().filename().string());
  }
  std::sort(pages.begin(), pages.end());

  std::string control = s.control_prefix + "\n/\n";
  const Rgb colours[] = {{200, 30, 30}, {30, 120, 200}, {40, 160, 60}, {120, 60, 160}};
  for (size_t k = 0; k < s.jpegs.size(); ++k) {
    const std::string& name = s.jpegs[k];
    write_file(dir + "/" + name,
               checker_jpeg(80 + 40 * static_cast<int>(k), 60, colours[k], {255, 255, 255}));
    control += name + "\n";
  }
  control += "\nfig1.jpg\n\n";
  for (const std::string& page : pages) control += page + "\n";
  write_file(dir + "/picswap.ind", control);
  fs::create_directory(dir + "/savjpegs");
  write_file(dir + "/savjpegs/fig1.jpg", checker_jpeg(48, 48, {230, 160, 0}, {0, 0, 0}));
  write_file(dir + "/savjpegs/fig1.jpd", "/a figure no longer in the document/;\n");
}

}  // namespace testsupport
