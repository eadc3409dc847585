#include "study/ui/verse_people_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "atlas/facts_module.h"
#include "core/l10n/localize.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

constexpr size_t kPeopleShown = 12;
constexpr size_t kPlacesShown = 12;
constexpr size_t kEventsShown = 4;

// A flat tag: the kind's icon and the Korean name, drawn like a chip but
// without a press state, since it leads nowhere yet.
QWidget* nameTag(QWidget* parent, IconKind icon, const QString& name, const char* objectName) {
  const AppTheme& theme = currentTheme();
  auto* tag = new QWidget(parent);
  tag->setObjectName(QLatin1String(objectName));
  tag->setAttribute(Qt::WA_StyledBackground);
  tag->setStyleSheet(QStringLiteral("#%1{border:1px solid %2;border-radius:8px;}")
                         .arg(QLatin1String(objectName), cssRgba(theme.scheme.outlineVariant)));
  auto* row = new QHBoxLayout(tag);
  row->setContentsMargins(8, 4, 10, 4);
  row->setSpacing(4);
  auto* glyph = new QLabel(tag);
  glyph->setPixmap(iconPixmap(icon, theme.scheme.primary, 18, tag->devicePixelRatioF()));
  auto* label = new QLabel(name, tag);
  label->setObjectName(QStringLiteral("people-tag-name"));
  setTextRole(label, TextRole::labelLarge);
  row->addWidget(glyph);
  row->addWidget(label);
  tag->setAccessibleName(name);
  return tag;
}

QWidget* line(const QString& text, const char* objectName) {
  auto* label = new QLabel(text);
  label->setObjectName(QLatin1String(objectName));
  label->setWordWrap(true);
  setTextRole(label, TextRole::bodySmall);
  return label;
}

}  // namespace

QWidget* makeVersePeoplePanel(AppController& controller, int book, int chapter, int verse) {
  const auto facts = openFactsModule(controller);
  if (facts.error) return line(*facts.error, "verse-people-error");
  if (!facts.value) return nullptr;
  const auto found = mentionsInPassage(*facts.value, book, chapter, verse);
  const PassageMentions& m = found.value;
  if (m.empty()) {
    if (found.error) return line(*found.error, "verse-people-error");
    return line(localize("이 절에 표시된 인물·지명이 없습니다."), "verse-people-none");
  }
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("verse-people-panel"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* wrap = new QWidget(panel);
  auto* flow = new FlowLayout(wrap, 6, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  for (size_t i = 0; i < m.people.size() && i < kPeopleShown; ++i)
    flow->addWidget(nameTag(wrap, IconKind::person, m.people[i].nameKo, "verse-person"));
  for (size_t i = 0; i < m.places.size() && i < kPlacesShown; ++i)
    flow->addWidget(nameTag(wrap, IconKind::place, m.places[i].nameKo, "verse-place"));
  for (size_t i = 0; i < m.events.size() && i < kEventsShown; ++i)
    flow->addWidget(nameTag(wrap, IconKind::barChart, m.events[i].titleKo, "verse-event"));
  column->addWidget(wrap);
  // A list the module could not read leaves the others standing, and says so.
  if (found.error) column->addWidget(line(*found.error, "verse-people-error"));
  return panel;
}

}  // namespace tarvene
