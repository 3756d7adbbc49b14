// SPDX-License-Identifier: MIT
#include "console/escape.h"

#include <string_view>

namespace console {

namespace {

constexpr unsigned char kEsc = 27;

// The arrows by their final byte, shared by every form that names them.
bool arrow(unsigned char byte, EscapeKey& key) {
  switch (byte) {
    case 'A':
      key = EscapeKey::kUp;
      return true;
    case 'B':
      key = EscapeKey::kDown;
      return true;
    case 'C':
      key = EscapeKey::kRight;
      return true;
    case 'D':
      key = EscapeKey::kLeft;
      return true;
    default:
      return false;
  }
}

// Home and End as the terminals send them without parameters.
bool home_or_end(unsigned char byte, EscapeKey& key) {
  if (byte == 'H') key = EscapeKey::kHome;
  if (byte == 'F') key = EscapeKey::kEnd;
  return byte == 'H' || byte == 'F';
}

// The editing keys of the "ESC [ n ~" form.
EscapeKey tilde_key(std::string_view params) {
  if (params == "1" || params == "7") return EscapeKey::kHome;
  if (params == "4" || params == "8") return EscapeKey::kEnd;
  if (params == "3") return EscapeKey::kDeleteHere;
  return EscapeKey::kOther;
}

}  // namespace

bool EscapeSequence::feed(unsigned char byte) {
  switch (state_) {
    case State::kAfterEsc:
      if (byte == '[') {
        state_ = State::kCsi;
        return false;
      }
      if (byte == 'O') {
        state_ = State::kSs3;
        return false;
      }
      if (byte == kEsc) {
        key_ = EscapeKey::kEscEsc;
      } else if (!arrow(byte, key_)) {
        key_ = EscapeKey::kOther;
      }
      break;
    case State::kSs3:
      if (!arrow(byte, key_) && !home_or_end(byte, key_)) key_ = EscapeKey::kOther;
      break;
    case State::kCsi:
      if (byte >= 0x20 && byte <= 0x3F) {  // parameter or intermediate byte
        // The count stops one past what params_ holds: that marks a
        // sequence too long to name, however long it goes on.
        if (param_count_ < static_cast<int32_t>(sizeof params_)) {
          params_[param_count_] = static_cast<char>(byte);
        }
        if (param_count_ <= static_cast<int32_t>(sizeof params_)) ++param_count_;
        return false;
      }
      key_ = EscapeKey::kOther;
      if (byte >= 0x40 && byte <= 0x7E) {  // the final byte
        const bool too_long = param_count_ > static_cast<int32_t>(sizeof params_);
        const std::string_view params(params_, too_long ? 0 : param_count_);
        if (param_count_ == 0 && !arrow(byte, key_)) home_or_end(byte, key_);
        if (byte == '~' && !too_long) key_ = tilde_key(params);
      }
      break;
    case State::kDone:
      break;
  }
  state_ = State::kDone;
  return true;
}

}  // namespace console
