// SPDX-License-Identifier: MIT
// A terminal for tests and fuzz targets: feeds the given bytes, then end
// of input, and records whether key mode was entered and left in pairs.
// With redraw_at, kRedrawLine comes once before the byte at that offset,
// as after a stop and continue. A stoppable script takes suspend as a
// stop and continue: kRedrawLine comes next. load gives it new bytes, so
// that a key input built over it keeps its history from one question to
// the next (a loaded script is not stoppable and has no suspends yet).
#pragma once

#include <string>
#include <string_view>

#include "console/terminal.h"

namespace testsupport {

class ScriptedTerminal : public console::Terminal {
 public:
  explicit ScriptedTerminal(std::string_view bytes = {},
                            std::size_t redraw_at = std::string::npos) {
    load(bytes, redraw_at);
  }
  void load(std::string_view bytes, std::size_t redraw_at = std::string::npos) {
    bytes_ = bytes;
    pos_ = 0;
    redraw_at_ = redraw_at;
    redrawn_ = false;
    redraw_next_ = false;
    stoppable_ = false;
    suspends_ = 0;
  }
  int read_byte() override {
    if (redraw_next_) {
      redraw_next_ = false;
      return kRedrawLine;
    }
    if (pos_ == redraw_at_ && !redrawn_) {
      redrawn_ = true;
      return kRedrawLine;
    }
    if (pos_ >= bytes_.size()) return -1;
    return static_cast<unsigned char>(bytes_[pos_++]);
  }
  void enter_key_mode() override { ++depth_; }
  void leave_key_mode() override { --depth_; }
  bool suspend() override {
    ++suspends_;
    redraw_next_ = stoppable_;
    return stoppable_;
  }
  void set_stoppable(bool stoppable) { stoppable_ = stoppable; }
  int suspends() const { return suspends_; }
  int key_mode_depth() const { return depth_; }
  // Bytes not yet read.
  std::string_view rest() const { return std::string_view(bytes_).substr(pos_); }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  std::size_t redraw_at_ = std::string::npos;
  bool redrawn_ = false;
  bool stoppable_ = false;
  bool redraw_next_ = false;
  int suspends_ = 0;
  int depth_ = 0;
};

}  // namespace testsupport
