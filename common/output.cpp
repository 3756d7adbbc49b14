// SPDX-License-Identifier: MIT
#include "common/output.h"

#include <cstdio>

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
  if (bytes.empty()) return;
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  if (bytes.back() != '\n') std::fflush(stdout);
}

void write_out(char byte) { write_out(std::string_view(&byte, 1)); }

}  // namespace suite
