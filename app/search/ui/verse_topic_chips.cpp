/*
 * Lists the topics that contain one verse and shows them as a wrap of labels. verseTopics()
 * reduces the index's hits to distinct topics, and the widget calls it once, in its constructor,
 * so its content stays fixed for its lifetime.
 */
#include "search/ui/verse_topic_chips.h"

#include <QLabel>
#include <set>

#include "core/l10n/localize.h"
#include "core/ui/flow_layout.h"
#include "core/ui/theme.h"
#include "search/topical_index.h"

namespace tarvene {

std::vector<Topic> verseTopics(AppController& controller, int book, int chapter, int verse, int limit) {
  std::vector<Topic> topics;
  const auto index = openTopicalIndex(controller);
  if (!index) return topics;
  std::set<int> seen;
  for (const VerseTopicHit& hit : topicsOfVerse(*index, book, chapter, verse)) {
    // Tested before adding, so a limit of zero or less gives an empty list; the cast keeps the
    // comparison signed.
    if (static_cast<int>(topics.size()) >= limit) break;
    // The first hit of a topic sets its place: hits of topics 7, 3, 7 give 7, 3.
    if (seen.insert(hit.topic.id).second) topics.push_back(hit.topic);
  }
  return topics;
}

VerseTopicChips::VerseTopicChips(AppController& controller, int book, int chapter, int verse, int limit,
                                 QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("verse-topic-chips"));
  auto* flow = new FlowLayout(this, 6, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  const auto topics = verseTopics(controller, book, chapter, verse, limit);
  if (topics.empty()) {
    auto* none = new QLabel(localize("이 절이 든 주제가 없습니다."), this);
    setTextRole(none, TextRole::bodySmall);
    none->setProperty("inkRole", QStringLiteral("secondary"));
    flow->addWidget(none);
    return;
  }
  // Tags to read: the topic page they would open is not part of this build yet.
  const auto& theme = currentTheme();
  const QString style = QStringLiteral("QLabel { background: %1; color: %2; border-radius: 14px; padding: 4px 12px; }")
                            .arg(theme.fieldFill().name(), theme.ink().name());
  for (const Topic& topic : topics) {
    auto* tag = new QLabel(this);
    tag->setObjectName(QStringLiteral("verse-topic-chip"));
    // Keeps a QLabel from reading a name that contains markup characters as rich text.
    tag->setTextFormat(Qt::PlainText);
    tag->setText(topicDisplayName(topic));
    setTextRole(tag, TextRole::labelLarge);
    tag->setStyleSheet(style);
    flow->addWidget(tag);
  }
}

}  // namespace tarvene
