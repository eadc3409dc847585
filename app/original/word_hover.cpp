#include "original/word_hover.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "core/ui/hover_card.h"
#include "core/ui/theme.h"

namespace tarvene {

void attachWordHover(QWidget* anchor, AppController& controller, const QString& word, const QString& language,
                     QRect area, const WordHoverPlace& place) {
  Q_UNUSED(controller);
  Q_UNUSED(place);
  HoverCardHost::instance().requestShow(
      anchor,
      [word, language] {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("word-hover"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto* title = new QLabel(word, content);
        setTextRole(title, TextRole::titleMedium);
        auto* lang = new QLabel(language.toUpper(), content);
        setTextRole(lang, TextRole::labelSmall);
        column->addWidget(title);
        column->addWidget(lang);
        return content;
      },
      area);
}

void hideHoverCard() { HoverCardHost::instance().hideNow(); }

}  // namespace tarvene
