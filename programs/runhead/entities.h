// SPDX-License-Identifier: MIT
// The running title's HTML encoding: the five characters that the stored
// title holds as entity references, decoded into the prompt for display
// and encoded again in the user's reply.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/lib0.h"

namespace runhead {

// The stored (encoded) title: at most 1024 characters.
constexpr int32_t kTitleWidth = 1024;
using TitleField = std::array<char, kTitleWidth>;

// The encoded characters and their entity references, blank-filled to 6
// columns; an entity ends at its ";".
constexpr std::array<char, 5> codchr = {'&', '<', '>', '"', '\\'};
constexpr std::array<std::string_view, 5> codstr = {"&amp;  ", "&lt;   ", "&gt;   ", "&quot; ",
                                                    "&#92;  "};

// The prompt, and the column the title is shown from: after the prompt
// and one blank.
constexpr std::string_view kTitlePrompt = "Title:";
constexpr int32_t kFirstTitleColumn = static_cast<int32_t>(kTitlePrompt.size()) + 2;

// The column where the "..." of a shortened title begins.
constexpr int32_t kTailColumn = console::kFieldWidth - 3;

// What the columns first to last of the shown title stand for: the bytes
// from to before to of the stored title. The "..." of a shortened title
// (tail) stands for all of the title that is not shown.
struct ShownPiece {
  int32_t from = 0;
  int32_t to = 0;
  int32_t first = 0;
  int32_t last = 0;
  bool tail = false;
};
// By column of the prompt field (index n - 1 for column n); columns that
// show nothing of the title hold an empty piece (last 0).
using ShownMap = std::array<ShownPiece, console::kFieldWidth>;

// Builds the prompt field "Title:" with the encoded title decoded from
// column 8 on; a title that does not fit ends in "..." in columns 77 to
// 79. Other entity references stay as they are; a Tab is shown as a
// blank, other controls (common/shown_text.h: control bytes, DEL and the
// C1 controls, alone or in their UTF-8 form) as one "?". In a UTF-8 console
// (console/charset.h) numeric references ("&#233;", "&#xE9;") of
// printable characters the field holds are decoded too, except those of
// the blank and "&", and bytes 128 to 255 of the stored title are read as
// UTF-8 where they can be. Returns the last column used (kFirstTitleColumn - 1 for no title);
// map, when given, gets what each column stands for.
int32_t decode_prompt(std::string_view title, console::PromptField& field, ShownMap* map = nullptr);

// Encodes the reply into title, setting length. An "&" that starts an
// entity reference (a ";" follows with at least one character between,
// none of them "&", blank or Tab) is kept; any other of the five
// characters becomes its entity. In a UTF-8 console a Latin-1 character
// of the reply becomes its decimal numeric reference ("&#233;"), so the
// stored title stays ASCII. Passing 1024 characters ends the program
// through the dialogue.
void encode_reply(console::Dialogue& dialogue, std::string_view reply, TitleField& title,
                  int32_t& length);

// Encodes a reply to the question whose default showed the stored title
// through map. A piece of the shown title that the reply kept whole (the
// user neither deleted nor retyped any of its columns, origin) is stored
// as the bytes it stands for: a byte shown as "?" or a Tab shown as a
// blank comes back as it was, and an entity as it was written. The "..."
// of a shortened title puts the hidden tail back only where the reply
// ends in it; anywhere else, or cut, it is three dots. An "&" of the file
// is kept only while it begins what it began there: while the reply
// holds the reference a browser may read from it ("#" and digits, or
// letters and digits, and a ";") whole as in the file, with nothing after
// it that a browser would read as more of it. Everything else is encoded
// as by encode_reply, so that a browser shows what the screen showed.
void encode_edited_reply(console::Dialogue& dialogue, std::string_view reply,
                         const console::ReplyOrigin& origin, std::string_view stored,
                         const ShownMap& map, TitleField& title, int32_t& length);

}  // namespace runhead
