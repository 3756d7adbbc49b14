#include "programs/runhead/entities.h"

#include <algorithm>

#include "common/shown_text.h"

namespace runhead {

namespace {

// The entity of codstr entry k, up to and including its ";".
std::string_view entity(std::size_t k) { return codstr[k].substr(0, codstr[k].find(';') + 1); }

// The codchr position of ch, or -1.
int code_of(char ch) {
  const auto it = std::find(codchr.begin(), codchr.end(), ch);
  return it == codchr.end() ? -1 : static_cast<int>(it - codchr.begin());
}

// True when the "&" at position at of the reply starts an entity
// reference such as "&nbsp;".
bool starts_reference(std::string_view reply, std::size_t at) {
  const std::size_t semicolon = reply.find(';', at + 1);
  if (semicolon == std::string_view::npos || semicolon == at + 1) return false;
  const std::string_view name = reply.substr(at + 1, semicolon - at - 1);
  return name.find_first_of("& \t") == std::string_view::npos;
}

}  // namespace

int32_t decode_prompt(std::string_view title, console::PromptField& field) {
  field = console::make_field("Title:");
  int32_t col = 7;
  std::size_t i = 0;
  while (i < title.size()) {
    if (col > 78) {
      std::copy_n("...", 3, field.begin() + 76);  // columns 77 to 79
      break;
    }
    char shown = title[i];
    std::size_t used = 1;
    if (shown == '&') {
      for (std::size_t k = 0; k < codchr.size(); ++k) {
        if (title.substr(i).starts_with(entity(k))) {
          shown = codchr[k];
          used = entity(k).size();
          break;
        }
      }
    }
    field[col] = suite::shown_byte(shown);  // column col + 1
    ++col;
    i += used;
  }
  return col;
}

void encode_reply(std::string_view reply, TitleField& title, int32_t& length) {
  length = 0;
  for (std::size_t i = 0; i < reply.size(); ++i) {
    int k = code_of(reply[i]);
    if (k == 0 && starts_reference(reply, i)) k = -1;
    if (k < 0) {
      if (length + 1 > kTitleWidth) console::fail("*** Encoded title is too long!");
      title[length++] = reply[i];
    } else {
      const std::string_view text = entity(k);
      const int32_t n = static_cast<int32_t>(text.size());
      if (length + n > kTitleWidth) console::fail("*** Encoded string is too long!");
      std::copy(text.begin(), text.end(), title.begin() + length);
      length += n;
    }
  }
}

}  // namespace runhead
