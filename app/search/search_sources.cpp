#include "search/search_sources.h"

#include "core/l10n/localize.h"

namespace tarvene {

QString likeContainsPattern(const QString& text, QChar escape) {
  QString escaped = text;
  escaped.replace(escape, QString(2, escape));  // the escape first, so the ones added below stay single
  escaped.replace(QLatin1Char('%'), QString(escape) + QLatin1Char('%'));
  escaped.replace(QLatin1Char('_'), QString(escape) + QLatin1Char('_'));
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString topicDisplayName(const Topic& topic) {
  const std::optional<QString>& local =
      uiLang() == UiLang::ko ? topic.nameKo : (uiLang() == UiLang::zh ? topic.nameZh : std::optional<QString>{});
  if (local && !local->trimmed().isEmpty()) return *local;
  return topic.name;
}

std::optional<QString> topicOriginalName(const Topic& topic) {
  if (topicDisplayName(topic) == topic.name) return std::nullopt;
  return topic.name;
}

}  // namespace tarvene
