// SPDX-License-Identifier: MIT
// Test support: copies of the documents of a current converter
// (examples/converter) made ready for picswap --preview, with real jpeg
// files made by the test: new jpegs for the first, third and fourth
// figures and one of a number no image has, and a saved jpeg whose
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
  std::string stem;            // the images' names before their numbers
};

inline void PrintTo(const SampleDocument& s, std::ostream* os) { *os << s.folder; }

inline const std::vector<SampleDocument>& sample_documents() {
  static const std::vector<SampleDocument> samples = {
      {"birds", "*", "img"}, {"garden", "_", "_img"}, {"birds-svg", "*", "img"}};
  return samples;
}

// The new jpegs' numbers, in list order; 9 has no image.
inline const std::vector<int>& sample_jpeg_numbers() {
  static const std::vector<int> numbers = {1, 3, 4, 9};
  return numbers;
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
  for (size_t k = 0; k < sample_jpeg_numbers().size(); ++k) {
    const int n = sample_jpeg_numbers()[k];
    const std::string name = s.stem + std::to_string(n) + ".jpg";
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
