// SPDX-License-Identifier: MIT
#include "programs/runhead/entities.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "console/charset.h"
#include "console/lib0.h"
#include "tests/support/html_decode.h"
#include "tests/support/screen_charset_double.h"
#include "tests/support/scripted_run.h"

namespace runhead {
namespace {

using console::text_of;

// Checks decode_prompt and encode_reply against tables of literal titles and replies, first
// without forcing a console mode, then with UTF-8 forced on and off. A decoding case gives the
// stored title, the prompt text it must produce and the last column used. An encoding case goes
// through expect_encodings when it fits the field, while the cases at the 1024-character limit go
// through encode_ending, which also captures the screen and the exit code. The forced mode
// outlives a single call, so the UTF-8 tests set it back before they end.
struct DecodeCase {
  const char* what;
  std::string title;
  std::string prompt;
  int32_t last;
};

TEST(DecodePrompt, EntitiesAndTheCut) {
  // Columns 8 to 79 give the title 72 places, so this is the longest plain title shown without a
  // cut.
  const std::string seventy_two(72, 'x');
  // With 73 characters the last would need column 80. The "..." then starts at column 77 and
  // leaves 69 characters in columns 8 to 76. The limit counts shown columns, not stored bytes:
  // "&amp;" and 71 letters are 76 bytes but fill just 72 columns.
  const DecodeCase cases[] = {
      {"no title", "", "Title:", 7},
      {"plain", "Hello", "Title: Hello", 12},
      {"the five entities", "&amp;&lt;&gt;&quot;&#92;", "Title: &<>\"\\", 12},
      {"A &amp; B", "A &amp; B", "Title: A & B", 12},
      {"other references stay", "a&nbsp;b &copy;", "Title: a&nbsp;b &copy;", 22},
      {"an entity cut short stays", "x&amp", "Title: x&amp", 12},
      {"no ; in the entity", "&quot", "Title: &quot", 12},
      {"entity inside another", "&&lt;", "Title: &<", 9},
      {"a Tab shown as a blank, control bytes and DEL as ?",
       "a\tb\x01"
       "c\x7f",
       "Title: a b?c?", 13},
      {"72 characters fit", seventy_two, "Title: " + seventy_two, 79},
      {"73 are cut", seventy_two + "y", "Title: " + std::string(69, 'x') + "...", 79},
      {"entities count as one column", "&amp;" + std::string(71, 'x'),
       "Title: &" + std::string(71, 'x'), 79},
      {"the cut counts decoded columns", std::string(72, 'x') + "&amp;",
       "Title: " + std::string(69, 'x') + "...", 79},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    console::PromptField field;
    // The filler would show up in the comparison if decode_prompt left part of the old field in
    // place.
    field.fill('#');
    EXPECT_EQ(decode_prompt(c.title, field), c.last);
    EXPECT_EQ(text_of(field), c.prompt);
    // Column 80 stays blank even when the title or its "..." reaches column 79.
    EXPECT_EQ(field[79], ' ');
  }
}

struct EncodeCase {
  const char* reply;
  const char* encoded;
};

void expect_encodings(std::span<const EncodeCase> cases) {
  console::ScriptedDialogue<console::LineReader> session;
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.reply);
    TitleField title;
    int32_t length = -1;
    encode_reply(session.dialogue(), c.reply, title, length);
    EXPECT_EQ(std::string(title.data(), length), c.encoded);
  }
}

TEST(EncodeReply, EntitiesAndReferences) {
  // An "&" is judged by the text up to the next ";". In "&a&b;" the first finds "a&b", which holds
  // another "&", and is encoded; the second finds "b" and is kept.
  const EncodeCase cases[] = {
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"x&nbsp;y", "x&nbsp;y"},
      {"a & b;", "a &amp; b;"},
      {"a<b>c\"d\\e", "a&lt;b&gt;c&quot;d&#92;e"},
      {"&copy;<", "&copy;&lt;"},
      {"&a<b;", "&a&lt;b;"},     // a "<" inside a reference is still encoded
      {"&;", "&amp;;"},          // nothing between
      {"&a&b;", "&amp;a&b;"},    // the first "&" meets another before the ";"
      {"&a\tb;", "&amp;a\tb;"},  // a Tab before the ";"
      {"&amp;", "&amp;"},        // typed as a reference: kept
      {"AT&T", "AT&amp;T"},      // no ";" at all
      {"??", "??"},
  };
  expect_encodings(cases);
}

// Runs the encoding; the screen and the exit code (-1: no exit).
std::pair<std::string, int> encode_ending(const std::string& reply, int32_t& length) {
  console::ScriptedDialogue<console::LineReader> session;
  session.dialogue().libini(7);
  session.dialogue().errset(1);
  TitleField title;
  const console::ScriptedOutcome o =
      console::run_captured([&] { encode_reply(session.dialogue(), reply, title, length); });
  return {o.screen, o.exit_code.value_or(-1)};
}

// The limit applies to the encoded length: 1019 letters and "&amp;" make exactly 1024, while 1020
// letters and "&quot;" make 1026. The message tells the two paths apart: "title" for a byte stored
// as it is, "string" for one replaced by a reference.
TEST(EncodeReply, At1024Characters) {
  int32_t length = 0;
  EXPECT_EQ(encode_ending(std::string(1024, 'a'), length), std::make_pair(std::string(), -1));
  EXPECT_EQ(length, 1024);
  EXPECT_EQ(encode_ending(std::string(1019, 'a') + "&", length), std::make_pair(std::string(), -1));
  EXPECT_EQ(length, 1024);
  EXPECT_EQ(encode_ending(std::string(1025, 'a'), length),
            std::make_pair(std::string("\a*** Encoded title is too long!\n"), 1));
  EXPECT_EQ(encode_ending(std::string(1020, 'a') + "\"", length),
            std::make_pair(std::string("\a*** Encoded string is too long!\n"), 1));
}

// In a UTF-8 console numeric references of characters the field holds
// are shown as those characters, and bytes 128 to 255 of the stored title
// are read as UTF-8 where they can be.
TEST(DecodePrompt, Utf8Console) {
  testsupport::pretend_utf8_screen(true);
  const DecodeCase cases[] = {
      {"decimal and hexadecimal", "Caf&#233; Cr&#xE8;me &#Xe9;&#0233;",
       "Title: Caf\xe9 Cr\xe8me \xe9\xe9", 20},
      {"printable ASCII and the no-break space", "&#65;&#x7e;&#160;", "Title: A~\xa0", 10},
      {"the blank, controls and past U+00FF stay", "&#32;&#128;&#8364;&#9;",
       "Title: &#32;&#128;&#8364;&#9;", 29},
      {"the ampersand stays: it would start a reference", "&#38;amp; &#x26;",
       "Title: &#38;amp; &#x26;", 23},
      {"not references", "&#233 &#; &#x; &#xG9; &#99999999999;",
       "Title: &#233 &#; &#x; &#xG9; &#99999999999;", 43},
      {"the five entities first", "&#92;&amp;#233;", "Title: \\&#233;", 14},
      {"UTF-8 bytes of a letter", "Caf\xc3\xa9", "Title: Caf\xe9", 11},
      {"UTF-8 bytes past U+00FF as a reference", "5 \xe2\x82\xac", "Title: 5 &#8364;", 16},
      {"a Latin-1 byte", "Caf\xe9", "Title: Caf\xe9", 11},
      {"C1 controls and stray bytes", "\xc2\x85|\x85|\xc3", "Title: ?|?|\xc3", 12},
      {"a reference cut at column 79", std::string(70, 'x') + "\xe2\x82\xac",
       "Title: " + std::string(69, 'x') + "...", 79},
      {"letters count one column", std::string(72, '\xe9'), "Title: " + std::string(72, '\xe9'),
       79},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    console::PromptField field;
    EXPECT_EQ(decode_prompt(c.title, field), c.last);
    EXPECT_EQ(text_of(field), c.prompt);
  }
  // In bytes mode references other than the five stay as they are.
  testsupport::pretend_utf8_screen(false);
  console::PromptField field;
  EXPECT_EQ(decode_prompt("Caf&#233;\xc3\xa9", field), 18);
  EXPECT_EQ(text_of(field), "Title: Caf&#233;\xc3\xa9");
  testsupport::pretend_utf8_screen(false);
}

// Where the console passes bytes, each byte 128 to 159 is a C1 control to
// the terminal and shows as "?", as does U+0080 to U+009F in UTF-8, in one
// column; an edit keeps the bytes of the controls it did not touch.
TEST(DecodePrompt, C1ControlsWhereTheConsolePassesBytes) {
  testsupport::pretend_utf8_screen(false);
  const DecodeCase cases[] = {
      {"raw C1 bytes", "A\x9b[2J B\x85", "Title: A?[2J B?", 15},
      {"C1 in UTF-8, one column",
       "A\xc2\x9b"
       "B\xc2\x80",
       "Title: A?B?", 11},
      {"the bytes of a euro sign", "5 \xe2\x82\xac", "Title: 5 \xe2?\xac", 12},
      {"Latin-1 and UTF-8 letters as they are", "Caf\xe9 \xc3\xa9", "Title: Caf\xe9 \xc3\xa9", 14},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    console::PromptField field;
    EXPECT_EQ(decode_prompt(c.title, field), c.last);
    EXPECT_EQ(text_of(field), c.prompt);
  }
  const std::string stored =
      "A\xc2\x9b"
      "B";
  console::PromptField field;
  ShownMap map;
  ASSERT_EQ(decode_prompt(stored, field, &map), 10);
  console::ReplyOrigin origin{};
  for (int32_t k = 0; k < 3; ++k) origin[static_cast<std::size_t>(k)] = 8 + k;
  TitleField title;
  int32_t length = 0;
  console::ScriptedDialogue<console::LineReader> session;
  encode_edited_reply(session.dialogue(), "A?Bx", origin, stored, map, title, length);
  EXPECT_EQ(std::string(title.data(), length), stored + "x");
  testsupport::pretend_utf8_screen(false);
}

TEST(EncodeReply, Utf8ConsoleStoresNumericReferences) {
  testsupport::pretend_utf8_screen(true);
  const EncodeCase cases[] = {
      {"Caf\xe9 Cr\xe8me", "Caf&#233; Cr&#232;me"},
      {"\xa0\xff&#233;", "&#160;&#255;&#233;"},
      {"&\xe9;", "&&#233;;"},  // a reference as typed is kept, letters in it encoded
  };
  expect_encodings(cases);
  int32_t length = 0;
  EXPECT_EQ(encode_ending(std::string(1018, 'a') + "\xe9", length),
            std::make_pair(std::string(), -1));
  EXPECT_EQ(length, 1024);
  EXPECT_EQ(encode_ending(std::string(1019, 'a') + "\xe9", length),
            std::make_pair(std::string("\a*** Encoded string is too long!\n"), 1));
  // In bytes mode the byte is stored as it is.
  testsupport::pretend_utf8_screen(false);
  EXPECT_EQ(encode_ending("Caf\xe9", length), std::make_pair(std::string(), -1));
  EXPECT_EQ(length, 4);
  testsupport::pretend_utf8_screen(false);
}

}  // namespace
}  // namespace runhead

namespace runhead {
namespace {

using testsupport::html_decode;

// The test's browser reading, on references of each kind.
TEST(HtmlDecode, ReadsReferencesAsABrowserDoes) {
  const std::pair<std::string, std::string> cases[] = {
      {"A &amp; B", "A & B"},
      {"&amp &lt", "& <"},                                       // bare, as browsers take them
      {"&ampx &notit; &notin;", "&x \xc2\xacit; \xe2\x88\x89"},  // the longest name
      {"&nbsp;&nbsp", "\xc2\xa0\xc2\xa0"},
      {"&nbspx;", "\xc2\xa0x;"},
      {"&zz; &x & &; &#; &#x;", "&zz; &x & &; &#; &#x;"},  // no reference
      {"&#60&#x3c;&#X3C", "<<<"},
      {"&#92;&#6x", "\\\x06x"},
      {"&#128;&#0;&#xD800;&#99999999;", "\xe2\x82\xac\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"&lt<&gt>", "<<>>"},
  };
  for (const auto& [text, shown] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(html_decode(text), shown);
  }
}

// A small generator with the same numbers everywhere.
struct Random {
  uint64_t state;
  uint32_t below(uint32_t n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>((state >> 33) % n);
  }
};

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_hex(char c) {
  return ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool ascii_alnum(char c) {
  return ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// How far a browser may read a reference begun by the "&" at text[at]:
// "#" and decimal digits, "#x" and hexadecimal ones, or the letters and
// digits of a name; then a ";".
std::size_t reference_reach(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  auto part = ascii_alnum;
  if (i < text.size() && text[i] == '#') {
    ++i;
    part = ascii_digit;
    if (i < text.size() && (text[i] | 0x20) == 'x') {
      ++i;
      part = ascii_hex;
    }
  }
  while (i < text.size() && part(text[i])) ++i;
  return i < text.size() && text[i] == ';' ? i + 1 : i;
}

// What a reply means, character by character, as the user sees it: a
// piece of the stored title that the user left whole means what its bytes
// meant in the file; a reference of the file (from a bare "&" as far as a
// browser reads it) only while the reply holds all of it as in the file,
// with nothing after it that a browser would read on with; everything
// else means what it means typed, where an "&" that a reply holds as the
// start of a reference (a ";" after it, something between, no "&",
// blank or Tab) takes the text to its ";" along with it.
class ReplyMeaning {
 public:
  ReplyMeaning(std::string_view reply, const console::ReplyOrigin& origin, std::string_view stored,
               const ShownMap& map, bool utf8)
      : reply_(reply), origin_(origin), stored_(stored), map_(map), utf8_(utf8) {}

  std::string meaning() const {
    std::string out;
    std::size_t i = 0;
    while (i < reply_.size()) {
      const ShownPiece* piece = kept(i);
      if (piece != nullptr && is_bare_ampersand(*piece)) {
        std::size_t next = i;
        std::size_t to = 0;
        if (reference_left_whole(i, next, to)) {
          out += html_decode(stored_.substr(piece->from, to - piece->from));
          i = next;
          continue;
        }
        piece = nullptr;
      }
      if (piece != nullptr) {
        out += html_decode(stored_.substr(piece->from, piece->to - piece->from));
        i += width(*piece);
        continue;
      }
      if (reply_[i] == '&' && typed_reference(i)) {
        // The reference as a reply holds it, read alone.
        std::string bytes = "&";
        std::size_t k = i + 1;
        while (k < reply_.size() && reply_[k] != ';') {
          const ShownPiece* inner = kept(k);
          if (inner != nullptr) {
            bytes += stored_.substr(inner->from, inner->to - inner->from);
            k += width(*inner);
          } else {
            bytes += typed(reply_[k]);
            ++k;
          }
        }
        out += html_decode(bytes + ";");
        i = k + 1;
        continue;
      }
      out += html_decode(typed(reply_[i]));
      ++i;
    }
    return out;
  }

 private:
  static std::size_t width(const ShownPiece& p) {
    return static_cast<std::size_t>(p.last - p.first + 1);
  }

  // The piece shown from reply position i, if the user left it whole.
  const ShownPiece* kept(std::size_t i) const {
    const int32_t col = origin_[i];
    if (col == 0) return nullptr;
    const ShownPiece& p = map_[col - 1];
    if (p.first != col || i + width(p) > reply_.size()) return nullptr;
    for (std::size_t k = 0; k < width(p); ++k) {
      if (origin_[i + k] != col + static_cast<int32_t>(k)) return nullptr;
    }
    if (p.tail && i + width(p) != reply_.size()) return nullptr;
    return &p;
  }

  bool is_bare_ampersand(const ShownPiece& p) const {
    return p.to == p.from + 1 && stored_[p.from] == '&';
  }

  // The reference of the file from the "&" at reply position i: true when
  // the reply holds its bytes in whole pieces, one after the other as in
  // the file, and what follows them adds nothing to it. next: the reply
  // position after them; to: the stored byte after them.
  bool reference_left_whole(std::size_t i, std::size_t& next, std::size_t& to) const {
    const ShownPiece* amp = kept(i);
    const std::size_t reach = reference_reach(stored_, amp->from);
    std::size_t at = amp->from;
    next = i;
    while (at < reach) {
      const ShownPiece* p = next < reply_.size() ? kept(next) : nullptr;
      if (p == nullptr || static_cast<std::size_t>(p->from) != at) return false;
      at = p->to;
      next += width(*p);
    }
    to = at;
    if (at > reach || next == reply_.size()) return true;
    // The bytes the title holds next, as they follow the reference.
    const ShownPiece* p = kept(next);
    const std::string after =
        p != nullptr ? std::string(stored_.substr(p->from, p->to - p->from)) : typed(reply_[next]);
    const std::string joined = std::string(stored_.substr(amp->from, at - amp->from)) + after;
    return reference_reach(joined, 0) == at - amp->from;
  }

  bool typed_reference(std::size_t i) const {
    std::size_t k = i + 1;
    while (k < reply_.size() && reply_[k] != ';' && reply_[k] != '&' && reply_[k] != ' ' &&
           reply_[k] != '\t') {
      ++k;
    }
    return k < reply_.size() && reply_[k] == ';' && k > i + 1;
  }

  // A typed character as the title holds it: in a UTF-8 console a
  // character past ASCII as its numeric reference.
  std::string typed(char c) const {
    const auto code = static_cast<unsigned char>(c);
    if (utf8_ && code >= 0x80) return "&#" + std::to_string(code) + ";";
    switch (c) {
      case '&':
        return "&amp;";
      case '<':
        return "&lt;";
      case '>':
        return "&gt;";
      case '"':
        return "&quot;";
      case '\\':
        return "&#92;";
      default:
        return std::string(1, c);
    }
  }

  std::string_view reply_;
  const console::ReplyOrigin& origin_;
  std::string_view stored_;
  const ShownMap& map_;
  bool utf8_;
};

// Random titles built of references of every kind, bare "&"s and the
// characters that join with them, edited by random deletions and typed
// characters: read by a browser, the stored title shows what the reply
// means. Before any edit, what the pieces mean is what the whole file
// shows.
// In a UTF-8 console letters and numeric references join in.
void check_edits_as_a_browser_reads_them(bool utf8) {
  testsupport::pretend_utf8_screen(utf8);
  const char* const kTokens[] = {
      "&#233;", "&#xE9;", "Caf\xc3\xa9", "\xe9",    "&#38;", "\xc2\x85", "&nbsp;", "&nbsp", "&amp;",
      "&amp",   "&lt;",   "&gt;",        "&quot;",  "&#92;", "&#60;",    "&#x3c",  "&#6",   "&",
      "&#",     "&#x",    "&not",        "&notin;", "&noti", "lt",       "amp",    "nbsp",  "in;",
      ";",      "#",      "x",           "6",       "0",     "a",        "b",      " ",     "A",
      "\t",     "\x01",   "<",           ">",       "\"",    "\\",       "?",      "c",     "n"};
  const char kTyped[] = {'\xe9', '\xa0', '&', ';', '#',  'x', 'l', 't', 'n',
                         'b',    's',    'p', 'a', 'm',  'i', 'o', '0', '6',
                         ' ',    '<',    '>', '"', '\\', '?', 'A', 'c', '3'};
  // Bytes past ASCII are typed and stored only in a UTF-8 console.
  const std::size_t skip_tokens = utf8 ? 0 : 6;
  const std::size_t skip_typed = utf8 ? 0 : 2;
  Random random{utf8 ? 20270104U : 20270103U};
  console::ScriptedDialogue<console::LineReader> session;
  int edited = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string stored;
    const uint32_t tokens = 1 + random.below(round % 10 == 0 ? 40 : 8);
    for (uint32_t t = 0; t < tokens; ++t) {
      stored += kTokens[skip_tokens + random.below(std::size(kTokens) - skip_tokens)];
    }
    while (!stored.empty() && static_cast<unsigned char>(stored.back()) <= ' ') stored.pop_back();
    if (stored.empty()) continue;

    console::PromptField field;
    ShownMap map;
    const int32_t last = decode_prompt(stored, field, &map);
    std::string reply(field.begin() + kFirstTitleColumn - 1, field.begin() + last);
    std::vector<int32_t> from;
    for (int32_t col = kFirstTitleColumn; col <= last; ++col) from.push_back(col);

    auto origin_of = [&] {
      console::ReplyOrigin origin{};
      std::copy(from.begin(), from.end(), origin.begin());
      return origin;
    };
    {
      SCOPED_TRACE("the file: " + stored);
      const console::ReplyOrigin origin = origin_of();
      if (map[kTailColumn - 1].tail == false) {
        EXPECT_EQ(ReplyMeaning(reply, origin, stored, map, utf8).meaning(), html_decode(stored));
      }
    }

    const uint32_t edits = 1 + random.below(5);
    for (uint32_t e = 0; e < edits; ++e) {
      if (!reply.empty() && random.below(3) == 0) {
        const uint32_t at = random.below(static_cast<uint32_t>(reply.size()));
        reply.erase(at, 1);
        from.erase(from.begin() + at);
      } else if (reply.size() <
                 static_cast<std::size_t>(console::kFieldWidth - kFirstTitleColumn)) {
        const uint32_t at = random.below(static_cast<uint32_t>(reply.size() + 1));
        reply.insert(reply.begin() + at,
                     kTyped[skip_typed + random.below(std::size(kTyped) - skip_typed)]);
        from.insert(from.begin() + at, 0);
      }
    }
    // The reply comes back without its leading and trailing blanks.
    while (!reply.empty() && reply.back() == ' ') {
      reply.pop_back();
      from.pop_back();
    }
    while (!reply.empty() && reply.front() == ' ') {
      reply.erase(0, 1);
      from.erase(from.begin());
    }
    if (reply.empty()) continue;
    ++edited;

    const console::ReplyOrigin origin = origin_of();
    TitleField title;
    int32_t length = 0;
    encode_edited_reply(session.dialogue(), reply, origin, stored, map, title, length);
    const std::string encoded(title.data(), length);
    SCOPED_TRACE("the file: " + stored + "\nthe reply: " + reply + "\nstored: " + encoded);
    ASSERT_EQ(html_decode(encoded), ReplyMeaning(reply, origin, stored, map, utf8).meaning());
  }
  EXPECT_GT(edited, 15000);
  testsupport::pretend_utf8_screen(false);
}

TEST(EncodeEditedReply, ABrowserShowsWhatTheReplyMeans) {
  check_edits_as_a_browser_reads_them(false);
  check_edits_as_a_browser_reads_them(true);
}

}  // namespace
}  // namespace runhead
