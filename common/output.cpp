// SPDX-License-Identifier: MIT
#include "common/output.h"

namespace suite {
namespace {
CaptureOutputForTesting* capture = nullptr;
}

CaptureOutputForTesting::CaptureOutputForTesting() { capture = this; }
CaptureOutputForTesting::~CaptureOutputForTesting() { capture = nullptr; }

void write_out(std::string_view bytes) {
  if (capture != nullptr) {
    capture->text_.append(bytes);
    return;
  }
  // Empty output stops here, so the platform's part is not called.
  if (bytes.empty()) return;
  write_standard_output(bytes);
}

// The view borrows the parameter, which lives until the call returns; a capture copies it.
void write_out(char byte) { write_out(std::string_view(&byte, 1)); }

}  // namespace suite
