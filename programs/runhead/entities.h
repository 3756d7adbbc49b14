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

// Builds the prompt field "Title:" with the encoded title decoded from
// column 8 on; a title that does not fit ends in "..." in columns 77 to
// 79. Other entity references stay as they are; control bytes and DEL
// are shown as "?". In a UTF-8 console (console/charset.h) numeric
// references ("&#233;", "&#xE9;") of printable characters the field holds
// are decoded too, and bytes 128 to 255 of the stored title are read as
// UTF-8 where they can be. Returns the last column used (7 for no title).
int32_t decode_prompt(std::string_view title, console::PromptField& field);

// Encodes the reply into title, setting length. An "&" that starts an
// entity reference (a ";" follows with at least one character between,
// none of them "&", blank or Tab) is kept; any other of the five
// characters becomes its entity. In a UTF-8 console a Latin-1 character
// of the reply becomes its decimal numeric reference ("&#233;"), so the
// stored title stays ASCII. Passing 1024 characters ends the program.
void encode_reply(std::string_view reply, TitleField& title, int32_t& length);

}  // namespace runhead
