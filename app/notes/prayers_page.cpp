/*
 * Shows the user's prayers as a filtered list of cards and turns clicks into an editor page or a
 * saved star. Each filter control writes into filters_ and leads to rebuild(), which drops the
 * body and makes chips, drop-downs, count and cards again from a fresh read of the store. Cards
 * are made in batches during scrolling, and built_ counts how many of shown_ have a widget. A
 * write does not touch the cards itself: it comes back as a prayerChanged notice, after which
 * refreshChanged() either replaces single cards or falls back on rebuild().
 */
#include "notes/prayers_page.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/text_excerpt.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/show_child.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "notes/prayer_editor_page.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

// Null before a user database is open and when none is attached to it; the readers below then work
// with an empty list.
PrayerStore* storeOf(AppController& controller) {
  return controller.userDatabase ? prayerStoreOf(*controller.userDatabase) : nullptr;
}

// One prayer: title, the two subtitle lines and the star; a click opens it.
class PrayerCard : public QFrame {
 public:
  PrayerCard(const Prayer& prayer, std::function<void()> open, std::function<void()> star, QWidget* parent)
      : QFrame(parent), open_(std::move(open)) {
    setObjectName(QStringLiteral("prayer-") + prayer.uid);
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    const AppTheme& theme = currentTheme();
    // The id selector ties the border to this one card. A bare QFrame rule would also frame the
    // labels inside, because QLabel derives from QFrame.
    setStyleSheet(QStringLiteral("PrayerCard, QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                      .arg(objectName(), theme.scheme.surfaceContainerLow.name(), theme.scheme.outlineVariant.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 8, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("prayer-card-title"));
    title->setWordWrap(true);
    // Plain text, so a title that contains markup is shown as typed instead of being rendered.
    title->setTextFormat(Qt::PlainText);
    // The role comes before the text, because the elision below measures with the label's font.
    setTextRole(title, TextRole::titleMedium);
    title->setText(elided(textExcerpt(prayer.title), title->font(), 2));
    texts->addWidget(title);
    auto* subtitle = new QLabel(this);
    subtitle->setObjectName(QStringLiteral("prayer-card-subtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setText(prayerCardSubtitle(prayer));
    subtitle->setWordWrap(true);
    setTextRole(subtitle, TextRole::bodySmall);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* starButton = new QToolButton(this);
    starButton->setObjectName(QStringLiteral("prayer-star"));
    starButton->setAutoRaise(true);
    starButton->setText(prayer.favorite ? QStringLiteral("★") : QStringLiteral("☆"));  // its accessible text
    starButton->setToolTip(localize("즐겨찾기"));
    starButton->setIcon(favouriteStarIcon(prayer.favorite, currentTheme().ink()));
    starButton->setIconSize(QSize(22, 22));
    starButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The button takes the left click itself, so starring a prayer does not also reach
    // mouseReleaseEvent and open the editor.
    connect(starButton, &QToolButton::clicked, this, guarded([star = std::move(star)] { star(); }));
    row->addWidget(starButton, 0, Qt::AlignTop);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Only a left release inside the card opens it; dragging off the card before letting go
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      auto open = open_;  // the list may rebuild under us
      open();
      return;
    }
    QFrame::mouseReleaseEvent(event);
  }

 private:
  // A long title keeps to two lines.
  static QString elided(const QString& text, const QFont& font, int lines) {
    QFontMetrics metrics(font);
    // The text is measured as one long line, so two lines give 520 * 2 = 1040 pixels before the
    // ellipsis, whatever the card's real width is.
    const int budget = 520 * lines;
    return metrics.elidedText(text, Qt::ElideRight, budget);
  }
  std::function<void()> open_;
};

}  // namespace

PrayersPage::PrayersPage(AppController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("prayers-page"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = scroll_ = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  // Both signals lead to the same check: scrolling moves the view towards the end, and a range
  // change follows when cards are added or the page is resized. Until the first rebuild() shown_
  // is empty, so an early signal returns at once.
  connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, guarded([this] { buildMoreCards(); }));
  connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, guarded([this] { buildMoreCards(); }));
  auto* holder = new QWidget;
  auto* centre = new QHBoxLayout(holder);
  centre->setContentsMargins(20, 16, 20, 24);
  auto* columnWidget = new QWidget(holder);
  columnWidget->setMaximumWidth(1050);
  centre->addWidget(columnWidget, 1);
  scroll->setWidget(holder);
  auto* column = new QVBoxLayout(columnWidget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  auto* heading = new QLabel(localize("기도문"), columnWidget);
  setTextRole(heading, TextRole::headlineSmall);
  column->addWidget(heading);
  auto* line = new QLabel(localize("한 기도문에 여러 언어 원고를 함께 보관하세요."), columnWidget);
  line->setWordWrap(true);
  setTextRole(line, TextRole::bodyMedium);
  column->addWidget(line);
  auto* newPrayer = new QPushButton(themedIcon(IconKind::editNote, currentTheme().scheme.onPrimary),
                                    localize("새 기도문"), columnWidget);
  newPrayer->setObjectName(QStringLiteral("new-prayer"));
  setButtonStyle(newPrayer, "filled");
  connect(newPrayer, &QPushButton::clicked, this, guarded([this] { openPrayerEditor(std::nullopt); }));
  column->addWidget(newPrayer, 0, Qt::AlignLeft);
  // The search field stands outside the body that rebuild() replaces, so it keeps its focus and
  // cursor while each typed character rebuilds the list.
  search_ = new QLineEdit(columnWidget);
  search_->setObjectName(QStringLiteral("prayer-search"));
  search_->setPlaceholderText(localize("기도문 제목·분류·언어별 본문 검색"));
  searchIcon_ =
      search_->addAction(themedIcon(IconKind::search, currentTheme().secondaryInk(), 18), QLineEdit::LeadingPosition);
  search_->setClearButtonEnabled(true);
  connect(search_, &QLineEdit::textChanged, this, guarded([this](const QString& text) {
            filters_.query = text;
            rebuild();
          }));
  column->addWidget(search_);
  // A fixed slot above the stretch: each new body goes in here and so lands in the same place in
  // the column.
  bodyHolder_ = new QVBoxLayout;
  bodyHolder_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(bodyHolder_);
  column->addStretch(1);
  // Icons are drawn in a colour of the theme that was current when they were made, so the search
  // icon is made again here and those in the cards by the rebuild.
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, guarded([this] {
    searchIcon_->setIcon(themedIcon(IconKind::search, currentTheme().secondaryInk(), 18));
    rebuild();
  }));
  connect(&notices(controller_), &Notices::userDataRestored, this, guarded([this] { rebuild(); }));
  // The uids are gathered in a set, so several notices for one prayer before the refresh cost one
  // new card.
  connect(&notices(controller_), &Notices::prayerChanged, this, guarded([this](const QString& uid) {
            changed_.insert(uid);
            refresh_.schedule();
          }));
  rebuild();
}

// Decides between replacing single cards and a full rebuild by comparing a fresh listing with the
// one on screen. If a new title or a new updated time moves a card, the uid sequence differs and
// the body is rebuilt.
void PrayersPage::refreshChanged() {
  std::set<QString> changed;
  // Taken out by swap before the store is read, which leaves changed_ empty for the notices of the
  // next round.
  changed.swap(changed_);
  PrayerStore* store = storeOf(controller_);
  const std::vector<Prayer> all = store ? store->listPrayers() : std::vector<Prayer>{};
  // The listing gets a copy, so a category it alters there can be told from the one still in
  // filters_, and that difference forces a rebuild.
  PrayerFilters filters = filters_;
  PrayerListing listing = buildPrayerListing(all, filters);
  // The four-iterator form also compares the lengths, so an added or deleted prayer counts as a
  // difference.
  const bool sameCards = std::equal(listing.shown.begin(), listing.shown.end(), shown_.begin(), shown_.end(),
                                    [](const Prayer& a, const Prayer& b) { return a.uid == b.uid; });
  if (!sameCards || listing.categories != categories_ || filters.category != filters_.category) {
    rebuild();
    return;
  }
  // The same cards in the same order: the changed ones that are built are made again where they stand.
  for (size_t i = 0; i < built_; ++i) {
    if (!changed.contains(listing.shown[i].uid)) continue;
    replaceInLayout(cards_, cards_->itemAt(int(i))->widget(), makeCard(listing.shown[i]));
  }
  shown_ = std::move(listing.shown);
}

// Also drops the chosen category, so a category picked under the old group cannot hide the prayers
// of the new one.
void PrayersPage::setGroupFilter(const QString& group) {
  filters_.group = group;
  filters_.category.reset();
  rebuild();
}

void PrayersPage::rebuild() {
  // The full read below covers whatever was announced so far, so the pending refresh and its uids
  // are dropped.
  refresh_.cancel();
  changed_.clear();
  if (body_) {
    // Detached first, so a lookup right after the rebuild finds only the new controls;
    // deleted later, because the control that asked may be inside it.
    body_->hide();
    body_->setParent(nullptr);
    body_->deleteLater();
  }
  body_ = new QWidget;
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  buildBody(column);
  bodyHolder_->addWidget(body_);
}

// Fills a new body_ from the store and filters_, which the listing gets directly here and not as a
// copy. It ends by setting cards_, shown_, categories_ and built_ together, since buildMoreCards()
// and refreshChanged() rely on these agreeing.
void PrayersPage::buildBody(QVBoxLayout* column) {
  PrayerStore* store = storeOf(controller_);
  const std::vector<Prayer> all = store ? store->listPrayers() : std::vector<Prayer>{};
  const PrayerListing listing = buildPrayerListing(all, filters_);

  auto* chips = new QWidget(body_);
  auto* chipFlow = new FlowLayout(chips);
  chipFlow->setContentsMargins(0, 0, 0, 0);
  const std::pair<QString, const char*> groups[] = {{QStringLiteral("all"), "전체"},
                                                    {QStringLiteral("situation"), "상황별 기도문"},
                                                    {QStringLiteral("season"), "절기 기도문"},
                                                    {QStringLiteral("other"), "기타 기도문"}};
  for (const auto& [value, label] : groups) {
    auto* chip = new Chip(localize(label), true, chips);
    chip->setObjectName(QStringLiteral("prayer-group-") + value);
    chip->setChecked(filters_.group == value);
    // A copy for the lambda, because the array is gone by the time the chip is clicked.
    const QString v = value;
    connect(chip, &QAbstractButton::clicked, this, guarded([this, v] { setGroupFilter(v); }));
    chipFlow->addWidget(chip);
  }
  auto* favorites = new Chip(localize("즐겨찾기"), true, chips);
  favorites->setObjectName(QStringLiteral("prayer-favorites"));
  favorites->setChecked(filters_.favoritesOnly);
  // clicked, like activated on the combo boxes below, fires for the user's action only. Setting
  // the initial state in code therefore does not start another rebuild.
  connect(favorites, &QAbstractButton::clicked, this, guarded([this](bool on) {
            filters_.favoritesOnly = on;
            rebuild();
          }));
  chipFlow->addWidget(favorites);
  const std::pair<QString, const char*> answers[] = {{QStringLiteral("all"), "모든 응답 상태"},
                                                     {QStringLiteral("praying"), "기도 중"},
                                                     {QStringLiteral("answered"), "응답받음"}};
  for (const auto& [value, label] : answers) {
    auto* chip = new Chip(localize(label), true, chips);
    chip->setObjectName(QStringLiteral("prayer-answer-") + value);
    chip->setChecked(filters_.answer == value);
    const QString v = value;
    connect(chip, &QAbstractButton::clicked, this, guarded([this, v] {
              filters_.answer = v;
              rebuild();
            }));
    chipFlow->addWidget(chip);
  }
  column->addWidget(chips);

  auto* drops = new QWidget(body_);
  auto* dropFlow = new FlowLayout(drops, 12, 8);
  dropFlow->setContentsMargins(0, 0, 0, 0);
  // Puts a caption above a combo box in a cell of its own, so that the two wrap together. The
  // boxes are created without a parent and get one here.
  auto labelled = [&](const QString& label, QComboBox* box, int width) {
    auto* cell = new QWidget(drops);
    auto* v = new QVBoxLayout(cell);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* caption = new QLabel(label, cell);
    setTextRole(caption, TextRole::labelMedium);
    v->addWidget(caption);
    box->setParent(cell);
    box->setFixedWidth(width);
    v->addWidget(box);
    dropFlow->addWidget(cell);
  };
  auto* category = new QComboBox;
  // The name carries the current choice: group "season" without a category gives
  // "prayer-category-season-".
  category->setObjectName(QStringLiteral("prayer-category-") + filters_.group + QLatin1Char('-') +
                          filters_.category.value_or(QString()));
  category->addItem(localize("모든 분류"), QString());
  for (const QString& c : listing.categories) category->addItem(c, c);
  // findData() gives -1 for a value that is not in the list, and max() turns that into 0, the
  // entry for all categories. The language and order boxes use the same fallback.
  category->setCurrentIndex(std::max(0, category->findData(filters_.category.value_or(QString()))));
  connect(category, &QComboBox::activated, this, guarded([this, category](int index) {
            const QString value = category->itemData(index).toString();
            // Empty data marks the entry for all categories, which is kept as no category at all.
            if (value.isEmpty())
              filters_.category.reset();
            else
              filters_.category = value;
            rebuild();
          }));
  labelled(localize("분류"), category, 210);

  auto* language = new QComboBox;
  language->setObjectName(QStringLiteral("prayer-language-filter"));
  language->addItem(localize("모든 언어"), QStringLiteral("all"));
  for (const auto& l : prayerLanguages()) language->addItem(l.label, l.code);
  language->setCurrentIndex(std::max(0, language->findData(filters_.language)));
  connect(language, &QComboBox::activated, this, guarded([this, language](int index) {
            filters_.language = language->itemData(index).toString();
            rebuild();
          }));
  labelled(localize("작성 언어"), language, 180);

  auto* order = new QComboBox;
  order->setObjectName(QStringLiteral("prayer-order"));
  order->addItem(localize("최근 수정순"), QStringLiteral("recent"));
  order->addItem(localize("제목순"), QStringLiteral("title"));
  order->setCurrentIndex(std::max(0, order->findData(filters_.order)));
  connect(order, &QComboBox::activated, this, guarded([this, order](int index) {
            filters_.order = order->itemData(index).toString();
            rebuild();
          }));
  labelled(localize("정렬"), order, 180);
  column->addWidget(drops);

  // Counts every match, not the cards built so far: with 60 matches it says 60 while only 24 cards
  // exist.
  auto* count = new QLabel(localize("기도문 {0}개", {QString::number(listing.shown.size())}), body_);
  count->setObjectName(QStringLiteral("prayer-count"));
  setTextRole(count, TextRole::labelLarge);
  column->addWidget(count);
  if (listing.shown.empty()) {
    // Tells an empty store from filters that match nothing.
    auto* empty = new QLabel(all.empty() ? localize("아직 기도문이 없습니다. 새 기도문을 작성해 보세요.")
                                         : localize("조건에 맞는 기도문이 없습니다."),
                             body_);
    empty->setObjectName(QStringLiteral("prayer-empty"));
    empty->setWordWrap(true);
    setTextRole(empty, TextRole::bodyMedium);
    column->addWidget(empty);
  }
  cards_ = new QVBoxLayout;
  cards_->setContentsMargins(0, 0, 0, 0);
  cards_->setSpacing(10);
  column->addLayout(cards_);
  shown_ = listing.shown;
  categories_ = listing.categories;
  // Zero makes buildMoreCards() add the first batch without asking the scroll bar, whose range
  // still describes the old body.
  built_ = 0;
  buildMoreCards();
}

void PrayersPage::buildMoreCards() {
  // A first screenful, then more whenever the end comes within a screen of the view.
  constexpr size_t kBatch = 24;
  if (built_ >= shown_.size()) return;
  // Later batches wait until the view is within one viewport height of the end. With a maximum of
  // 2000 and a viewport of 600, nothing is added below position 1400. A maximum of 0 means the
  // content does not fill the view, so a batch is added.
  if (built_ > 0) {
    const QScrollBar* bar = scroll_->verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() < bar->maximum() - scroll_->viewport()->height()) return;
  }
  // The last batch is cut to what is left: 60 prayers are built as 24, 48 and then 60.
  const size_t end = std::min(shown_.size(), built_ + kBatch);
  for (; built_ < end; ++built_) cards_->addWidget(makeCard(shown_[built_]));
}

// The callbacks hold their own copy of the prayer. That is why a changed prayer needs a new card:
// an old one would open the old text and toggle from the old star.
QWidget* PrayersPage::makeCard(const Prayer& p) {
  return new PrayerCard(
      p, [this, p] { openPrayerEditor(p); }, [this, p] { togglePrayerFavorite(p); }, body_);
}

void PrayersPage::openPrayerEditor(std::optional<Prayer> prayer) {
  // What the editor stores comes back as the store's notices.
  pushPage(this, new PrayerEditorPage(controller_, std::move(prayer)));
}

void PrayersPage::togglePrayerFavorite(const Prayer& prayer) {
  try {
    // On success the star changes only through the notice this write sends. On failure the card
    // has not been touched and still shows the stored state, so telling the user is enough.
    savePrayer(controller_, withFavorite(prayer, !prayer.favorite));
  } catch (const std::exception& e) {
    qWarning().noquote() << "favourite of prayer" << prayer.uid << "not saved:" << e.what();
    SnackbarRequest request;
    request.text = localize("기도문을 저장하지 못했습니다. 다시 시도해 주세요.");
    appMessenger().show(request);
  }
}

}  // namespace tarvene
