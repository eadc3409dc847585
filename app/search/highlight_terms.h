#pragma once
// Found terms marked in a verse: the pieces between matches stay plain. A term
// is marked where the search itself found it, by the same rules: the full-text
// index compares whole words from their beginnings with case and Latin accents
// folded (and Greek and Hebrew accents for the modules that search without
// them); the scan of unspaced scripts finds a term anywhere, ignoring only the
// case of A-Z and zero-width spaces.
#include <QColor>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace tarvene {

struct HighlightPiece {
  QString text;
  bool match = false;
  bool operator==(const HighlightPiece&) const = default;
};

// How the searched Bible compares a term with its text.
struct HighlightRules {
  // The full-text index (else the LIKE scan).
  bool wordStarts = true;
  // The module folds accents before it searches (Greek, Hebrew).
  bool accentInsensitive = false;
};

struct HighlightTerm {
  QString text;
  // A searched word also finds longer words it begins; a quoted phrase ends where its last word ends.
  bool prefix = true;
};

// The terms and rules of one search, prepared once for many verses.
class TermHighlighter {
 public:
  TermHighlighter() = default;
  TermHighlighter(const std::vector<HighlightTerm>& terms, HighlightRules rules);
  // Every word a term as the search reads a typed query: quoted parts are phrases, the rest words.
  static std::vector<HighlightTerm> termsOfQuery(const QString& query);

  bool isEmpty() const { return terms_.empty(); }
  std::vector<HighlightPiece> pieces(const QString& text) const;

 private:
  struct Term {
    std::vector<std::u32string> tokens;  // in the index: the words of the term; in the scan: the whole term
    bool prefix = true;
  };
  std::vector<Term> terms_;
  HighlightRules rules_;
};

// The term marked as the full-text index would find it (a word from its beginning).
std::vector<HighlightPiece> highlightTerms(const QString& text, const QStringList& terms, HighlightRules rules = {});
// The pieces as escaped rich text, matches bold in the colour.
QString highlightHtml(const std::vector<HighlightPiece>& pieces, const QColor& color);

}  // namespace tarvene
