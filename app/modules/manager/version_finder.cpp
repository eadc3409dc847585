#include "modules/manager/version_finder.h"

#include <QRegularExpression>

namespace tarvene {

QString normalizeVersionQuery(const QString& text) {
  static const QRegularExpression separators(QStringLiteral(R"([\s\-_.()·/]+)"));
  return text.toLower().remove(separators);
}

bool versionMatches(const QString& query, const QString& id, const QStringList& names, const QStringList& aliases) {
  if (query.isEmpty()) return false;
  if (normalizeVersionQuery(id) == query) return true;
  // The id's pieces stay as they are, so "ko" finds every "ko-…" id.
  QStringList tokens = id.toLower().split(QLatin1Char('-'));
  for (const auto& name : names) tokens << normalizeVersionQuery(name);
  tokens << aliases;
  for (const auto& token : tokens)
    if (token.contains(query)) return true;
  return false;
}

}  // namespace tarvene
