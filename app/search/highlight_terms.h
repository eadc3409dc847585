#pragma once
// Found terms marked in a verse: the pieces between matches stay plain.
#include <QColor>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

namespace tarvene {

struct HighlightPiece {
  QString text;
  bool match = false;
  bool operator==(const HighlightPiece&) const = default;
};

// Every term matched ignoring case, leftmost first; no terms give the text.
std::vector<HighlightPiece> highlightTerms(const QString& text, const QStringList& terms);
// The terms as one pattern, made once for many verses; an empty pattern when there are none.
QRegularExpression highlightPattern(const QStringList& terms);
std::vector<HighlightPiece> highlightTerms(const QString& text, const QRegularExpression& pattern);
// The pieces as escaped rich text, matches bold in the colour.
QString highlightHtml(const std::vector<HighlightPiece>& pieces, const QColor& color);

}  // namespace tarvene
