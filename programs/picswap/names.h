// SPDX-License-Identifier: MIT
// The file names of a run: how jpeg and gif names split into prefix and
// number, the names of description files, and which names are safe.
//
// File names from picswap.ind go unquoted into the two scripts and, for a
// jpeg prefix, into a substitution pair. Only names made of letters,
// digits, ".", "_", "-" and "+" are let through, none that begins with
// "-", which rm, mv and del would take for an option, and none that
// Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to
// LPT9, in any case, with any ending), which picswap2.bat and every
// program there would read or write as that device: refused on every
// system, since the batch script runs on Windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "programs/picswap/picswap.h"

namespace picswap {

// How the stem of a jpeg or gif name (the name without its ".jpg" or
// ".gif") splits: the prefix is everything before the first digit 1..9,
// the number the digits from there on. The forms are tested in this order.
enum class StemForm { kNumbered, kUnnumbered, kStartsWithDigit, kMisnumbered };

struct NumberedStem {
  StemForm form;
  int32_t prefix_length;  // set for kNumbered
  int64_t number;         // set for kNumbered; a 15-character name cannot wrap it
};

NumberedStem split_stem(std::string_view stem);

// The name with its last character replaced by "d": img3.jpg gives the
// name of its description file, img3.jpd.
std::string description_name(std::string_view name);

// The name a rewritten page is written under: the page's "html" becomes
// "newh" (node3.html gives node3.newh).
std::string newh_name(std::string_view page);

// The name of the image that a matched jpeg replaces: the jpeg's prefix,
// the image's number (jpgsta) and the image's ending, as in img7.gif.
std::string replaced_image(const JpegEntry& jpeg);

// True for a name Windows keeps for a device: the part before the first
// "." is one of those names, in any case.
bool reserved_on_windows(std::string_view name);

bool safe_name(std::string_view name);

// Ends the run with `*** picswap: unsafe file name "` + name +
// `" in picswap.ind!` unless the name is safe.
void check_safe_name(console::Dialogue& dialogue, std::string_view name);

}  // namespace picswap
