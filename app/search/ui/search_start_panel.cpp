/*
 * Fills the body of the search screen once, in the constructor, from the trimmed query. An empty
 * query gives examples and the host's study tools; one character or more brings matching topics,
 * and two or more also people and places. Recent chapters follow in either case. Taps go to the
 * host, to the session, to a tool's own function or, for examples, to putText. The click handlers
 * hold the session and the host by reference, so both must outlive the panel.
 */
#include "search/ui/search_start_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "search/search_session.h"
#include "search/ui/search_widgets.h"

namespace tarvene {

namespace {

// Titles and subtitles go through localize; a tap takes the title as shown.
QString exampleTitle(int i) {
  // The constructor's loop passes 0 to 4, so the default is the fifth example. exampleSubtitle
  // takes the same index and must keep the same order.
  switch (i) {
    case 0: return localize("사랑 믿음");
    case 1: return localize("\"독생자를 주셨으니\"");
    case 2: return localize("요3:16, 시 23, 롬 8:28-30");
    case 3: return localize("아브라함, 갈릴리");
    default: return localize("기도");
  }
}

QString exampleSubtitle(int i) {
  switch (i) {
    case 0: return localize("두 낱말이 모두 든 절");
    case 1: return localize("따옴표: 그대로 이어진 말");
    case 2: return localize("구절로 바로 가기");
    case 3: return localize("인물·지명 (자료를 받았으면)");
    default: return localize("주제 성구 사전 (자료를 받았으면)");
  }
}

// The subtitle arrives as plain text and is escaped because setContent shows it as rich text; the
// title is shown literally and needs no escaping.
ClickableRow* row(std::optional<IconKind> icon, const QString& title, const QString& subtitle, const QString& key) {
  auto* r = new ClickableRow;
  r->setObjectName(key);
  r->setContent(icon, title, subtitle.toHtmlEscaped(), true);
  return r;
}

}  // namespace

SearchStartPanel::SearchStartPanel(SearchSession& session, std::function<void(const QString&)> putText, QWidget* parent)
    : ShownScrollArea(parent) {
  setObjectName(QStringLiteral("search-start-panel"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  auto* content = new QWidget;
  // Filled inside the area, which measures only once shown.
  setWidget(content);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 4, 0, 16);
  SearchHost& host = session.host();
  const QString t = session.query().trimmed();

  // Names need two characters, topics only one: "갈" looks up topics alone, "갈릴" both.
  if (t.size() >= 2) {
    if (auto facts = host.openFacts()) {
      auto* block = new GroupedBlock(localize("인물·지명"));
      block->setObjectName(QStringLiteral("start-people-places"));
      for (const FactsName& person : facts->searchPeople(t, 6)) {
        auto* r = row(IconKind::home, person.name, {}, QStringLiteral("start-person"));
        // The id is copied into the handler, which runs long after the loop variable is gone.
        connect(r, &ClickableRow::clicked, this, guarded([this, &host, id = person.id] { host.openPerson(this, id); }));
        block->addRow(r);
      }
      for (const FactsName& place : facts->searchPlaces(t, 6)) {
        auto* r = row(IconKind::folder, place.name, {}, QStringLiteral("start-place"));
        connect(r, &ClickableRow::clicked, this, guarded([this, &host, id = place.id] { host.openPlace(this, id); }));
        block->addRow(r);
      }
      // A block without rows has not entered the layout and has no parent, so nothing else would
      // delete it. Dropping it also avoids a heading over an empty card.
      if (block->rowCount() > 0)
        layout->addWidget(block);
      else
        delete block;
    }
  }
  if (!t.isEmpty()) {
    if (auto topics = host.openTopics()) {
      auto* block = new GroupedBlock(localize("주제"));
      block->setObjectName(QStringLiteral("start-topics"));
      for (const Topic& topic : topics->searchTopics(t, 6)) {
        auto* r = row(IconKind::tag, topicDisplayName(topic), {}, QStringLiteral("start-topic"));
        connect(r, &ClickableRow::clicked, this, guarded([this, &host, id = topic.id] { host.openTopic(this, id); }));
        block->addRow(r);
      }
      if (block->rowCount() > 0)
        layout->addWidget(block);
      else
        delete block;
    }
  }
  if (t.isEmpty()) {
    auto* examples = new GroupedBlock(localize("이렇게 찾을 수 있어요"));
    examples->setObjectName(QStringLiteral("start-examples"));
    for (int i = 0; i < 5; ++i) {
      const QString title = exampleTitle(i);
      auto* r = row(std::nullopt, title, exampleSubtitle(i), QStringLiteral("start-example-%1").arg(i));
      // Only the part before the first comma is put into the field: "요3:16, 시 23, 롬 8:28-30" gives
      // "요3:16". A title without a comma goes in whole.
      connect(r, &ClickableRow::clicked, this,
              guarded([putText, title] { putText(title.section(QLatin1Char(','), 0, 0).trimmed()); }));
      examples->addRow(r);
    }
    layout->addWidget(examples);
    const std::vector<StudyTool> tools = host.studyTools();
    if (!tools.empty()) {
      auto* block = new GroupedBlock(localize("다른 도구로 찾기"));
      block->setObjectName(QStringLiteral("start-tools"));
      for (size_t i = 0; i < tools.size() && i < 6; ++i) {
        auto* r = row(IconKind::book, tools[i].title, tools[i].subtitle, QStringLiteral("start-tool-%1").arg(i));
        // The function is copied since tools is local to the constructor; if it is empty, the tap
        // does nothing.
        connect(r, &ClickableRow::clicked, this, guarded([this, open = tools[i].open] {
                  if (open) open(this);
                }));
        block->addRow(r);
      }
      layout->addWidget(block);
    }
  }
  const auto recent = host.recentPlaces();
  if (!recent.empty()) {
    auto* block = new GroupedBlock(localize("최근 본 곳"));
    block->setObjectName(QStringLiteral("start-recent"));
    for (size_t i = 0; i < recent.size() && i < 10; ++i) {
      const int book = recent[i].first;
      const int chapter = recent[i].second;
      auto* r = row(IconKind::refresh, localize("{0} {1}장", {session.bookNameOf(book), QString::number(chapter)}), {},
                    QStringLiteral("start-recent-%1").arg(i));
      connect(r, &ClickableRow::clicked, this,
              guarded([&session, book, chapter] { session.goToFoundVerse(book, chapter, std::nullopt); }));
      block->addRow(r);
    }
    layout->addWidget(block);
  }
  // The stretch takes up the spare height, so a few blocks stay at the top instead of spreading
  // out.
  layout->addStretch();
}

}  // namespace tarvene
