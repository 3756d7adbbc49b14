// SPDX-License-Identifier: MIT
// The main of every test program: GoogleTest's own, but for the printer
// of results, which writes past a capture of standard output that is open
// (captured_stdout.h). A failing assertion inside a capture then reaches
// the log at once, instead of the scratch file that the capture reads.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/captured_stdout.h"

namespace {

using testing::TestEventListener;

// Hands every event to the printer it wraps; an assertion's result is
// printed with standard output put back, if a capture holds it.
class PrinterPastCaptures : public TestEventListener {
 public:
  explicit PrinterPastCaptures(TestEventListener* printer) : printer_(printer) {}

  void OnTestPartResult(const testing::TestPartResult& result) override {
    testsupport::CapturedStdout* capture = testsupport::CapturedStdout::open_one();
    if (capture == nullptr) {
      printer_->OnTestPartResult(result);
    } else {
      capture->passed_on([&] { printer_->OnTestPartResult(result); });
    }
  }

  void OnTestProgramStart(const testing::UnitTest& u) override { printer_->OnTestProgramStart(u); }
  void OnTestIterationStart(const testing::UnitTest& u, int i) override {
    printer_->OnTestIterationStart(u, i);
  }
  void OnEnvironmentsSetUpStart(const testing::UnitTest& u) override {
    printer_->OnEnvironmentsSetUpStart(u);
  }
  void OnEnvironmentsSetUpEnd(const testing::UnitTest& u) override {
    printer_->OnEnvironmentsSetUpEnd(u);
  }
  void OnTestSuiteStart(const testing::TestSuite& s) override { printer_->OnTestSuiteStart(s); }
  void OnTestCaseStart(const testing::TestCase& s) override { printer_->OnTestCaseStart(s); }
  void OnTestStart(const testing::TestInfo& t) override { printer_->OnTestStart(t); }
  void OnTestDisabled(const testing::TestInfo& t) override { printer_->OnTestDisabled(t); }
  void OnTestEnd(const testing::TestInfo& t) override { printer_->OnTestEnd(t); }
  void OnTestSuiteEnd(const testing::TestSuite& s) override { printer_->OnTestSuiteEnd(s); }
  void OnTestCaseEnd(const testing::TestCase& s) override { printer_->OnTestCaseEnd(s); }
  void OnEnvironmentsTearDownStart(const testing::UnitTest& u) override {
    printer_->OnEnvironmentsTearDownStart(u);
  }
  void OnEnvironmentsTearDownEnd(const testing::UnitTest& u) override {
    printer_->OnEnvironmentsTearDownEnd(u);
  }
  void OnTestIterationEnd(const testing::UnitTest& u, int i) override {
    printer_->OnTestIterationEnd(u, i);
  }
  void OnTestProgramEnd(const testing::UnitTest& u) override { printer_->OnTestProgramEnd(u); }

 private:
  std::unique_ptr<TestEventListener> printer_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
  TestEventListener* printer = listeners.Release(listeners.default_result_printer());
  if (printer != nullptr) listeners.Append(new PrinterPastCaptures(printer));
  return RUN_ALL_TESTS();
}
