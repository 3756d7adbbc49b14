// SPDX-License-Identifier: MIT
#include "programs/picswap/img_sources.h"

namespace picswap {
namespace {

constexpr std::string_view kCommentOpen = "<!--";
constexpr std::string_view kCommentClose = "-->";
constexpr std::string_view kPreClose = "</PRE";

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The text at `at` is word (upper case) in any case.
bool word_at(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    if (upper(text[at + k]) != word[k]) return false;
  }
  return true;
}

// A tag name ends at a blank, ">" or "/", or at the end of the text.
bool name_ends(std::string_view text, size_t at) {
  return at == text.size() || blank(text[at]) || text[at] == '>' || text[at] == '/';
}

// The tag named name (upper case) opens at `at`, which holds a "<".
bool tag_at(std::string_view text, size_t at, std::string_view name) {
  return word_at(text, at + 1, name) && name_ends(text, at + 1 + name.size());
}

// The first end tag </PRE from `from` on, or npos.
size_t find_pre_close(std::string_view text, size_t from) {
  for (size_t at = text.find('<', from); at != std::string_view::npos;
       at = text.find('<', at + 1)) {
    if (word_at(text, at, kPreClose) && name_ends(text, at + kPreClose.size())) return at;
  }
  return std::string_view::npos;
}

}  // namespace

bool ImgSources::enter_img_tag() {
  for (;;) {
    const size_t at = text_.find('<', pos_);
    if (at == std::string_view::npos) return false;
    if (text_.substr(at).starts_with(kCommentOpen)) {
      const size_t close = text_.find(kCommentClose, at + kCommentOpen.size());
      if (close == std::string_view::npos) return false;
      pos_ = close + kCommentClose.size();
    } else if (tag_at(text_, at, "PRE")) {
      const size_t close = find_pre_close(text_, at + 4);
      if (close == std::string_view::npos) return false;
      pos_ = close + kPreClose.size();
    } else if (tag_at(text_, at, "IMG")) {
      pos_ = at + 4;
      return true;
    } else {
      pos_ = at + 1;
    }
  }
}

bool ImgSources::next(size_t& at, size_t& length) {
  for (;;) {
    if (!in_tag_) {
      if (!enter_img_tag()) return false;
      in_tag_ = true;
    }
    // One attribute: blanks, its name, and "=" with its value.
    while (pos_ < text_.size() && (blank(text_[pos_]) || text_[pos_] == '/')) ++pos_;
    if (pos_ == text_.size()) return false;
    if (text_[pos_] == '>') {
      ++pos_;
      in_tag_ = false;
      continue;
    }
    const size_t name = pos_;
    while (pos_ < text_.size() && !blank(text_[pos_]) && text_[pos_] != '=' && text_[pos_] != '>' &&
           text_[pos_] != '/' && text_[pos_] != '"' && text_[pos_] != '\'')
      ++pos_;
    const bool src = pos_ - name == 3 && word_at(text_, name, "SRC");
    if (pos_ == text_.size()) return false;
    if (text_[pos_] != '=') {
      if (pos_ == name) ++pos_;  // a stray quote
      continue;
    }
    ++pos_;
    if (pos_ == text_.size()) return false;
    const char quote = text_[pos_];
    if (quote == '"' || quote == '\'') {
      const size_t close = text_.find(quote, pos_ + 1);
      if (close == std::string_view::npos) return false;
      const size_t value = pos_ + 1;
      pos_ = close + 1;
      if (src && quote == '"') {
        at = value;
        length = close - value;
        return true;
      }
    } else {
      while (pos_ < text_.size() && !blank(text_[pos_]) && text_[pos_] != '>') ++pos_;
    }
  }
}

}  // namespace picswap
