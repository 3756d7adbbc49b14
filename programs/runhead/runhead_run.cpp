// SPDX-License-Identifier: MIT
#include "programs/runhead/runhead_run.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "common/channels.h"
#include "console/lib0.h"
#include "programs/runhead/entities.h"
#include "programs/runhead/titlefile.h"

namespace runhead {
namespace {

// The help lines; the second and third are left out when there is no
// title to keep.
constexpr std::array<std::string_view, 18> kHelp = {
    " ",
    "To leave the current value, shown in the prompt, unchanged, just hit [Return].",
    " ",
    "The text you can enter is limited in length due to program limitations.",
    "Normally, any text you want to enter for a running title is short, but if not,",
    "you will have to very carefully edit file kvxtitle.rht, maintaining its layout",
    "unchanged.  In particular, do not split the line.  (Windows Notepad will not",
    "split lines permanently by itself, but be sure to put the filename between",
    "double quotes when you save, or you may save kvxtitle.rht.txt instead.)  Then",
    "rerun kvx or makekvx.",
    " ",
    "To add multiple blank spaces, write each blank space as &nbsp; or they will",
    "be ignored.  The string &nbsp;&nbsp;&nbsp;&nbsp; gives four spaces.",
    " ",
    "Special characters such as &copy; for the copyright character can be added",
    "from the entities.html list in the subfolder files of the kvxsup folder.",
    "Do not try to add HTML tags: browsers treat titles as plain text.",
    " ",
};

void help(bool has_title) {
  for (std::size_t i = 0; i < kHelp.size(); ++i) {
    // The numbers 1 and 2 are positions in kHelp, so a line added or removed near its top means
    // changing this test too. Without a title, the blank line at index 0 is followed directly by
    // the one at index 3.
    if (has_title || (i != 1 && i != 2)) console::out2(kHelp[i]);
  }
}

// Equal when the shorter text is taken as blank-filled to the longer.
bool same_padded(std::string_view a, std::string_view b) {
  // After the swap a is the longer text, so b.size() is a valid place to start looking for
  // anything but blanks. "Tom" and "Tom  " count as equal, "Tom" and "Tom &" do not.
  if (a.size() < b.size()) std::swap(a, b);
  return a.starts_with(b) && a.find_first_not_of(' ', b.size()) == std::string_view::npos;
}

}  // namespace

// The title passes through three forms: the encoded line from read_title, the decoded prompt from
// decode_prompt, and the reply encoded again for write_title.
int runhead_run(int, char**) {
  console::libini(console::kDefaultChannel);
  console::errset(1);

  suite::Channels channels;  // the run's file channels: kvxtitle.rht's
  TitleField stored;
  const int32_t stored_length = read_title(channels, stored);
  const bool has_title = stored_length > 0;

  // This is a view into stored, not a copy, and it is used again when the reply is encoded, so
  // stored must stay unchanged until then.
  const std::string_view stored_title(stored.data(), stored_length);
  console::PromptField shown;
  ShownMap shown_map;
  const int32_t last = decode_prompt(stored_title, shown, &shown_map);
  // The columns of the title to the last used (its first column alone
  // when there is no title), without the leading blanks that in2 takes
  // off every reply, so that Enter on the shown default always leaves the
  // file as it is.
  const int32_t first = kFirstTitleColumn;
  // Columns count from 1, hence the offset first - 1. When last lies before first, std::max makes
  // the length first - first + 1 = 1, so the view is never empty.
  std::string_view shown_default(shown.data() + first - 1, std::max(last, first) - first + 1);
  // Stopping at one character keeps a wholly blank default as a single blank. The cast matters
  // where char is signed: bytes above 127 would be negative and be stripped as if they were
  // blanks.
  while (shown_default.size() > 1 && static_cast<unsigned char>(shown_default[0]) <= ' ') {
    shown_default.remove_prefix(1);
  }

  console::out(" ");
  if (has_title) {
    console::out2("Please enter a brief running title, or hit [Return] to leave the current");
    console::out2("value unchanged.  Enter a solitary question mark for help.");
  } else {
    console::out2("Please enter a brief running title, or a solitary question mark for help.");
  }

  for (;;) {
    // Each round starts from a fresh copy of the prompt, because in2 puts the reply in field;
    // otherwise a question mark would become the next default.
    console::PromptField field = shown;
    int32_t length = 0;
    console::ReplyOrigin origin;
    console::in2(field, length, &origin);
    const std::string_view reply(field.data(), length);
    // This test has to come before the comparison with the default: without a title the default is
    // itself one blank, and a blank reply would match it and end the run.
    if (length == 1 && static_cast<unsigned char>(field[0]) <= ' ') {
      console::out2("** The running title cannot be blank.");
      continue;
    }
    // Only a question mark standing alone asks for help; a title such as "What?" goes on to be
    // stored.
    if (reply == "?") {
      help(has_title);
      continue;
    }
    if (same_padded(reply, shown_default)) return 0;

    TitleField encoded;
    int32_t encoded_length = 0;
    encode_edited_reply(reply, origin, stored_title, shown_map, encoded, encoded_length);
    write_title(channels, std::string_view(encoded.data(), encoded_length));
    return 0;
  }
}

std::string help_text(std::string_view program, std::string_view reply) {
  std::string text = "Usage: ";
  text.append(program).append(
      "\n"
      "Asks for the running title of the document in the current folder, with\n"
      "the title stored in kvxtitle.rht as the default, and stores the reply\n"
      "there HTML-encoded (Tom & Jerry as Tom &amp; Jerry). Enter on the default\n"
      "leaves the file untouched; ? alone shows help.\n");
  // The reply paragraph must bring its own final line end, since the exit status text follows it
  // directly.
  text.append(reply).append(
      "Exit status: 0 the title stored or left as it was; 1 an error message,\n"
      "the question broken off or the end of input.\n"
      "See man ");
  text.append(program).append(".\n");
  return text;
}

}  // namespace runhead
