#include "search/highlight_terms.h"

#include <QRegularExpression>

namespace tarvene {

QRegularExpression highlightPattern(const QStringList& terms) {
  QStringList escaped;
  for (const QString& term : terms) {
    if (!term.isEmpty()) escaped << QRegularExpression::escape(term);
  }
  if (escaped.isEmpty()) return {};
  QRegularExpression pattern(escaped.join(QLatin1Char('|')), QRegularExpression::CaseInsensitiveOption |
                                                                 QRegularExpression::UseUnicodePropertiesOption);
  pattern.optimize();
  return pattern;
}

std::vector<HighlightPiece> highlightTerms(const QString& text, const QStringList& terms) {
  return highlightTerms(text, highlightPattern(terms));
}

std::vector<HighlightPiece> highlightTerms(const QString& text, const QRegularExpression& pattern) {
  if (pattern.pattern().isEmpty()) return {{text, false}};
  std::vector<HighlightPiece> pieces;
  qsizetype at = 0;
  auto it = pattern.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    if (m.capturedLength() == 0) continue;
    if (m.capturedStart() > at) pieces.push_back({text.mid(at, m.capturedStart() - at), false});
    pieces.push_back({m.captured(), true});
    at = m.capturedEnd();
  }
  if (at < text.size() || pieces.empty()) pieces.push_back({text.mid(at), false});
  return pieces;
}

QString highlightHtml(const std::vector<HighlightPiece>& pieces, const QColor& color) {
  QString html;
  for (const HighlightPiece& piece : pieces) {
    const QString escaped = piece.text.toHtmlEscaped();
    if (piece.match) {
      html += QStringLiteral("<b style=\"color:%1\">%2</b>").arg(color.name(), escaped);
    } else {
      html += escaped;
    }
  }
  return html;
}

}  // namespace tarvene
