/*
 * Turns the people, places and events that the facts module finds in one verse into a wrap of
 * small tags, or into a single line of text when there are none or the module fails.
 * makeVersePeoplePanel opens the module, looks the verse up and calls nameTag for the entries it
 * shows. nameTag asks the route table whether the tag becomes a button or a plain box.
 */
#include "study/ui/verse_people_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "atlas/facts_module.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/routes.h"
#include "core/ui/content_button.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

// Upper limits for the three loops below. Of 15 people the first 12 get a tag, and the other 3 are
// left out without a notice.
constexpr size_t kPeopleShown = 12;
constexpr size_t kPlacesShown = 12;
constexpr size_t kEventsShown = 4;

// A flat chip: the kind's icon and the name in the interface language. It opens the record's
// atlas page (route "atlas/person", "atlas/place" or "atlas/event", value
// "id") while that page is part of the build, and is a plain tag otherwise.
QWidget* nameTag(QWidget* parent, AppController& controller, IconKind icon, const QString& name,
                 const char* objectName, const QString& route, int id) {
  const AppTheme& theme = currentTheme();
  // Asked once, when the tag is made: a tag built without the route stays plain until the panel is
  // built again.
  const bool opens = routeTable().has(route, controller);
  // Sized by its icon and whole name: a name is never cut to the tag's width.
  QWidget* tag = opens ? new ContentButton(parent) : new QWidget(parent);
  tag->setObjectName(QLatin1String(objectName));
  tag->setAttribute(Qt::WA_StyledBackground);
  // The rules are tied to the object name, which therefore has to be set to the same text. Without
  // the selector the border would also be drawn around the labels inside the tag.
  tag->setStyleSheet(QStringLiteral("#%1{border:1px solid %2;border-radius:8px;background:transparent;}"
                                    "#%1:hover{background:%3;}#%1:focus{border:2px solid %4;}")
                         .arg(QLatin1String(objectName), cssRgba(theme.scheme.outlineVariant),
                              cssRgba(fillOverlayColor(theme)), cssRgba(theme.scheme.primary)));
  auto* row = new QHBoxLayout(tag);
  row->setContentsMargins(8, 4, 10, 4);
  row->setSpacing(4);
  auto* glyph = new QLabel(tag);
  glyph->setPixmap(iconPixmap(icon, theme.scheme.primary, 18, tag->devicePixelRatioF()));
  // Lets clicks on the icon, and likewise on the name below, fall through to the button that holds
  // them.
  glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* label = new QLabel(name, tag);
  label->setObjectName(QStringLiteral("people-tag-name"));
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  setTextRole(label, TextRole::labelLarge);
  row->addWidget(glyph);
  row->addWidget(label);
  tag->setAccessibleName(name);
  if (auto* button = qobject_cast<QPushButton*>(tag)) {
    button->setCursor(Qt::PointingHandCursor);
    // The click handler keeps this pointer, so the controller has to outlive the tag.
    AppController* c = &controller;
    QObject::connect(button, &QPushButton::clicked, button, guarded([button, c, route, id] {
                       RouteArgs args;
                       args.values.insert(QStringLiteral("id"), id);
                       routeTable().open(button, route, *c, args);
                     }));
  }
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
  // The error is tested before the missing value, so a module that fails to open shows its message
  // and only a plain absence returns null.
  if (facts.error) return line(*facts.error, "verse-people-error");
  if (!facts.value) return nullptr;
  const auto found = mentionsInPassage(*facts.value, book, chapter, verse);
  const PassageMentions& m = found.value;
  // With no mentions at all, an error takes the place of the panel; next to some mentions it
  // becomes a line under the tags.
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
    flow->addWidget(nameTag(wrap, controller, IconKind::person, shownName(m.people[i]), "verse-person",
                            QStringLiteral("atlas/person"), m.people[i].id));
  for (size_t i = 0; i < m.places.size() && i < kPlacesShown; ++i)
    flow->addWidget(nameTag(wrap, controller, IconKind::place, shownName(m.places[i]), "verse-place",
                            QStringLiteral("atlas/place"), m.places[i].id));
  for (size_t i = 0; i < m.events.size() && i < kEventsShown; ++i)
    flow->addWidget(nameTag(wrap, controller, IconKind::barChart, eventTitle(m.events[i]), "verse-event",
                            QStringLiteral("atlas/event"), m.events[i].id));
  column->addWidget(wrap);
  // A list the module could not read leaves the others standing, and says so.
  if (found.error) column->addWidget(line(*found.error, "verse-people-error"));
  return panel;
}

}  // namespace tarvene
