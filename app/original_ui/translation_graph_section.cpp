/*
 * Draws a number's renderings as bars and opens the verses of the one that is tapped. The section
 * remembers only the chosen key and whether the whole list is wanted; select and showAll change
 * one of these and call rebuild, which discards the widgets and reads the Bible anew. A row paints
 * itself and reports a tap through onTap, which leads back to select. When no tagged Bible is
 * found, a card that opens the module manager takes the place of the graph.
 */
#include "original_ui/translation_graph_section.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "modules/manager/module_manager_page.h"
#include "original_ui/study_page_parts.h"
#include "original_ui/translation_graph.h"
#include "reader/data/bible_version.h"

namespace tarvene {

namespace {

// One rendering: its key, its bar and "{0}번 {1}%".
class RenderingRow : public QWidget {
 public:
  // largest is raised to at least 1 because paintEvent divides by it.
  RenderingRow(QString key, int count, int largest, QString share, bool selected, QWidget* parent)
      : QWidget(parent),
        key_(std::move(key)),
        count_(count),
        largest_(std::max(1, largest)),
        share_(std::move(share)),
        selected_(selected) {
    setObjectName(QStringLiteral("rendering-row"));
    setProperty("key", key_);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The row's text is painted and not held in labels, so a screen reader learns it from here.
    setAccessibleName(key_ + QLatin1Char(' ') + figure());
    // Room for the text or the 14 pixel bar, whichever is taller, with the 3 pixels above and
    // below that paintEvent takes off again.
    setFixedHeight(std::max(fontMetrics().height(), 14) + 6);
  }
  QString figure() const { return localize("{0}번 {1}%", {QString::number(count_), share_}); }
  std::function<void()> onTap;

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& t = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect().adjusted(0, 3, 0, -3);
    const QRect keyBox(r.left(), r.top(), 120, r.height());
    // Every row reserves the width of the widest figure, so the bars share one scale.
    const QString widest = localize("{0}번 {1}%", {QString::number(largest_), QStringLiteral("100")});
    const int figureWidth = std::max(72, fontMetrics().horizontalAdvance(widest) + 4);
    const QRect figureBox(r.right() - figureWidth, r.top(), figureWidth, r.height());
    p.setPen(t.ink());
    p.drawText(keyBox, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(key_, Qt::ElideRight, 116));
    // In a row 400 wide with a 72 wide figure, the figure starts at 327 and the key ends at 119,
    // which leaves 200. A count of 50 against a largest of 100 then gives 196 / 2 + 2 = 100
    // pixels, and the largest itself gets 198.
    const int middle = std::max(0, figureBox.left() - keyBox.right() - 8);
    const int width = int((middle - 4) * double(count_) / double(largest_)) + 2;
    QColor bar = t.scheme.tertiary.isValid() ? t.scheme.tertiary : t.scheme.secondary;
    bar.setAlphaF(selected_ ? 1.0 : 0.7);
    p.setPen(Qt::NoPen);
    p.setBrush(bar);
    // In a very narrow row the width above can turn negative; the bar still shows as a 2 pixel
    // stub.
    p.drawRoundedRect(QRect(keyBox.right() + 4, r.center().y() - 7, std::max(2, width), 14), 3, 3);
    p.setPen(t.secondaryInk());
    p.drawText(figureBox, Qt::AlignVCenter | Qt::AlignRight, figure());
    if (hasFocus()) {
      p.setPen(QPen(t.scheme.primary, 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 4, 4);
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Letting go outside the row, after dragging off it, does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && onTap) runGuarded(onTap);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && onTap) {
      runGuarded(onTap);
      return;
    }
    // Other keys go to the base class, which leaves them unhandled so that they can reach the
    // parent widgets.
    QWidget::keyPressEvent(event);
  }

 private:
  QString key_;
  int count_, largest_;
  QString share_;
  bool selected_;
};

// Its title in the interface's language, else the Korean one, else its id.
QString bibleTitle(const BibleVersion& bible) {
  // An empty title counts as none, and the search goes on to the next language.
  for (const QString& lang : {uiLangCode(uiLang()), QStringLiteral("ko")}) {
    const auto it = bible.titles.find(lang);
    if (it != bible.titles.end() && !it->second.isEmpty()) return it->second;
  }
  return bible.id;
}

}  // namespace

TranslationGraphSection::TranslationGraphSection(std::shared_ptr<AppController> controller, QString strongId,
                                                 QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), strongId_(std::move(strongId)) {
  setObjectName(QStringLiteral("translation-graph"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  rebuild();
}

void TranslationGraphSection::select(const QString& key) {
  // Only one rendering is open at a time: a tap on the open one closes it, a tap on another moves
  // the selection there.
  if (selected_ == key)
    selected_.reset();
  else
    selected_ = key;
  rebuild();
}

void TranslationGraphSection::showAll() {
  // Nothing here sets this back, so the full list stays open through later rebuilds, such as the
  // one after a tap on a row.
  showAll_ = true;
  rebuild();
}

void TranslationGraphSection::rebuild() {
  while (QLayoutItem* item = column_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      keepFocusFrom(w, this);  // a clicked rendering row goes: Escape still closes the page
      // Deletion waits for the event loop, because rebuild may be running inside this very row's
      // onTap or the button's click.
      w->deleteLater();
    }
    // The layout item is separate from its widget, and takeAt has handed it over, so it is freed
    // here; spacing has an item but no widget.
    delete item;
  }
  AppController& controller = *controller_;
  const std::shared_ptr<BibleVersion> bible = englishStrongTaggedBible(controller);
  if (!bible) {
    auto* card = new ListRow(IconKind::barChart, localize("번역 그래프"),
                             localize("KJV를 받거나 업데이트하면 이 낱말을 영어로 어떻게 옮겼는지 보입니다"), this);
    card->setObjectName(QStringLiteral("translation-graph-card"));
    card->setSurface(ListRow::Surface::card);
    card->setChevron(true);
    if (card->subtitleLabel()) card->subtitleLabel()->setWordWrap(true);
    connect(card, &ListRow::clicked, card, guarded([this] { openModuleManagerPage(this, controller_); }));
    column_->addWidget(card);
    return;
  }
  const std::vector<RenderingGroup> groups = groupRenderings(strongRenderings(*bible, strongId_));
  // With no rendering for the number the section hides itself, and a later rebuild that finds some
  // shows it again.
  setVisible(!groups.empty());
  if (groups.empty()) return;
  int total = 0;
  for (const RenderingGroup& g : groups) total += g.count;
  // groupRenderings sorts by count, so the first group is the largest. Bars are measured against
  // it and percentages against the total: with counts 60, 30 and 10 the second bar is about half
  // as long as the first but reads 30%.
  const int largest = groups.front().count;
  const size_t shown = showAll_ ? groups.size() : std::min<size_t>(groups.size(), 8);

  auto* header = new QLabel(localize("{0}에서 옮긴 말 ({1}가지, {2}번)",
                                     {bibleTitle(*bible), QString::number(groups.size()), QString::number(total)}),
                            this);
  header->setObjectName(QStringLiteral("translation-graph-header"));
  header->setWordWrap(true);
  setTextRole(header, TextRole::titleSmall);
  column_->addWidget(header);
  column_->addSpacing(4);
  for (size_t i = 0; i < shown; ++i) {
    const RenderingGroup& group = groups[i];
    // The selection is kept as a key, not a row number, so it still fits after showAll adds rows.
    const bool selected = selected_ == group.key;
    auto* row = new RenderingRow(group.key, group.count, largest, renderingShare(group.count, total), selected, this);
    // The key is copied into the closure, since groups is gone by the time the row is tapped.
    row->onTap = [this, key = group.key] { select(key); };
    column_->addWidget(row);
    if (!selected) continue;
    // The group's words are passed, not its key: the table is searched by the tagged spelling, and
    // "god" alone would miss the verses tagged "the god". Verses are read for the open row only.
    const std::vector<VerseHit> verses = renderingVerses(*bible, strongId_, group.words);
    auto* list = new HitListView(this);
    list->setObjectName(QStringLiteral("rendering-verses"));
    list->setContentsMargins(12, 0, 0, 0);
    list->setRows(verseHitRows(controller, verses, true));
    // The closure keeps its own copy of the hits. verseHitRows makes one row per hit in the same
    // order, so the row's index is also the hit's.
    connect(list, &HitListView::rowActivated, list, guarded([this, verses](int index) {
              const VerseHit& hit = verses[size_t(index)];
              showVerseInReader(this, *controller_, hit.book, hit.chapter, hit.verse);
            }));
    column_->addWidget(list);
    // renderingVerses stops at this limit, so a list that reaches it is what brings up the note.
    if (int(verses.size()) == kMaxRenderingVerses)
      column_->addWidget(studyNote(localize("처음 100절만 보입니다."), "rendering-verses-note", this));
  }
  if (shown < groups.size()) {
    // The button tells what is still hidden: with 11 groups whose last three count 4, 2 and 1, it
    // names 3 renderings and 7 occurrences.
    int rest = 0;
    for (size_t i = shown; i < groups.size(); ++i) rest += groups[i].count;
    auto* more = new QPushButton(
        localize("그 밖 {0}가지 {1}번 더 보기", {QString::number(groups.size() - shown), QString::number(rest)}), this);
    more->setObjectName(QStringLiteral("translation-graph-more"));
    setButtonStyle(more, "text");
    connect(more, &QPushButton::clicked, this, guarded([this] { showAll(); }));
    column_->addWidget(more, 0, Qt::AlignLeft);
  }
}

}  // namespace tarvene
