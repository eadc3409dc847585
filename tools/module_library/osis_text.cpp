/*
 * Scans one verse's OSIS markup from left to right and yields its plain text together with its
 * Strong's tags. cleanOsisVerse cuts out tags with parseTag, decodes the text between them into a
 * buffer and keeps a stack of Frames for the open elements, while a depth counter tells whether
 * text is being discarded. Removed and separating elements leave a kBreak byte in that buffer.
 * finishText later resolves each run of breaks into one blank or none; it runs over the words, the
 * gaps and the whole verse alike, so all three follow the same spacing rules.
 */
#include "module_library/osis_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace tarvene::library {
namespace {

// Marks the place of a removed element until we know whether a blank belongs there.
constexpr char kBreak = '\x01';

// The views point into the markup being scanned, so a Tag must not outlive that string.
struct Tag {
  std::string_view name;
  std::string_view body;  // everything between "<" and ">"
  bool end = false;
  bool selfClosing = false;
};

// Both slashes are stripped before the name is cut: "/w" gives the name "w" with end set, "lb/"
// gives "lb" with selfClosing set. The body keeps them, which does not disturb attribute().
Tag parseTag(std::string_view body) {
  Tag t;
  t.body = body;
  if (!body.empty() && body.front() == '/') {
    t.end = true;
    body.remove_prefix(1);
  }
  if (!body.empty() && body.back() == '/') {
    t.selfClosing = true;
    body.remove_suffix(1);
  }
  const size_t stop = body.find_first_of(" \t\r\n");
  t.name = body.substr(0, stop);
  return t;
}

// The value of attribute key in a tag body, empty when absent.
std::string_view attribute(std::string_view body, std::string_view key) {
  size_t from = 0;
  while (true) {
    const size_t at = body.find(key, from);
    if (at == std::string_view::npos) return {};
    const size_t eq = at + key.size();
    // A hit counts only as a whole attribute name: blank before it, equals sign and quote right
    // after it. In `div x-type="a" type="book"` the search for "type" passes over the first hit,
    // which follows a hyphen, and returns "book".
    const bool boundary = at > 0 && (body[at - 1] == ' ' || body[at - 1] == '\t' || body[at - 1] == '\n');
    if (boundary && eq + 1 < body.size() && body[eq] == '=' && (body[eq + 1] == '"' || body[eq + 1] == '\'')) {
      const char quote = body[eq + 1];
      const size_t close = body.find(quote, eq + 2);
      if (close == std::string_view::npos) return {};
      return body.substr(eq + 2, close - eq - 2);
    }
    from = at + 1;
  }
}

// Elements whose content is not verse text.
bool dropsContent(const Tag& t) {
  if (t.name == "note" || t.name == "speaker" || t.name == "catchWord" || t.name == "rdg" || t.name == "figure" ||
      t.name == "header") {
    return true;
  }
  return t.name == "title" && attribute(t.body, "canonical") != "true";
}

// Sections that frame the text rather than belong to it.
bool isApparatus(std::string_view divType) {
  // The type is compared whole and with case, so a longer or differently written type stays in the
  // text.
  static constexpr std::string_view kTypes[] = {"glossary", "introduction", "front",         "back",
                                                "preface",  "colophon",     "x-introduction"};
  return std::find(std::begin(kTypes), std::end(kTypes), divType) != std::end(kTypes);
}

// Elements that separate what stands on either side (lines, paragraphs, titles).
bool separates(const Tag& t) {
  // transChange too: some sources set the supplied words without blanks around them.
  static constexpr std::string_view kBlocks[] = {"l",     "lg",    "lb",    "div",     "p",
                                                 "list",  "item",  "title", "chapter", "milestone",
                                                 "verse", "table", "row",   "cell",    "transChange"};
  return std::find(std::begin(kBlocks), std::end(kBlocks), t.name) != std::end(kBlocks);
}

// Encodes one code point as one to four bytes: 0x5D0 becomes 0xD7 0x90. Values from 0x110000 up
// lie outside Unicode and append nothing.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Each round copies the text up to an ampersand, then either replaces the entity or keeps the
// ampersand as a plain character and moves one byte on, so "&foo;" comes out unchanged.
// Replacements are not scanned again: "&amp;lt;" ends as "&lt;", not as "<".
void appendDecoded(std::string& out, std::string_view text) {
  while (!text.empty()) {
    const size_t amp = text.find('&');
    out.append(text.substr(0, amp));
    if (amp == std::string_view::npos) return;
    text.remove_prefix(amp);
    const size_t semi = text.find(';');
    const std::string_view entity = semi == std::string_view::npos ? std::string_view{} : text.substr(1, semi - 1);
    std::string_view replacement;
    if (entity == "amp")
      replacement = "&";
    else if (entity == "lt")
      replacement = "<";
    else if (entity == "gt")
      replacement = ">";
    else if (entity == "quot")
      replacement = "\"";
    else if (entity == "apos")
      replacement = "'";
    if (!replacement.empty()) {
      out.append(replacement);
      text.remove_prefix(semi + 1);
    } else if (entity.size() > 1 && entity.size() < 9 && entity[0] == '#') {
      const bool hex = entity[1] == 'x' || entity[1] == 'X';
      uint32_t cp = 0;
      // Demands at least one digit after "#" or "#x"; without one the ampersand stays literal.
      bool ok = entity.size() > (hex ? 2u : 1u);
      for (char c : entity.substr(hex ? 2 : 1)) {
        const int digit = (c >= '0' && c <= '9')          ? c - '0'
                          : hex && (c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : hex && (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                          : -1;
        if (digit < 0) ok = false;
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(std::max(digit, 0));
      }
      if (ok) {
        appendUtf8(out, cp);
        text.remove_prefix(semi + 1);
      } else {
        out += '&';
        text.remove_prefix(1);
      }
    } else {
      out += '&';
      text.remove_prefix(1);
    }
  }
}

// Decodes leniently: continuation bytes past the end count as zero bits, and a stray continuation
// byte is returned as it is. The index must lie inside s.
uint32_t decodeAt(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  auto cont = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) & 0x3Fu : 0u; };
  if (b < 0x80) return b;
  if (b >= 0xF0) return ((b & 0x07u) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
  if (b >= 0xE0) return ((b & 0x0Fu) << 12) | (cont(1) << 6) | cont(2);
  if (b >= 0xC0) return ((b & 0x1Fu) << 6) | cont(1);
  return b;
}

// Steps back over continuation bytes (binary 10xxxxxx) to the lead byte. The string must not be
// empty, or the start index would wrap around.
uint32_t lastCodePoint(std::string_view s) {
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return decodeAt(s, i);
}

bool isSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r'; }

// No blank goes after these ...
bool opensText(uint32_t cp) {
  // 0x2014, 0x2013, the hyphen and the slash stand in this list and in the one of closesText, so a
  // break on either side of them adds no blank.
  switch (cp) {
    case '(':
    case '[':
    case 0x201C:
    case 0x2018:
    case 0x00BF:
    case 0x00A1:
    case 0x00AB:
    case 0x2014:
    case 0x2013:
    case '-':
    case '/': return true;
    default: return false;
  }
}

// ... and none before these.
bool closesText(uint32_t cp) {
  switch (cp) {
    case ',':
    case '.':
    case ';':
    case ':':
    case '!':
    case '?':
    case ')':
    case ']':
    case 0x201D:
    case 0x2019:
    case 0x00BB:
    case 0x2026:
    case 0x2014:
    case 0x2013:
    case '-':
    case '/':
    // The plain apostrophe only closes, which keeps a possessive together when an element ended
    // before it: "LORD", break, "'s" gives "LORD's".
    case '\'': return true;
    default: return false;
  }
}

// Markers of a USFM source that slipped through the conversion ("\nd LORD\+nd*").
std::string dropUsfmMarkers(std::string_view s) {
  // In "\nd LORD\+nd*" the opening marker goes with its blank and the closing one with its star,
  // which leaves "LORD". Digits after the letters belong to the marker, as in "\q1 ".
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    size_t j = i + 1;
    if (j < s.size() && s[j] == '+') ++j;
    const size_t letters = j;
    while (j < s.size() && s[j] >= 'a' && s[j] <= 'z') ++j;
    if (j == letters) continue;  // a lone backslash
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    if (j < s.size() && s[j] == '*') {
      i = j;  // closing marker
    } else {
      // Without a blank the index stops one short, because the loop's own step then lands on the
      // byte that ended the marker, which must be kept.
      i = (j < s.size() && s[j] == ' ') ? j : j - 1;  // opening marker and its blank
    }
  }
  return out;
}

// Markers and pilcrows go first, so that the last pass compares the characters that really end up
// on either side of a break. Input of nothing but blanks and breaks gives an empty string.
std::string finishText(std::string_view raw) {
  std::string s = dropUsfmMarkers(raw);
  // The pilcrow of the 1769 text marks a paragraph, which verse rows do not carry.
  std::string noPilcrow;
  noPilcrow.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // The pilcrow is two bytes in UTF-8; both are skipped, together with one blank after them.
    if (s.compare(i, 2, "\xC2\xB6") == 0) {
      ++i;
      if (i + 1 < s.size() && s[i + 1] == ' ') ++i;
      continue;
    }
    noPilcrow += s[i];
  }
  std::string out;
  out.reserve(noPilcrow.size());
  for (size_t i = 0; i < noPilcrow.size(); ++i) {
    const char c = noPilcrow[i];
    if (c == kBreak) {
      size_t next = i + 1;
      while (next < noPilcrow.size() && noPilcrow[next] == kBreak) ++next;
      // A break at the very start or end of the text has nothing to keep apart.
      if (out.empty() || next >= noPilcrow.size()) continue;
      uint32_t before = lastCodePoint(out);
      uint32_t after = decodeAt(noPilcrow, next);
      // "coins <note/> ?": the blanks belonged to the note, not before the mark.
      size_t word = next;
      while (word < noPilcrow.size() && (noPilcrow[word] == ' ' || noPilcrow[word] == kBreak)) ++word;
      if (isSpace(before) && isSpace(after) && word < noPilcrow.size() &&
          std::string_view(",.;:!?").find(noPilcrow[word]) != std::string_view::npos) {
        // One pop is enough, since out never holds two blanks in a row. The index then moves to
        // just before the mark, so the blanks ahead of it are skipped too and "coins?" results.
        out.pop_back();
        i = word - 1;
        continue;
      }
      // "God", break, "said" becomes "God said", while a comma after the break stays attached to
      // "God". A blank already on either side is left to do the work.
      if (!isSpace(before) && !isSpace(after) && !opensText(before) && !closesText(after)) out += ' ';
      i = next - 1;
      continue;
    }
    if (isSpace(static_cast<unsigned char>(c))) {
      // Line breaks, tabs and runs of blanks shrink to one blank, and leading ones vanish. Testing
      // single bytes works because no byte of a multi-byte UTF-8 character is below 0x80.
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// An open element waiting for its end tag. drops records that it raised the drop depth and must
// lower it again on closing. wordStart is an offset into the output buffer rather than a pointer,
// because the buffer may move as it grows. word is set only when at least one number was found.
struct Frame {
  std::string_view name;
  bool drops = false;
  bool word = false;
  size_t wordStart = 0;
  std::vector<std::string> strongs;
};

}  // namespace

// Works on the characters without converting to an integer, so long numbers cannot overflow. Only
// capital H and G are accepted.
std::string normalizeStrong(std::string_view token) {
  if (token.substr(0, 7) == "strong:") token.remove_prefix(7);
  if (token.size() < 2 || (token[0] != 'H' && token[0] != 'G')) return {};
  std::string_view digits = token.substr(1);
  // Lexicons tell apart words that share a number by a letter after it ("H1254a",
  // "1254 a"); the number alone is what every module shares.
  while (!digits.empty() && (std::isalpha(static_cast<unsigned char>(digits.back())) || digits.back() == ' ')) {
    digits.remove_suffix(1);
  }
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return {};
  }
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // The loop above always leaves one digit, so a number of zeros alone arrives here as "0" and is
  // refused.
  if (digits == "0") return {};
  return std::string(1, token[0]) + std::string(digits);
}

CleanVerse cleanOsisVerse(std::string_view osis) {
  CleanVerse result;
  std::string out;
  out.reserve(osis.size());
  std::vector<Frame> stack;
  // Counts the open dropping elements plus a dropped milestone section; text is copied only at
  // zero. Every increase needs its matching decrease, or the rest of the verse is lost.
  int dropDepth = 0;
  int position = 0;
  size_t lastWordEnd = 0;
  std::string_view openSection;  // sID of a milestone section being dropped

  size_t i = 0;
  while (i < osis.size()) {
    const size_t lt = osis.find('<', i);
    if (dropDepth == 0) appendDecoded(out, osis.substr(i, lt == std::string_view::npos ? lt : lt - i));
    if (lt == std::string_view::npos) break;
    const size_t gt = osis.find('>', lt);
    if (gt == std::string_view::npos) break;  // a cut-off tag: nothing after it is text
    const Tag tag = parseTag(osis.substr(lt + 1, gt - lt - 1));
    i = gt + 1;
    if (tag.name.empty() || tag.name[0] == '!' || tag.name[0] == '?') continue;

    if (tag.selfClosing) {
      if (tag.name == "div") {
        const std::string_view type = attribute(tag.body, "type");
        // What follows the end of the book in the same entry (a glossary, an
        // appendix) is not verse text.
        if (type == "book" && !attribute(tag.body, "eID").empty()) break;
        // The section ends at the div whose eID equals the remembered sID, whatever its type.
        // Further sections that start inside it are not tracked, so they cannot end it early.
        if (!openSection.empty() && attribute(tag.body, "eID") == openSection) {
          openSection = {};
          --dropDepth;
        } else if (openSection.empty() && isApparatus(type) && !attribute(tag.body, "sID").empty()) {
          openSection = attribute(tag.body, "sID");
          ++dropDepth;
        }
      }
      // Comes after the depth is adjusted: a div opening a dropped section adds no break, the one
      // closing it does.
      if (dropDepth == 0 && separates(tag)) out += kBreak;
      continue;
    }
    if (!tag.end) {
      // A frame is pushed even inside dropped content, so that end tags there find their own
      // element instead of closing an outer one.
      Frame f;
      f.name = tag.name;
      f.drops = dropsContent(tag);
      if (f.drops) {
        // The break goes in before the depth rises and, at the end tag, after it falls, so nested
        // dropped elements add none of their own.
        if (dropDepth == 0) out += kBreak;
        ++dropDepth;
      } else if (dropDepth == 0 && tag.name == "w") {
        // A lemma may list several tokens: "strong:H0430 strong:H1254" gives two numbers for one
        // word. Tokens that are no Strong's number come back empty and are skipped.
        std::string_view lemma = attribute(tag.body, "lemma");
        while (!lemma.empty()) {
          const size_t sp = lemma.find(' ');
          std::string n = normalizeStrong(lemma.substr(0, sp));
          if (!n.empty()) f.strongs.push_back(std::move(n));
          if (sp == std::string_view::npos) break;
          lemma.remove_prefix(sp + 1);
        }
        f.word = !f.strongs.empty();
        f.wordStart = out.size();
      } else if (dropDepth == 0 && separates(tag)) {
        out += kBreak;
      }
      stack.push_back(std::move(f));
      continue;
    }
    // An end tag closes the nearest open element of its name; a stray one is ignored.
    auto open = std::find_if(stack.rbegin(), stack.rend(), [&](const Frame& f) { return f.name == tag.name; });
    if (open == stack.rend()) continue;
    // Elements left open inside the one being closed are popped with it. In "<q><note>x</q> y" the
    // note's drop is undone here, so "y" is kept.
    while (!stack.empty()) {
      Frame f = std::move(stack.back());
      stack.pop_back();
      const bool match = f.name == tag.name;
      if (f.drops) {
        --dropDepth;
        if (dropDepth == 0) out += kBreak;
      } else if (dropDepth == 0 && f.word) {
        std::string word = finishText(out.substr(f.wordStart));
        // A tagged element without visible text takes no position and yields no tags.
        if (!word.empty()) {
          ++position;
          // The gap has no blanks at its ends, as finishText trims it. The comparison guards the
          // unsigned subtraction: a tagged word enclosing another starts before lastWordEnd and
          // gets an empty gap.
          const std::string gap =
              f.wordStart > lastWordEnd ? finishText(out.substr(lastWordEnd, f.wordStart - lastWordEnd)) : std::string();
          lastWordEnd = out.size();
          // tags and gaps grow together, so equal indexes belong together. A word with two numbers
          // gives two tags with the same position, word and gap.
          for (std::string& n : f.strongs) {
            result.tags.push_back({position, std::move(n), word});
            result.gaps.push_back(gap);
          }
        }
      } else if (dropDepth == 0 && match && separates(tag)) {
        out += kBreak;
      }
      if (match) break;
    }
  }
  result.text = finishText(out);
  return result;
}

}  // namespace tarvene::library
