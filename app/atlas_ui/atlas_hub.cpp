/*
 * Builds the atlas page: a bar that lives as long as the page, and below it a body that rebuild()
 * throws away and makes again from the open facts module. The chosen tab and the typed search are
 * held in tab_ and text_, outside the body, so they outlast each rebuild. Tab clicks go through
 * setCurrentTab() and typing through the field's textChanged; both end in refreshCurrent(), which
 * searches just the list on show. Without a module the body is a single card and the widget
 * pointers stay null, which the other methods test before use.
 */
#include "atlas_ui/atlas_hub.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "atlas/facts_module.h"
#include "atlas_ui/atlas_lists.h"
#include "atlas_ui/atlas_map_canvas.h"
#include "atlas_ui/atlas_pages.h"
#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/theme.h"
#include "modules/ui/page_functions.h"
#include "reader/reader_state.h"
#include "study/ui/study_page_bar.h"

namespace tarvene {

namespace {

// Gives the Korean source text, which setCurrentTab() passes through localize(). The default also
// answers for the map tab, where the field is hidden.
const char* hubHint(int tab) {
  switch (tab) {
    case AtlasHub::peopleTab: return "이름으로 찾기 (아브라함, 바울…)";
    case AtlasHub::placesTab: return "지명으로 찾기 (예루살렘, 갈릴리…)";
    default: return "사건 찾기 (출애굽, 오순절…)";
  }
}

// The tab and field rows keep a centred column on a wide page.
const QMargins kPickerPadding(16, 2, 16, 10);
const QMargins kFieldPadding(16, 10, 16, 6);

}  // namespace

// Makes the bar and the listeners; the tabs, field, lists and map come from rebuild(). An
// out-of-range firstTab is clamped, so 9 opens tab 3.
AtlasHub::AtlasHub(AppController& controller, int firstTab, QWidget* parent)
    : QWidget(parent), controller_(controller), tab_(std::clamp(firstTab, 0, 3)), rebuild_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("atlas-hub"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const StudyPageBar bar = makeStudyPageBar(this, localize("인물·지명·연표"), "atlas-hub-title");
  chapterMap_ = new QPushButton(bar.bar);
  chapterMap_->setObjectName(QStringLiteral("atlas-hub-chapter-map"));
  setButtonStyle(chapterMap_, "text");
  chapterMap_->setIcon(symbolIcon(Symbol{"map"}, currentTheme().scheme.primary));
  chapterMap_->setCursor(Qt::PointingHandCursor);
  connect(chapterMap_, &QPushButton::clicked, this,
          guarded([this] { pushPage(this, new ChapterMapView(controller_)); }));
  bar.row->addWidget(chapterMap_);
  column->addWidget(bar.bar);
  // A module installed, updated or removed while the hub is open.
  moduleListener_ = controller.addModuleListener([this](const QString&) { rebuild_.schedule(); });
  // The chapter the button names follows the reader.
  connect(&controller, &AppController::changed, this, guarded([this] {
            if (chapterMap_->isVisible()) chapterMap_->setText(chapterMapTitle(controller_, true));
          }));
  // A new interface language names the people, places and events anew; the
  // tab and the search typed stay.
  setProperty(kRetranslatesItself, true);
  // The title belongs to the bar, which rebuild() does not remake, so it is set here by hand; the
  // chapter button's text is renewed inside rebuild().
  onLanguageChange(this, [this, title = bar.title] {
    title->setText(localize("인물·지명·연표"));
    rebuild();
  });
}

// The listener's lambda holds this page's pointer, so it must be gone from the controller before
// the page is.
AtlasHub::~AtlasHub() { controller_.removeModuleListener(moduleListener_); }

// Null for the map tab, for a number out of range and while no module is open. The pointer holds
// only until the next rebuild, which makes new lists.
AtlasListView* AtlasHub::list(int tab) const { return tab >= 0 && tab < 3 ? lists_[static_cast<size_t>(tab)] : nullptr; }

QString AtlasHub::searchText() const { return text_; }

void AtlasHub::rebuild() {
  // This run does the work of a rebuild still waiting, so that one is dropped.
  rebuild_.cancel();
  if (body_) {
    layout()->removeWidget(body_);
    // Deletion waits for the event loop, so a rebuild reached from a handler of one of these
    // widgets does not destroy it in mid-call.
    body_->deleteLater();
  }
  // Every pointer into the old body is cleared before the early return below, since resizeEvent(),
  // setCurrentTab() and setSearchText() take a non-null pointer as a live widget.
  body_ = nullptr;
  picker_ = nullptr;
  pickerBar_ = nullptr;
  fieldBar_ = nullptr;
  field_ = nullptr;
  clear_ = nullptr;
  stack_ = nullptr;
  map_ = nullptr;
  lists_ = {};
  fresh_ = {};
  const auto open = openFactsModule(controller_);
  const auto& reader = controller_.state<ReaderState>();
  chapterMap_->setVisible(open.value && reader.coreModule && reader.currentVersion);
  chapterMap_->setText(chapterMapTitle(controller_, true));
  if (!open.value) {
    body_ = makeFactsMissingCard(this, controller_);
    static_cast<QVBoxLayout*>(layout())->addWidget(body_, 1);
    applyTabLook();
    return;
  }
  FactsModule& module = *open.value;
  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  pickerBar_ = new QWidget(body_);
  pickerBar_->setFixedHeight(50);
  auto* pickerRow = new QHBoxLayout(pickerBar_);
  pickerRow->setContentsMargins(centeredSheetPadding(this, kPickerPadding));
  picker_ = makeSegmentedPicker<int>({{peopleTab, localize("인물")}, {placesTab, localize("지명")},
                                      {timelineTab, localize("연표")}, {mapTab, localize("지도")}},
                                     tab_, [this](const int& t) { setCurrentTab(t); }, pickerBar_);
  picker_->setObjectName(QStringLiteral("atlas-hub-tabs"));
  pickerRow->addWidget(picker_);
  column->addWidget(pickerBar_);

  fieldBar_ = new QWidget(body_);
  auto* fieldRow = new QHBoxLayout(fieldBar_);
  fieldRow->setContentsMargins(centeredSheetPadding(this, kFieldPadding));
  field_ = new QLineEdit(fieldBar_);
  field_->setObjectName(QStringLiteral("atlas-hub-search"));
  field_->addAction(themedIcon(IconKind::search, currentTheme().secondaryInk(), 20), QLineEdit::LeadingPosition);
  field_->setStyleSheet(QStringLiteral("QLineEdit{background:%1;border:none;border-radius:10px;padding:9px 8px;}")
                            .arg(cssRgba(fillColor(currentTheme()))));
  // Set before textChanged is connected, so restoring the text starts no search; setCurrentTab()
  // at the end runs the first one.
  field_->setText(text_);
  clear_ = new QToolButton(field_);
  clear_->setObjectName(QStringLiteral("atlas-hub-clear"));
  clear_->setIcon(themedIcon(IconKind::close, currentTheme().secondaryInk(), 18));
  clear_->setIconSize(QSize(18, 18));
  clear_->setToolTip(localize("지우기"));
  clear_->setAccessibleName(localize("지우기"));
  clear_->setAutoRaise(true);
  clear_->setCursor(Qt::PointingHandCursor);
  fieldRow->addWidget(field_);
  fieldRow->addWidget(clear_);
  clear_->setVisible(!text_.isEmpty());
  connect(clear_, &QToolButton::clicked, this, guarded([this] { setSearchText({}); }));
  connect(field_, &QLineEdit::textChanged, this, guarded([this](const QString& t) {
            // Text that is already held needs no new search.
            if (t == text_) return;
            text_ = t;
            fresh_ = {};
            clear_->setVisible(!text_.isEmpty());
            refreshCurrent();
          }));
  column->addWidget(fieldBar_);

  stack_ = new QStackedWidget(body_);
  AppController* c = &controller_;
  lists_[peopleTab] = new AtlasListView(AtlasListView::Kind::people,
                                     [this, c](int id) { openPersonPage(this, *c, id); }, stack_);
  lists_[placesTab] = new AtlasListView(AtlasListView::Kind::places,
                                     [this, c](int id) { openPlacePage(this, *c, id); }, stack_);
  lists_[timelineTab] = new AtlasListView(AtlasListView::Kind::timeline,
                                       [this, c](int id) { openEventPage(this, *c, id); }, stack_);
  // The lists go in by tab number and the map last, because setCurrentTab() uses the tab number as
  // the stack index.
  for (AtlasListView* l : lists_) stack_->addWidget(l);
  const AtlasMapData data = atlasMapData(controller_, module);
  // The map gets its places here, once per rebuild; the search text does not filter it.
  map_ = new AtlasMapCanvas(data.outlines, *data.places, {}, std::nullopt,
                            [this, c](const Place& p) { openPlacePage(this, *c, p.id); }, stack_);
  stack_->addWidget(map_);
  column->addWidget(stack_, 1);
  static_cast<QVBoxLayout*>(layout())->addWidget(body_, 1);
  // Comes last because it needs the picker, field and stack in place: it shows the kept tab and,
  // with fresh_ cleared, searches its list anew.
  setCurrentTab(tab_);
}

void AtlasHub::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The padding that centres the rows at one width would squeeze them to
  // nothing at a narrower one.
  if (pickerBar_) pickerBar_->layout()->setContentsMargins(centeredSheetPadding(this, kPickerPadding));
  if (fieldBar_) fieldBar_->layout()->setContentsMargins(centeredSheetPadding(this, kFieldPadding));
}

void AtlasHub::setCurrentTab(int tab) {
  tab_ = std::clamp(tab, 0, 3);
  // Setting the picker only when it differs keeps a click on it, which calls this method, from
  // setting it again.
  if (picker_ && picker_->selected().toInt() != tab_) picker_->setSelected(tab_);
  if (stack_) stack_->setCurrentIndex(tab_);
  if (fieldBar_ && stack_) {
    fieldBar_->setVisible(tab_ != mapTab);
    field_->setPlaceholderText(localize(hubHint(tab_)));
  }
  refreshCurrent();
  applyTabLook();
}

void AtlasHub::setSearchText(const QString& text) {
  if (field_) {
    field_->setText(text);  // its change runs the search
  } else {
    // With no field the text is just kept, and the next rebuild() that finds a module puts it in
    // the new field.
    text_ = text;
  }
}

void AtlasHub::refreshCurrent() {
  // The map test must come first, as lists_ has no entry for that tab.
  if (tab_ == mapTab || !lists_[static_cast<size_t>(tab_)]) return;
  const auto t = static_cast<size_t>(tab_);
  // Each list remembers the text it was last searched with. After typing "바울" under people, a
  // switch to places searches there once, and going back to people returns here without a query.
  if (fresh_[t] && searched_[t] == text_) return;
  const auto open = openFactsModule(controller_);
  if (!open.value) {
    // Scheduled, not called, because this method also runs inside rebuild() and inside the field's
    // own signal, where replacing the body at once would pull widgets from under the caller.
    rebuild_.schedule();
    return;
  }
  lists_[t]->search(*open.value, text_);
  searched_[t] = text_;
  fresh_[t] = true;
}

void AtlasHub::applyTabLook() {
  // The lists sit on the card surface; the map keeps the page's own background.
  QPalette palette = this->palette();
  // Without a stack the card colour is used even when tab_ is the map, since the missing-module
  // card is then on show.
  palette.setColor(QPalette::Window, stack_ && tab_ == mapTab ? currentTheme().scheme.surface
                                                           : cardSurfaceColor(currentTheme()));
  setPalette(palette);
}

}  // namespace tarvene
