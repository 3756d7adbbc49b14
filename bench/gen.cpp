// SPDX-License-Identifier: MIT
// bench_gen: writes the benchmark's input text and its three workloads.
//
//   bench_gen <folder>
//
// The text (text.html, about 880000 bytes) is an HTML-like page: headings,
// paragraphs with inline tags, entities, numbers and words in mixed case,
// tables, images, preformatted lines full of characters that the pattern
// languages treat specially, comments; every line ends in a line feed and
// no tag runs over a line end. Everything is drawn from one seeded
// generator, so the same build writes the same bytes on every machine.
//
// Each workload wN comes three times, written to give the same output:
//   wN.subs  substitutions file for retext
//   wN.sed   GNU sed script, run with the options in wN.sedopt
//   wN.pl    perl script, reading the text on standard input
// and wN.first, the first byte of each original (one decimal number a line)
// for the floor program. The workloads:
//   W1  300 literal pairs that find their strings;
//   W2  about 40 pattern pairs: classes, groups, negation, repetition,
//       case modes and the mapping specials;
//   W3  2000 literal pairs of which most find nothing.
// sed runs every workload with -z, so the whole text is one pattern space
// and its classes see line ends as the pattern language does. perl works
// on the whole text for W2 and W3 and line by line for W1, which gives the
// same result there because no literal holds a line end. Each peer so runs
// in its faster way on each workload (line by line, sed takes about twice
// as long on W1 and four times on W3; perl, whole-text, four times on W1).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// splitmix64: small, fast and the same everywhere (the standard
// distributions are not).
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  template <typename T>
  const T& pick(const std::vector<T>& v) {
    return v[below(static_cast<int>(v.size()))];
  }

 private:
  uint64_t state_;
};

const std::vector<std::string> kWords = {
    "the",       "of",       "and",      "to",        "in",       "is",       "that",
    "for",       "it",       "as",       "was",       "with",     "be",       "by",
    "on",        "not",      "he",       "this",      "are",      "or",       "his",
    "from",      "at",       "which",    "but",       "have",     "an",       "had",
    "they",      "you",      "were",     "their",     "one",      "all",      "we",
    "can",       "her",      "has",      "there",     "been",     "if",       "more",
    "when",      "will",     "would",    "who",       "so",       "no",       "page",
    "image",     "document", "chapter",  "section",   "figure",   "table",    "title",
    "converter", "picture",  "version",  "paragraph", "index",    "caption",  "footnote",
    "reference", "appendix", "summary",  "example",   "program",  "script",   "folder",
    "file",      "name",     "number",   "value",     "result",   "method",   "system",
    "colour",    "harbour",  "centre",   "theatre",   "measure",  "question", "answer",
    "river",     "mountain", "village",  "station",   "garden",   "window",   "letter",
    "morning",   "evening",  "winter",   "summer",    "journey",  "history",  "account",
    "general",   "public",   "national", "political", "social",   "economic", "natural",
    "between",   "through",  "against",  "without",   "within",   "however",  "therefore",
    "although",  "because",  "during",   "before",    "after",    "above",    "below",
    "quickly",   "slowly",   "clearly",  "simply",    "nearly",   "rather",   "perhaps",
    "develop",   "consider", "describe", "include",   "continue", "remember", "understand",
    "print",     "convert",  "replace",  "select",    "scan",     "match",    "line",
    "text",      "word",     "letter",   "glyph",     "border",   "margin",   "width"};

// Words in fixed mixed case, and words with Latin-1 letters.
const std::vector<std::string> kOddWords = {
    "HTML",    "kvx",          "KVX",       "Kvx",      "JavaScript", "McKay",      "iPod",
    "Colour",  "COLOR",        "eBook",     "PDFs",     "LaTeX",      "caf\xe9",    "na\xefve",
    "\374ber", "r\xe9sum\xe9", "Stra\337e", "\xc9tude", "e-mail",     "well-known", "up-to-date"};

const std::vector<std::string> kEntities = {"&amp;",    "&nbsp;",   "&NBSP;", "&Nbsp;", "&quot;",
                                            "&lt;",     "&gt;",     "&#233;", "&#160;", "&eacute;",
                                            "&amp;lt;", "&amp;gt;", "&copy;", "&#8212;"};

// Lines of preformatted text: paths, shell and pattern fragments, tabs.
const std::vector<std::string> kPreLines = {"C:\\KVX\\DATA\\file.txt and C:\\KVX\\BIN",
                                            "copy C:\\kvx\\pages\\*.html D:\\backup\\",
                                            "$HOME/lib/*.pl is read by @ARGV and $0",
                                            "s/[a-z]+/X/g; s|^start$|end|; y/abc/xyz/",
                                            "^start$ means the whole line, .* means anything",
                                            "a&b | c && d || e; 50% of {x} is (y)",
                                            "price: $5.00 + 10% = $5.50 [approx.]",
                                            "100 \\& 200 \\\\ 300 \\n 400 \\t 500",
                                            "key\tvalue\tcomment",
                                            "\tindented\twith\ttabs",
                                            "mail me@example.com or you@example.org",
                                            "regex: \\d+\\.\\d* or [0-9]+(\\.[0-9]*)?",
                                            "path/to/file.txt -> /usr/local/share/kvx/",
                                            "\"double\" and 'single' quotes, `back` quotes",
                                            "C:\\KVX\\DATA\\file.txt again, and ^.*$ again"};

std::string capitalized(std::string w) {
  if (!w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 32);
  return w;
}

std::string upper(std::string w) {
  for (char& c : w)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return w;
}

std::string number(Rng& rng) {
  switch (rng.below(8)) {
    case 0:
      return std::to_string(1 + rng.below(99)) + "," + std::to_string(100 + rng.below(900));
    case 1:
      return std::to_string(rng.below(1000)) + "." + std::to_string(rng.below(100));
    case 2:
      return "+" + std::to_string(1 + rng.below(99));
    case 3:
      return "-" + std::to_string(1 + rng.below(999));
    case 4:
      return std::to_string(1 + rng.below(100)) + "%";
    case 5: {
      char date[40];
      std::snprintf(date, sizeof date, "%d-%02d-%02d", 1990 + rng.below(40), 1 + rng.below(12),
                    1 + rng.below(28));
      return date;
    }
    case 6:
      return std::to_string(10000 + rng.below(900000));
    default:
      return std::to_string(rng.below(100));
  }
}

class TextWriter {
 public:
  explicit TextWriter(Rng& rng) : rng_(rng) {}

  std::string word() {
    const std::string& w = rng_.pick(kWords);
    const int r = rng_.below(100);
    if (r < 9) return capitalized(w);
    if (r < 12) return upper(w);
    return w;
  }

  std::string words(int n) {
    std::string s = word();
    for (int k = 1; k < n; ++k) {
      s += ' ';
      s += word();
    }
    return s;
  }

  // One token of running text, with its punctuation.
  std::string token() {
    const int r = rng_.below(100);
    std::string t;
    if (r < 66) {
      t = word();
    } else if (r < 72) {
      t = number(rng_);
    } else if (r < 77) {
      t = rng_.pick(kEntities);
    } else if (r < 85) {
      t = inline_tag();
    } else if (r < 87) {
      static const std::vector<std::string> breaks = {"<br>", "<BR/>", "<br />", "<Br >"};
      t = rng_.pick(breaks);
    } else if (r < 90) {
      t = "(" + words(1 + rng_.below(3)) + ")";
    } else if (r < 95) {
      t = rng_.pick(kOddWords);
    } else if (r < 97) {
      t = (rng_.chance(50) ? "\"" : "'") + word() + (rng_.chance(50) ? "\"" : "'");
    } else {
      t = word();
    }
    // Punctuation after one token in eight, a blank before it now and then.
    static const char* const marks[] = {",", ",", ",", ",", ".",  ".",  ".",
                                        ";", ":", "!", "?", " ,", "  ;"};
    const int p = rng_.below(100);
    if (p < 13) t += marks[p];
    return t;
  }

  std::string inline_tag() {
    switch (rng_.below(10)) {
      case 0:
        return "<b>" + word() + "</b>";
      case 1:
        return "<B>" + word() + "</B>";
      case 2:
        return "<i>" + words(2) + "</i>";
      case 3:
        return "<I>" + word() + "</I>";
      case 4:
        return "<span style=\"color:red\">" + word() + "</span>";
      case 5:
        return "<font size=\"" + std::to_string(1 + rng_.below(5)) + "\">" + words(2) + "</font>";
      case 6:
        return "<FONT FACE=\"Arial\">" + word() + "</FONT>";
      case 7:
        return "<em>" + word() + "</em>";
      default:
        return "<a href=\"page" + std::to_string(1 + rng_.below(60)) + ".html#n" +
               std::to_string(1 + rng_.below(40)) + "\">" + words(1 + rng_.below(3)) + "</a>";
    }
  }

  // Running text broken into lines of about 60 to 80 characters.
  void running_text(std::string& out, std::string line, int tokens) {
    int limit = 60 + rng_.below(20);
    for (int k = 0; k < tokens; ++k) {
      std::string t = token();
      if (k == 0) t = capitalized(t);
      if (k > 0 && !line.empty()) line += rng_.chance(2) ? "  " : " ";
      line += t;
      if (static_cast<int>(line.size()) >= limit) {
        if (rng_.chance(5)) line += rng_.chance(50) ? " " : " \t ";
        out += line + "\n";
        line.clear();
        limit = 60 + rng_.below(20);
      }
    }
    out += line;
  }

  void block(std::string& out, int& section) {
    const int r = rng_.below(100);
    if (r < 8) {
      ++section;
      out += "<h2 class=\"sec\" id=\"s" + std::to_string(section) + "\">" + capitalized(words(3)) +
             "</h2>\n";
    } else if (r < 58) {
      static const std::vector<std::string> classes = {"body", "body", "body", "note", "Quote"};
      std::string start = "<p class=\"" + rng_.pick(classes) + "\">";
      running_text(out, start, 20 + rng_.below(60));
      out += "</p>\n";
    } else if (r < 70) {
      out += "<table border=\"1\" cellpadding=\"4\">\n";
      const int rows = 2 + rng_.below(6);
      for (int k = 0; k < rows; ++k) {
        out += "<tr><td align=\"right\">" + number(rng_) + "</td><td>" + words(2) + " " +
               rng_.pick(kEntities) + " " + word() + "</td><TD>" + number(rng_) + "</TD></tr>\n";
      }
      out += "</table>\n";
    } else if (r < 78) {
      const int n = 1 + rng_.below(400);
      out += "<p><img src=\"fig" + std::to_string(n) + ".gif\" width=\"" +
             std::to_string(100 + rng_.below(500)) + "\" height=\"" +
             std::to_string(50 + rng_.below(400)) + "\" alt=\"Figure " + std::to_string(n) +
             "\"></p>\n";
    } else if (r < 88) {
      out += "<pre>\n";
      const int lines = 1 + rng_.below(5);
      for (int k = 0; k < lines; ++k) out += rng_.pick(kPreLines) + "\n";
      out += "</pre>\n";
    } else if (r < 94) {
      out += "<!-- section " + std::to_string(section) + ": " + words(3) + " -->\n";
    } else {
      out += "<ul>\n";
      const int items = 2 + rng_.below(5);
      for (int k = 0; k < items; ++k) {
        out += "<li>";
        running_text(out, "", 4 + rng_.below(10));
        out += "</li>\n";
      }
      out += "</ul>\n";
    }
  }

 private:
  Rng& rng_;
};

std::string make_text(Rng& rng, size_t target) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"iso-8859-1\">\n"
      "<title>kvx document: the running title</title>\n</head>\n<body>\n";
  TextWriter writer(rng);
  int section = 0;
  const std::string tail = "</body>\n</html>\n";
  while (out.size() + tail.size() < target) writer.block(out, section);
  return out + tail;
}

// A literal for retext: the backslash doubled, control bytes as escapes;
// bytes 128 to 255 stand for themselves.
std::string retext_literal(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == 0) {
      out += "\\ ";
    } else if (c <= 26) {
      out += '\\';
      out += static_cast<char>('A' + c - 1);
    } else if (c <= 29) {
      out += '\\';
      out += static_cast<char>('7' + c - 27);
    } else if (c <= 31) {
      out += '\\';
      out += static_cast<char>('0' + c - 30);
    } else if (c == 127) {
      out += "\\2";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A literal in a sed basic regular expression with "/" as delimiter. "]"
// outside a bracket expression is itself already.
std::string sed_pattern(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (std::string_view("\\.*[^$/").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string sed_replacement(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '&' || c == '/' || c == '\n') out += '\\';
    out += c;
  }
  return out;
}

// A perl single-quoted string.
std::string perl_quoted(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

struct Pair {
  std::string original;
  std::string substitution;
};

struct Workload {
  std::string subs;    // retext substitutions file
  std::string sed;     // sed script
  std::string sedopt;  // sed options
  std::string perl;    // perl script
  std::string first;   // first byte of each original, for the floor
};

const char* const kPerlHead =
    "# Generated by bench_gen: the same work as the substitutions file.\n"
    "use strict;\nno warnings;\nbinmode STDIN;\nbinmode STDOUT;\n";

// A workload of literal pairs. perl quotes each original with \Q..\E and
// compiles each pattern once (/o); it reads the whole text, or a line at a
// time.
Workload literal_workload(const std::vector<Pair>& pairs, bool perl_whole) {
  Workload w;
  w.sedopt = "-z";
  std::string vars;
  std::string body;
  for (size_t k = 0; k < pairs.size(); ++k) {
    const Pair& p = pairs[k];
    w.subs += retext_literal(p.original) + "\n" + retext_literal(p.substitution) + "\n";
    w.sed += "s/" + sed_pattern(p.original) + "/" + sed_replacement(p.substitution) + "/g\n";
    const std::string n = std::to_string(k);
    vars += "my $o" + n + " = " + perl_quoted(p.original) + ";\nmy $r" + n + " = " +
            perl_quoted(p.substitution) + ";\n";
    body += "  s/\\Q$o" + n + "\\E/$r" + n + "/go;\n";
    w.first += std::to_string(static_cast<unsigned char>(p.original[0])) + "\n";
  }
  w.perl = std::string(kPerlHead) + vars +
           (perl_whole ? "local $/;\n$_ = <STDIN>;\n{\n" : "while (<STDIN>) {\n") + body +
           "  print;\n}\n";
  return w;
}

// A literal's stand-in after a pair: the same length, so the text neither
// grows nor shrinks much over hundreds of pairs, and never the same text.
std::string changed(const std::string& s, int how) {
  std::string out = s;
  if (how == 1) {
    out = capitalized(s);
  } else if (how == 2) {
    for (char& c : out) {
      if (c == 'e') c = 'E';
      if (c == 'a') c = '@';
    }
  }
  if (out == s) out = upper(s);
  if (out == s) out = std::string(s.rbegin(), s.rend()) + "_";
  return out;
}

// Literals with characters that every one of the three languages treats
// specially: backslash, dollar, at, ampersand, dot, star, brackets, caret,
// slash, quotes, tab, bytes above 127.
const std::vector<Pair> kSpecialPairs = {
    {"C:\\KVX\\DATA", "D:\\kvx\\data"},
    {"C:\\kvx\\pages\\*.html", "C:/kvx/pages/*.htm"},
    {"D:\\backup\\", "E:\\save\\&\\"},
    {"$HOME/lib", "${HOME}/lib"},
    {"@ARGV", "@args"},
    {"$0", "$PROGRAM"},
    {"*.pl", "*.perl"},
    {"[a-z]+", "[[:lower:]]+"},
    {"s|^start$|end|", "s|^begin$|stop|"},
    {"^start$", "^begin$"},
    {".*", ".+"},
    {"^.*$", "^.?$"},
    {"a&b | c", "a\\&b / c"},
    {"&& d || e", "and d or e"},
    {"{x}", "{$x}"},
    {"(y)", "[y]"},
    {"$5.00", "$5.01"},
    {"[approx.]", "(approx.)"},
    {"100 \\& 200", "100 & 200"},
    {"\\\\ 300", "\\ 300"},
    {"\\n 400", "\\r\\n 400"},
    {"\\t 500", "\t500"},
    {"key\tvalue", "key = value"},
    {"\tindented", "    indented"},
    {"me@example.com", "you@example.net"},
    {"\\d+\\.\\d*", "\\d+(\\.\\d+)?"},
    {"[0-9]+(\\.[0-9]*)?", "[[:digit:]]+"},
    {"/usr/local/share/kvx/", "/opt/kvx/"},
    {"\"double\"", "'double'"},
    {"'single'", "\"single\""},
    {"`back`", "$(back)"},
    {"caf\xe9", "cafe"},
    {"na\xefve", "naive"},
    {"\374ber", "ueber"},
    {"Stra\337e", "Strasse"},
    {"&amp;lt;", "&lt;"},
    {"&#233;", "\xe9"},
    {"&nbsp;", "&#160;"},
    {"&quot;", "\""},
    {"<br />", "<br>"},
    {"<BR/>", "<br>"},
};

const std::vector<Pair> kMarkupPairs = {
    {"<p class=\"body\">", "<P CLASS=\"body\">"},
    {"<td align=\"right\">", "<td class=\"num\">"},
    {"</td><TD>", "</td><td>"},
    {"</TD></tr>", "</td></tr>"},
    {"<tr>", "<TR>"},
    {"</tr>", "</TR>"},
    {"<b>", "<strong>"},
    {"</b>", "</strong>"},
    {"<B>", "<strong>"},
    {"</B>", "</strong>"},
    {"<em>", "<i>"},
    {"</em>", "</i>"},
    {"<span style=\"color:red\">", "<span class=\"red\">"},
    {"<FONT FACE=\"Arial\">", "<font face=\"Arial\">"},
    {"</FONT>", "</font>"},
    {"border=\"1\"", "border=\"0\""},
    {"cellpadding=\"4\"", "cellpadding=\"2\""},
    {"<h2 class=\"sec\"", "<h2 class=\"section\""},
    {"<!-- section", "<!-- part"},
    {".gif\"", ".jpg\""},
    {"alt=\"Figure", "alt=\"Fig."},
    {"href=\"page", "href=\"p"},
    {"<ul>", "<ol>"},
    {"</ul>", "</ol>"},
};

// W1: every pair finds its string in the text (or in what earlier pairs
// made of it).
Workload w1(Rng& rng, const std::string& text) {
  std::vector<Pair> pool = kSpecialPairs;
  pool.insert(pool.end(), kMarkupPairs.begin(), kMarkupPairs.end());
  std::vector<std::string> words = kWords;
  words.insert(words.end(), kOddWords.begin(), kOddWords.end());
  std::set<std::string> seen;
  for (const Pair& p : pool) seen.insert(p.original);
  for (size_t k = 0; pool.size() < 300 && k < 3 * words.size(); ++k) {
    const std::string& w = words[k % words.size()];
    std::string original =
        k < words.size() ? w : (k < 2 * words.size() ? capitalized(w) : upper(w));
    if (original.size() < 3 || !seen.insert(original).second) continue;
    if (text.find(original) == std::string::npos) continue;
    pool.push_back({original, changed(original, rng.below(3))});
  }
  // Mix the kinds, then put the longer originals first, so that the words
  // inside them are still there when their turn comes.
  for (size_t k = pool.size() - 1; k > 0; --k) std::swap(pool[k], pool[rng.below(int(k) + 1)]);
  std::stable_sort(pool.begin(), pool.end(), [](const Pair& a, const Pair& b) {
    return a.original.size() > b.original.size();
  });
  return literal_workload(pool, false);
}

// W3: 2000 pairs, most of them looking for strings the text never holds:
// word pairs that never stand side by side, words with a letter added,
// tags and entities of other names.
Workload w3(Rng& rng, const std::string& text) {
  std::vector<Pair> pairs;
  std::set<std::string> seen;
  int present = 0;
  while (pairs.size() < 2000) {
    std::string original;
    const int r = rng.below(100);
    if (r < 5) {
      original = rng.pick(kWords);
      if (original.size() < 3) continue;
      original = rng.chance(50) ? capitalized(original) : original;
    } else if (r < 45) {
      original = rng.pick(kWords) + " " + rng.pick(kWords);
    } else if (r < 70) {
      const std::string& w = rng.pick(kWords);
      const int at = rng.below(int(w.size()) + 1);
      original = w.substr(0, at) + static_cast<char>('a' + rng.below(26)) + w.substr(at);
    } else if (r < 82) {
      original = "<td class=\"c" + std::to_string(rng.below(10000)) + "\">";
    } else if (r < 90) {
      original = "&" + rng.pick(kWords) + ";";
    } else {
      original = "$" + upper(rng.pick(kWords)) + "\\" + std::to_string(rng.below(100));
    }
    if (!seen.insert(original).second) continue;
    const bool found = text.find(original) != std::string::npos;
    if (found && r >= 5) continue;  // only the first kind may find something
    present += found;
    pairs.push_back({original, changed(original, rng.below(3))});
  }
  std::printf("w3: %d of %zu originals occur in the text\n", present, pairs.size());
  return literal_workload(pairs, true);
}

// One pattern pair of W2, written in the three languages by hand. sed runs
// with -z -E, so the whole text is one pattern space and "[^x]" and "."
// take line ends as "\~x" and "\a" do; perl works on the slurped text with
// /s, and its possessive forms stand for the pattern language's repetition.
// sed has no possessive repetition: every repeated class here is disjoint
// from what follows it, so the greedy match is the possessive one. GNU
// sed's \U and \L turn every byte above 127 into 255 in the C locale, so
// the occurrences that a case mapping reworks hold ASCII bytes only.
struct PatternPair {
  const char* original;
  const char* substitution;
  const char* sed;
  const char* perl;
  unsigned char first;  // a byte an occurrence may begin with
};

const std::vector<PatternPair> kPatternPairs = {
    // Backslash paths become slash paths where the backslash stands once.
    {R"~(\u:\\\u\?\u)~", R"~(\e\\/)~", R"~(s/([A-Z]):\\([A-Z]+)/\1:\/\2/g)~",
     R"~(s/([A-Z]):\\([A-Z]++)/$1:\/$2/g;)~", 'C'},
    // Dollar words become at-sign words: "$HOME" to "@HOME".
    {R"~($\u\?\u)~", R"~(\r$@)~", R"~(s/\$([A-Z]+)/@\1/g)~", R"~(s/\$([A-Z]++)/\@$1/g;)~", '$'},
    // Comments go.
    {R"~(<!--\?\~\&>\*>)~", "", R"~(s/<!--[^>]*>//g)~", R"~(s/<!--[^>]*+>//g;)~", '<'},
    // Thousands separators go: "12,345" becomes "12345".
    {R"~(\?\5,\5\5\5)~", R"~(\r,)~", R"~(s/([0-9]*),([0-9]{3})/\1\2/g)~",
     R"~(s/([0-9]*+),([0-9]{3})/$1$2/g;)~", '0'},
    // Decimal point to decimal comma, "12.5" to "12,5".
    {R"~(\5\?\5.\5)~", R"~(\r.,)~", R"~(s/([0-9]+)\.([0-9])/\1,\2/g)~",
     R"~(s/([0-9]++)\.([0-9])/$1,$2/g;)~", '0'},
    // Dates with slashes: "2026-12-15" to "2026/12/15".
    {R"~(\5\5\5\5-\5\5-\5\5)~", R"~(\r-/)~", R"~(s/([0-9]{4})-([0-9]{2})-([0-9]{2})/\1\/\2\/\3/g)~",
     R"~(s/([0-9]{4})-([0-9]{2})-([0-9]{2})/$1\/$2\/$3/g;)~", '0'},
    // Signed numbers: the minus sign becomes a soft hyphen (byte 173).
    {R"~(\6\5\?\5)~", R"~(\r-\3-)~", "s/-([0-9]+)/\xad\\1/g", "s/-([0-9]++)/\xad$1/g;", '-'},
    // Percentages spelt out.
    {R"~(\5\?\5%)~", R"~(\r% percent)~", R"~(s/([0-9]+)%/\1 percent/g)~",
     R"~(s/([0-9]++)%/$1 percent/g;)~", '0'},
    // Non-breaking blanks in any case.
    {R"~(\-&nbsp;)~", " ", R"~(s/&nbsp;/ /gI)~", R"~(s/&nbsp;/ /gi;)~", '&'},
    // Quote entities, the name in any case.
    {R"~(&\-quot;)~", R"~(")~", R"~(s/&[qQ][uU][oO][tT];/"/g)~", R"~(s/&(?i)quot;/"/g;)~", '&'},
    // Doubly escaped entities: "&amp;lt;" to "&lt;".
    {R"~(&amp;\l\?\l;)~", R"~(\e&amp;&)~", R"~(s/&amp;([a-z]+;)/\&\1/g)~",
     R"~(s/&amp;([a-z]++;)/&$1/g;)~", '&'},
    // Entities of four characters, whatever they are, become one.
    {R"~(&\a\a\a\a;)~", R"~(&ent;)~", R"~(s/&....;/\&ent;/g)~", R"~(s/&....;/&ent;/gs;)~", '&'},
    // Style attributes go.
    {R"~(\_style=\'\?\~\'\')~", "", "s/[ \t]style=[\"'][^\"']*[\"']//g",
     R"~(s/[ \t]style=['"][^'"]*+['"]//g;)~", ' '},
    // Font and span tags go, in any case.
    {R"~(\-<font\?\~\&>\*>)~", "", R"~(s/<font[^>]*>//gI)~", R"~(s/<font[^>]*+>//gi;)~", '<'},
    {R"~(\-</font>)~", "", R"~(s/<\/font>//gI)~", R"~(s/<\/font>//gi;)~", '<'},
    {R"~(<span\?\~\&>\*>)~", "", R"~(s/<span[^>]*>//g)~", R"~(s/<span[^>]*+>//g;)~", '<'},
    {R"~(</span>)~", "", R"~(s/<\/span>//g)~", R"~(s/<\/span>//g;)~", '<'},
    // Bold and italic, either case, become emphasis; the case switch acts
    // inside the group.
    {R"~(<\&\-bi\*>)~", R"~(<em>)~", R"~(s/<[bBiI]>/<em>/g)~", R"~(s/<(?i)[bi]>/<em>/g;)~", '<'},
    {R"~(</\&\-bi\*>)~", R"~(</em>)~", R"~(s/<\/[bBiI]>/<\/em>/g)~",
     R"~(s/<\/(?i)[bi]>/<\/em>/g;)~", '<'},
    // Line breaks in their many spellings.
    {R"~(\-<br\?\_\?/>)~", R"~(<br>)~", "s/<br[ \t]*\\/*>/<br>/gI", "s/<br[ \t]*+\\/*+>/<br>/gi;",
     '<'},
    // Width values in single quotes.
    {R"~(width="\5\?\5")~", R"~(\r"')~", R"~(s/width="([0-9]+)"/width='\1'/g)~",
     R"~(s/width="([0-9]++)"/width='$1'/g;)~", 'w'},
    // The spelling of one word, in any case and with any number of u.
    {R"~(\-colo\?ur)~", R"~(color)~", R"~(s/colou*r/color/gI)~", R"~(s/colou*+r/color/gi;)~", 'c'},
    // The first "kvx" of the text, in any case, gets a capital.
    {R"~(\-kvx)~", R"~(\x)~", R"~(s/([kK])([vV][xX])/\u\1\2/)~", R"~(s/(k)(vx)/\u$1$2/i;)~", 'k'},
    // Blanks before punctuation go.
    {R"~( \? \&,;:!\*)~", R"~(\r )~", R"~(s/ +([,;:!])/\1/g)~", R"~(s/ ++([,;:!])/$1/g;)~", ' '},
    // Runs of blanks and tabs become one blank.
    {R"~(\_\_\?\_)~", " ", "s/[ \t][ \t]+/ /g", "s/[ \\t][ \\t]++/ /g;", ' '},
    // Blanks before a line end go.
    {R"~(\_\J)~", R"~(\J)~", "s/[ \t]\\n/\\n/g", "s/[ \\t]\\n/\\n/g;", ' '},
    // Words in capitals become small, then capitalised words small too.
    {R"~(\u\u\?\u)~", R"~(\l)~", R"~(s/[A-Z][A-Z]+/\L&/g)~", R"~(s/[A-Z][A-Z]++/\L$&/g;)~", 'A'},
    {R"~(\_\u\l\?\l)~", R"~(\l)~", "s/[ \t][A-Z][a-z]+/\\L&/g", "s/[ \\t][A-Z][a-z]++/\\L$&/g;",
     ' '},
    // Hyphens between two non-blanks become middle dots (byte 183).
    {R"~(\~\+-\~\+)~", R"~(\r-\37)~", "s/([^ \\t\\r\\n])-([^ \\t\\r\\n])/\\1\xb7\\2/g",
     "s/([^ \\t\\r\\n])-([^ \\t\\r\\n])/$1\xb7$2/g;", 'a'},
    // Runs of two or more vowels, either case, in capitals.
    {R"~(\-\&aeiou\*\&aeiou\*\?\&aeiou\*)~", R"~(\u)~", R"~(s/[aeiou][aeiou]+/\U&/gI)~",
     R"~(s/[aeiou][aeiou]++/\U$&/gi;)~", 'a'},
    // Parentheses on one line open with a bracket.
    {R"~((\?\~\&()\J\*))~", R"~(\r([)~", R"~(s/\(([^()\n]*)\)/[\1)/g)~",
     R"~(s/\(([^()\n]*+)\)/[$1)/g;)~", '('},
    // Quoted words between blanks keep double quotes only.
    {R"~(\_'\l\?\l\')~", R"~(\r'")~", "s/([ \t])'([a-z]+)[\"']/\\1\"\\2\"/g",
     R"~(s/([ \t])'([a-z]++)['"]/$1"$2"/g;)~", ' '},
    // Latin-1 letters written plainly.
    {R"~(caf\3i)~", R"~(cafe)~", "s/caf\xe9/cafe/g", "s/caf\\xe9/cafe/g;", 'c'},
    {R"~(\3|)~", R"~(ue)~", "s/\xfc/ue/g", "s/\\xfc/ue/g;", 0xfc},
    // Image names with upper-case extensions, and alternative texts.
    {R"~(\l\?\l\5\?\5.gif)~", R"~(\u)~", R"~(s/[a-z]+[0-9]+\.gif/\U&/g)~",
     R"~(s/[a-z]++[0-9]++\.gif/\U$&/g;)~", 'f'},
    {R"~(alt="Figure \5\?\5")~", R"~(\r"')~", R"~(s/alt="Figure ([0-9]+)"/alt='Figure \1'/g)~",
     R"~(s/alt="Figure ([0-9]++)"/alt='Figure $1'/g;)~", 'a'},
    // Runs of empty lines become one line end.
    {R"~(\J\J\?\J)~", R"~(\J)~", "s/\\n\\n+/\\n/g", "s/\\n\\n++/\\n/g;", '\n'},
    // Tag names in capitals.
    {R"~(<\l\?\l)~", R"~(\u)~", R"~(s/<[a-z]+/\U&/g)~", R"~(s/<[a-z]++/\U$&/g;)~", '<'},
    {R"~(</\l\?\l)~", R"~(\u)~", R"~(s/<\/[a-z]+/\U&/g)~", R"~(s/<\/[a-z]++/\U$&/g;)~", '<'},
    // Attribute names in capitals.
    {R"~(\_\l\?\l=)~", R"~(\u)~", "s/[ \t][a-z]+=/\\U&/g", "s/[ \\t][a-z]++=/\\U$&/g;", ' '},
    // At last every remaining tag goes.
    {R"~(<\?\~\&>\*>)~", "", R"~(s/<[^>]*>//g)~", R"~(s/<[^>]*+>//g;)~", '<'},
};

Workload w2() {
  Workload w;
  w.sedopt = "-z -E";
  w.perl = std::string(kPerlHead) + "local $/;\n$_ = <STDIN>;\n";
  for (const PatternPair& p : kPatternPairs) {
    w.subs += std::string(p.original) + "\n" + p.substitution + "\n";
    w.sed += std::string(p.sed) + "\n";
    w.perl += std::string(p.perl) + "\n";
    w.first += std::to_string(p.first) + "\n";
  }
  w.perl += "print;\n";
  return w;
}

bool write_file(const std::string& path, const std::string& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("Usage: bench_gen folder\n");
    return 1;
  }
  const std::string dir = argv[1];
  Rng rng(20261215);
  const std::string text = make_text(rng, 880000);
  bool ok = write_file(dir + "/text.html", text);
  std::printf("text.html: %zu bytes\n", text.size());
  const Workload loads[] = {w1(rng, text), w2(), w3(rng, text)};
  for (int n = 0; n < 3; ++n) {
    const std::string base = dir + "/w" + std::to_string(n + 1);
    ok = ok && write_file(base + ".subs", loads[n].subs) &&
         write_file(base + ".sed", loads[n].sed) &&
         write_file(base + ".sedopt", loads[n].sedopt + "\n") &&
         write_file(base + ".pl", loads[n].perl) && write_file(base + ".first", loads[n].first);
  }
  if (!ok) {
    std::printf("bench_gen: cannot write to %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
