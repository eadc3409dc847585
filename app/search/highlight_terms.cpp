/*
 * Finds search terms in a verse by comparing folded copies of both, then cuts the original text at
 * the places found. The constructor folds the terms once; pieces() folds each verse by the same
 * rules and keeps, for every folded character, the range of the original it came from. Matches are
 * collected as folded positions, merged, and mapped back through those ranges, so the pieces keep
 * the verse's own case and accents. The rules choose between matching from word beginnings and
 * matching anywhere.
 */
#include "search/highlight_terms.h"

#include <QChar>
#include <algorithm>
#include <optional>
#include <utility>

#include "core/accent_fold.h"
#include "search/verse_search.h"

namespace tarvene {

namespace {

// The index's words are runs of letters, numbers and private-use characters;
// everything else separates them.
bool isTokenChar(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Other_PrivateUse: return true;
    default: return false;
  }
}

bool isCombiningAccent(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// The index drops the accents of Latin letters (ó → o, Ñ → n after case folding).
char32_t withoutLatinAccent(char32_t c) {
  // Other scripts leave here unchanged; Greek and Hebrew accents are foldAccents' work, done only
  // when the rules ask for it.
  if (!((c >= 0x00C0 && c <= 0x024F) || (c >= 0x1E00 && c <= 0x1EFF))) return c;
  const QList<uint> parts = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D).toUcs4();
  // Only a plain ASCII base letter replaces the original: ế decomposes to e and two marks and
  // gives e, while ø has no decomposition and stays ø.
  if (parts.size() < 2 || parts[0] >= 0x80) return c;
  for (qsizetype i = 1; i < parts.size(); ++i)
    if (!isCombiningAccent(parts[i])) return c;
  return parts[0];
}

// One character as the search compares it: none, one or more characters.
std::u32string foldPoint(char32_t c, const HighlightRules& rules) {
  if (!rules.wordStarts) {
    // LIKE: case of A-Z only; the scan compares the text without its zero-width spaces.
    if (c == 0x200B) return {};
    if (c >= 'A' && c <= 'Z') return std::u32string(1, c + 32);
    return std::u32string(1, c);
  }
  QString one = QString::fromUcs4(&c, 1);
  if (rules.accentInsensitive) one = foldAccents(one);
  std::u32string out;
  for (const uint p : one.toUcs4()) {
    // Dropping separate marks makes o followed by U+0301 compare equal to the single character ó.
    if (isCombiningAccent(p)) continue;
    // Case goes first: Ñ becomes ñ and then n. In the other order the result would not be lower
    // case for every letter.
    out.push_back(withoutLatinAccent(QChar::toCaseFolded(static_cast<char32_t>(p))));
  }
  return out;
}

// The folded text with, for each of its characters, the range of the original it came from.
struct FoldedText {
  // text counts whole code points, while from and to hold UTF-16 offsets into the original, with
  // to exclusive. The three stay the same length.
  std::u32string text;
  std::vector<qsizetype> from, to;
};

FoldedText foldText(const QString& text, const HighlightRules& rules) {
  FoldedText folded;
  for (qsizetype i = 0; i < text.size();) {
    char32_t c = text.at(i).unicode();
    qsizetype next = i + 1;
    // A surrogate pair is folded as one code point and covers two units of the original; a lone
    // surrogate goes through as it is.
    if (QChar::isHighSurrogate(c) && next < text.size() && text.at(next).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text.at(i), text.at(next));
      ++next;
    }
    const std::u32string out = foldPoint(c, rules);
    // A dropped mark goes with the letter before it.
    if (out.empty() && !folded.to.empty()) folded.to.back() = next;
    // When one character folds to several, each of them carries the full range of that character.
    for (const char32_t p : out) {
      folded.text.push_back(p);
      folded.from.push_back(i);
      folded.to.push_back(next);
    }
    i = next;
  }
  return folded;
}

std::u32string foldTerm(const QString& term, const HighlightRules& rules) { return foldText(term, rules).text; }

// The end of the term's match starting at a word beginning p, if it matches there.
std::optional<size_t> matchWordsAt(const std::u32string& t, size_t p, const std::vector<std::u32string>& tokens,
                                   bool prefix) {
  const size_t n = t.size();
  size_t q = p;
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (k > 0) {
      // The next word of a phrase, after the separators between them.
      if (q >= n || isTokenChar(t[q])) return std::nullopt;
      while (q < n && !isTokenChar(t[q])) ++q;
    }
    const std::u32string& token = tokens[k];
    // The length test comes first, so a token reaching past the end of the text is no match.
    if (q + token.size() > n || t.compare(q, token.size(), token) != 0) return std::nullopt;
    q += token.size();
    const bool last = k + 1 == tokens.size();
    // Every word but the last must end at a word boundary, and the last too unless prefix is set.
    // The words "in", "the" match "in then" up to offset 6 with prefix, and not at all without it.
    if ((!last || !prefix) && q < n && isTokenChar(t[q])) return std::nullopt;
  }
  return q;
}

}  // namespace

TermHighlighter::TermHighlighter(const std::vector<HighlightTerm>& terms, HighlightRules rules) : rules_(rules) {
  for (const HighlightTerm& term : terms) {
    const std::u32string folded = foldTerm(term.text, rules_);
    Term prepared;
    prepared.prefix = term.prefix;
    // The scan keeps the term whole, spaces included, as its single token.
    if (!rules_.wordStarts) {
      if (!folded.empty()) prepared.tokens.push_back(folded);
    } else {
      std::u32string word;
      for (const char32_t c : folded) {
        if (isTokenChar(c)) {
          word.push_back(c);
        } else if (!word.empty()) {
          prepared.tokens.push_back(std::exchange(word, {}));
        }
      }
      if (!word.empty()) prepared.tokens.push_back(word);
    }
    // A term with nothing left to compare, such as punctuation alone in index mode, is dropped.
    // pieces() relies on this: it reads tokens.front() and the character before a match's end, so
    // no term may be empty.
    if (!prepared.tokens.empty()) terms_.push_back(std::move(prepared));
  }
}

std::vector<HighlightTerm> TermHighlighter::termsOfQuery(const QString& query) {
  const SearchQuery parsed = parseSearchQuery(query);
  std::vector<HighlightTerm> terms;
  for (const QString& phrase : parsed.phrases) terms.push_back({phrase, false});
  for (const QString& word : parsed.words) terms.push_back({word, true});
  return terms;
}

// The pieces joined in order give back the text exactly; with no terms the whole text is one plain
// piece.
std::vector<HighlightPiece> TermHighlighter::pieces(const QString& text) const {
  if (terms_.empty()) return {{text, false}};
  const FoldedText folded = foldText(text, rules_);
  const std::u32string& t = folded.text;
  std::vector<std::pair<size_t, size_t>> found;
  for (size_t p = 0; p < t.size(); ++p) {
    // In index mode a match may begin only at the first character of a word.
    if (rules_.wordStarts && (!isTokenChar(t[p]) || (p > 0 && isTokenChar(t[p - 1])))) continue;
    for (const Term& term : terms_) {
      if (rules_.wordStarts) {
        if (const auto end = matchWordsAt(t, p, term.tokens, term.prefix)) found.emplace_back(p, *end);
      } else if (const std::u32string& whole = term.tokens.front();
                 p + whole.size() <= t.size() && t.compare(p, whole.size(), whole) == 0) {
        found.emplace_back(p, p + whole.size());
      }
    }
  }
  // The merge below looks only at the next match, so matches must come in order of their start.
  std::sort(found.begin(), found.end());
  std::vector<HighlightPiece> pieces;
  qsizetype at = 0;
  for (size_t i = 0; i < found.size();) {
    // Overlapping and touching matches make one marked piece.
    const size_t start = found[i].first;
    size_t end = found[i].second;
    // Matches (0,3), (2,5) and (5,7) become one range from 0 to 7.
    for (++i; i < found.size() && found[i].first <= end; ++i) end = std::max(end, found[i].second);
    // Separate matches can fall within one original character that folded to several. Starting no
    // earlier than at keeps that character from being output twice.
    const qsizetype from = std::max(folded.from[start], at);
    // end is exclusive, so the last matched character is end - 1; its range also takes in the
    // dropped marks after it.
    const qsizetype to = folded.to[end - 1];
    if (to <= from) continue;
    if (from > at) pieces.push_back({text.mid(at, from - at), false});
    pieces.push_back({text.mid(from, to - from), true});
    at = to;
  }
  // The second test gives an empty text one plain empty piece instead of an empty list.
  if (at < text.size() || pieces.empty()) pieces.push_back({text.mid(at), false});
  return pieces;
}

std::vector<HighlightPiece> highlightTerms(const QString& text, const QStringList& terms, HighlightRules rules) {
  std::vector<HighlightTerm> words;
  for (const QString& term : terms) words.push_back({term, true});
  return TermHighlighter(words, rules).pieces(text);
}

QString highlightHtml(const std::vector<HighlightPiece>& pieces, const QColor& color) {
  QString html;
  for (const HighlightPiece& piece : pieces) {
    const QString escaped = piece.text.toHtmlEscaped();
    if (piece.match) {
      // Both values go in with a single arg call, so a "%1" or "%2" inside the verse is not taken
      // for a placeholder.
      html += QStringLiteral("<b style=\"color:%1\">%2</b>").arg(color.name(), escaped);
    } else {
      html += escaped;
    }
  }
  return html;
}

}  // namespace tarvene
