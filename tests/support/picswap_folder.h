// SPDX-License-Identifier: MIT
// In-process tests of picswap's modules: each test runs in a fresh
// temporary folder with a Run of its own over a scripted dialogue, its
// jpeg table filled as the control-file reader fills it, and a step that may end the run is run
// with its output caught.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/channels.h"
#include "common/program_exit.h"
#include "console/lib0.h"
#include "programs/picswap/picswap.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/run.h"
#include "tests/support/scripted_run.h"

namespace picswap {

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run().dialogue.libini(kConsoleChannel);
    run().imgpfx = '*';
    run().dirdel = '/';
    run().askmod = '?';
    run().table.count = 0;
    run().table.jpgend[0] = 0;
  }
  void TearDown() override { run().channels.close_all(); }

  // The dialogue of the run, over scripted keys.
  console::ScriptedDialogue<console::KeyEditor> dialogue_;

  // The test's Run, over its dialogue; SetUp starts its table.
  picswap::Run& run() const { return *run_; }

  // Appends a table entry for the name (prefix, number) with its list and
  // state; a saved jpeg takes its saved description along.
  JpegEntry& add_jpeg(const std::string& name, int32_t list, int32_t sta,
                      const std::string& saved = "") {
    JpegTable& t = run().table;
    const int32_t i = ++t.count;
    JpegEntry& e = t.entry[i];
    e.jpgnam.fill(' ');
    std::copy(name.begin(), name.end(), e.jpgnam.begin());
    e.jpglen = static_cast<int32_t>(name.size());
    e.jpgpre = static_cast<int32_t>(name.find_first_of("123456789"));
    e.jpgnum = std::stoi(name.substr(e.jpgpre));
    e.jpglst = list;
    e.jpgsta = sta;
    e.jpgchg = 0;
    e.jpgsrc = SrcForm::kOwnLine;
    e.jpgtyp = ImageType::kGif;
    e.jpglnk.length = 0;
    std::copy(saved.begin(), saved.end(), t.jpbstr.begin() + t.jpgend[i - 1]);
    t.jpgend[i] = t.jpgend[i - 1] + static_cast<int32_t>(saved.size());
    return e;
  }

  // Runs the step and returns what it wrote; exit_code_ is the code of the
  // run's end, or -1 when the step returned.
  template <class Step>
  std::string output_of(Step step) {
    testsupport::CapturedStdout capture;
    exit_code_ = -1;
    try {
      step();
    } catch (const suite::ProgramExit& e) {
      exit_code_ = e.code;
    }
    return capture.text();
  }

  std::string path(const std::string& name) const { return dir_.file(name); }
  std::string file(const std::string& name) const { return testsupport::read_file(path(name)); }
  bool exists(const std::string& name) const { return testsupport::file_exists(path(name)); }
  void write(const std::string& name, const std::string& bytes) const {
    testsupport::write_file(path(name), bytes);
  }

  int32_t exit_code_ = -1;

 private:
  testsupport::InTempDir dir_;
  std::unique_ptr<picswap::Run> run_ = std::make_unique<picswap::Run>(dialogue_.dialogue());
};

}  // namespace picswap
