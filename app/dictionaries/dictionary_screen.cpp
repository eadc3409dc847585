/*
 * Looks up words in one installed dictionary at a time, with a list of hits beside the chosen
 * entry or, on a narrow page, in its place. Modules are opened and closed through choice_, which
 * calls openModule and closeModule. Opening a module or typing runs runDictionarySearch, which
 * sets results_, foundInBodies_ and selected_; refreshList, refreshEntry and applyLayout then
 * bring the widgets in line with them. A list row has the same index as its result, so the list is
 * refilled before the entry. module_ may be null at any time, and the page then shows its empty
 * state.
 */
#include "dictionaries/dictionary_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/elided_tool_button.h"
#include "core/ui/icons.h"
#include "core/ui/menu_indicator.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_choice.h"
#include "modules/module_manager.h"
#include "modules/ui/page_functions.h"
#include "reader/data/book_list.h"
#include "reader/ui/reader_host.h"

namespace tarvene {

namespace {

// Key of the dictionary opened last: openModule writes it, and the constructor reads it when the
// caller names no dictionary.
const QString kDictionarySetting = QStringLiteral("dictionary");
// The explanation travels beside the headword in a role of its own, because the display role holds
// the headword alone.
enum DictionaryRowRole { kDictionaryPreviewRole = Qt::UserRole + 1 };

// A headword over one line of its explanation.
class DictionaryRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Room for two lines plus 18 pixels: a font 20 high gives 58. The second line is drawn smaller,
  // so the rest serves as padding. The list uses uniform sizes, so the height must not depend on
  // the entry.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    const QFontMetrics fm(option.font);
    return QSize(200, fm.height() * 2 + 18);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const AppTheme& t = currentTheme();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The inset leaves 2 pixels between the backgrounds of neighbouring rows.
    const QRect r = option.rect.adjusted(6, 1, -6, -1);
    const bool selected = option.state & QStyle::State_Selected;
    // Selection wins over hover. The hover state needs the mouse tracking that the constructor
    // turns on for the list.
    if (selected || (option.state & QStyle::State_MouseOver)) {
      p->setPen(Qt::NoPen);
      p->setBrush(selected ? t.scheme.secondaryContainer : fillColor(t));
      p->drawRoundedRect(r, 8, 8);
    }
    QFont font = option.font;
    font.setWeight(QFont::DemiBold);
    QFont small = option.font;
    // pixelSize is -1 for a font set in points, so the two cases are scaled apart. In pixels, 16
    // gives 13 (13.92 cut off), and 10 would give 8 but is held at 9.
    if (small.pixelSize() > 0)
      small.setPixelSize(std::max(9, static_cast<int>(small.pixelSize() * 0.87)));
    else
      small.setPointSizeF(small.pointSizeF() * 0.87);
    const QFontMetrics fm(font), smallFm(small);
    const QRect text = r.adjusted(12, 0, -12, 0);
    // Centres both lines and the 2 pixels between them: in a height of 56, with lines of 20 and
    // 17, (56 - 20 - 17 - 2) / 2 leaves 8 above.
    const int top = r.top() + (r.height() - fm.height() - smallFm.height() - 2) / 2;
    p->setFont(font);
    p->setPen(selected ? t.scheme.onSecondaryContainer : t.ink());
    // Both texts are cut with an ellipsis at the row's width, since a row never grows with its
    // text.
    p->drawText(QRect(text.left(), top, text.width(), fm.height()), Qt::AlignLeft,
                fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    p->setFont(small);
    p->setPen(t.secondaryInk());
    p->drawText(QRect(text.left(), top + fm.height() + 2, text.width(), smallFm.height()), Qt::AlignLeft,
                smallFm.elidedText(index.data(kDictionaryPreviewRole).toString(), Qt::ElideRight, text.width()));
    p->restore();
  }
};

// For the texts that stand in an empty pane.
QLabel* centredLabel(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  setTextRole(label, TextRole::bodyMedium);
  label->setProperty("inkRole", QStringLiteral("secondary"));
  return label;
}

// Puts the headword at one and a half times the body size, 24 for a body of 16, over the
// explanation. The explanation goes through entryLineHtml line by line, so each line gets its own
// direction.
QString entryHtml(const DictionaryEntry& entry, double bodySize, bool dark) {
  Q_UNUSED(dark);
  QString html = QStringLiteral("<div style=\"font-size:%1px; font-weight:600;\">%2</div>")
                     .arg(QString::number(qRound(bodySize * 1.5)), entry.headword.toHtmlEscaped());
  html += QStringLiteral("<div style=\"font-size:12px;\">&nbsp;</div>");
  for (const QString& line : entry.body.split(QLatin1Char('\n'))) html += entryLineHtml(line, bodySize);
  return html;
}

}  // namespace

// Makes one paragraph from one line. The line reads from left to right as soon as it has one
// left-to-right letter, from right to left if it has only right-to-left letters, and has no
// direction set if it holds neither, such as a line of digits.
QString entryLineHtml(const QString& line, double bodySize) {
  // Finds Hebrew words together with the spaces between them, so a phrase stays one run and keeps
  // its word order. Spaces at either end stay outside the run. The expression is static, so it is
  // compiled once and not for every line.
  static const QRegularExpression rightToLeftRun(QStringLiteral(
      "[\\x{0590}-\\x{05FF}\\x{FB1D}-\\x{FB4F}]+(?:[ \\x{05BE}]+[\\x{0590}-\\x{05FF}\\x{FB1D}-\\x{FB4F}]+)*"));
  bool leftToRight = false, rightToLeft = false;
  for (const QChar c : line) {
    const QChar::Direction d = c.direction();
    leftToRight = leftToRight || d == QChar::DirL;
    rightToLeft = rightToLeft || d == QChar::DirR || d == QChar::DirAL;
  }
  QString text = line;
  // Only mixed lines need marks; in a line of one direction there is nothing to keep apart.
  if (leftToRight && rightToLeft) {
    text.clear();
    qsizetype at = 0;
    // Copies the text between the runs unchanged and wraps each run. In "ab XY cd", with XY
    // standing for two Hebrew letters, the run covers positions 3 to 5: "ab " is copied, XY is
    // wrapped, and at becomes 5.
    for (auto it = rightToLeftRun.globalMatch(line); it.hasNext();) {
      const auto m = it.next();
      text += QStringView(line).mid(at, m.capturedStart() - at);
      // U+2067 and U+2069 open and close a right-to-left isolate. Without them, punctuation and
      // digits beside the Hebrew could be drawn on the wrong side, and two runs parted by a comma
      // would swap places.
      text += QChar(0x2067) + m.captured() + QChar(0x2069);
      at = m.capturedEnd();
    }
    // The rest after the last run, or the whole line when no run was found.
    text += QStringView(line).mid(at);
  }
  const QString dir = leftToRight ? QStringLiteral(" dir=\"ltr\"") : rightToLeft ? QStringLiteral(" dir=\"rtl\"") : QString();
  // The texts go in with a single arg call, so a "%2" inside an entry is not replaced. Escaping
  // leaves the isolate marks alone. An empty line gets a non-breaking space, as an empty paragraph
  // might take up no height.
  return QStringLiteral("<p%1 style=\"margin-top:0; margin-bottom:8px; line-height:170%; font-size:%2px;\">%3</p>")
      .arg(dir, QString::number(bodySize, 'g', 4), line.isEmpty() ? QStringLiteral("&nbsp;") : text.toHtmlEscaped());
}

// Builds all widgets first and starts the choice of a module last, because opening a module
// already writes to the error label, the menu, the list and the entry. The labels get their texts
// from retranslate at the end.
DictionaryScreen::DictionaryScreen(std::shared_ptr<AppController> app, std::optional<QString> initialQuery,
                                   std::optional<QString> dictionaryId, QWidget* parent)
    : QWidget(parent), app_(std::move(app)), initialQuery_(std::move(initialQuery)) {
  setObjectName(QStringLiteral("dictionary-screen"));
  setAutoFillBackground(true);
  setProperty(kRetranslatesItself, true);
  const AppTheme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The back button calls goBack rather than closing the page, so that it can first return from an
  // entry to the list.
  PageHeader header = makePageHeader(this, QString(), QStringLiteral("dictionary-title"), [this] { goBack(); });
  back_ = header.back;
  title_ = header.title;
  QHBoxLayout* bar = header.row;
  menuButton_ = new ElidedToolButton(this);
  menuButton_->setObjectName(QStringLiteral("dictionary-menu"));
  menuButton_->setPopupMode(QToolButton::InstantPopup);
  menuButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  menuButton_->setLayoutDirection(Qt::RightToLeft);  // the chevron after the title
  menuButton_->setIcon(themedIcon(IconKind::chevronDown, theme.ink(), 18));
  menuButton_->setAutoRaise(true);
  // The chevron is the button's own icon: no second arrow from the style.
  menuButton_->setStyleSheet(noMenuIndicatorStyle());
  // One menu for the life of the page; refreshMenu empties and refills it.
  menuButton_->setMenu(new QMenu(menuButton_));
  bar->addWidget(menuButton_);
  column->addWidget(header.bar);

  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("dictionary-error"));
  error_->setWordWrap(true);
  error_->setContentsMargins(16, 0, 16, 4);
  error_->setStyleSheet(QStringLiteral("color:%1;").arg(theme.scheme.error.name()));
  error_->hide();
  column->addWidget(error_);

  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);

  empty_ = new QWidget(stack_);
  empty_->setObjectName(QStringLiteral("dictionary-empty"));
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->addStretch(1);
  auto* icon = new QLabel(empty_);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(themedIcon(IconKind::book, theme.secondaryInk(), 44).pixmap(44, 44));
  emptyColumn->addWidget(icon);
  emptyText_ = centredLabel(QStringLiteral("dictionary-empty-text"), empty_);
  emptyColumn->addWidget(emptyText_);
  auto* get = new QPushButton(empty_);
  get->setObjectName(QStringLiteral("dictionary-get"));
  setButtonStyle(get, "filled");
  connect(get, &QPushButton::clicked, this, guarded([this] { openModuleManagerPage(this, app_); }));
  getButton_ = get;
  auto* getRow = new QHBoxLayout;
  getRow->addStretch(1);
  getRow->addWidget(get);
  getRow->addStretch(1);
  emptyColumn->addLayout(getRow);
  emptyColumn->addStretch(2);
  stack_->addWidget(empty_);

  content_ = new QWidget(stack_);
  auto* contentColumn = new QVBoxLayout(content_);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  contentColumn->setSpacing(0);
  field_ = new QLineEdit(content_);
  field_->setObjectName(QStringLiteral("dictionary-search-field"));
  field_->addAction(themedIcon(IconKind::search, theme.secondaryInk(), 18), QLineEdit::LeadingPosition);
  field_->setMinimumHeight(40);
  field_->setClearButtonEnabled(true);
  // The text is set before textChanged is connected, so it starts no search by itself; openModule
  // searches for it once a module is there.
  if (initialQuery_) field_->setText(*initialQuery_);
  auto* fieldRow = new QHBoxLayout;
  fieldRow->setContentsMargins(12, 4, 12, 8);
  fieldRow->addWidget(field_);
  contentColumn->addLayout(fieldRow);
  auto* panes = new QHBoxLayout;
  panes->setContentsMargins(0, 0, 0, 0);
  panes->setSpacing(0);
  listPane_ = new QWidget(content_);
  listPane_->setObjectName(QStringLiteral("dictionary-list-pane"));
  auto* listColumn = new QVBoxLayout(listPane_);
  listColumn->setContentsMargins(8, 0, 8, 0);
  listColumn->setSpacing(4);
  bodyNote_ = new QLabel(listPane_);
  bodyNote_->setObjectName(QStringLiteral("dictionary-body-note"));
  bodyNote_->setWordWrap(true);
  bodyNote_->setContentsMargins(8, 0, 8, 0);
  setTextRole(bodyNote_, TextRole::bodySmall);
  bodyNote_->setProperty("inkRole", QStringLiteral("secondary"));
  listColumn->addWidget(bodyNote_);
  listStatus_ = centredLabel(QStringLiteral("dictionary-list-status"), listPane_);
  // The status and the list share this place, and refreshList shows one of them.
  listColumn->addWidget(listStatus_, 1);
  list_ = new QListWidget(listPane_);
  list_->setObjectName(QStringLiteral("dictionary-results"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setItemDelegate(new DictionaryRowDelegate(list_));
  list_->setMouseTracking(true);
  // The delegate gives all rows the same height, so the list need not measure each of them.
  list_->setUniformItemSizes(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet(QStringLiteral("QListWidget{background:transparent;}"));
  connect(list_, &QListWidget::itemClicked, this,
          guarded([this](QListWidgetItem* item) { selectRow(list_->row(item)); }));
  connect(list_, &QListWidget::itemActivated, this,
          guarded([this](QListWidgetItem* item) { selectRow(list_->row(item)); }));
  listColumn->addWidget(list_, 1);
  panes->addWidget(listPane_);
  auto* divider = new QFrame(content_);
  divider->setFixedWidth(1);
  divider->setStyleSheet(QStringLiteral("background:%1;").arg(theme.scheme.outlineVariant.name()));
  divider_ = divider;
  panes->addWidget(divider_);
  entryPane_ = new QWidget(content_);
  entryPane_->setObjectName(QStringLiteral("dictionary-entry-pane"));
  auto* entryColumn = new QVBoxLayout(entryPane_);
  entryColumn->setContentsMargins(0, 0, 0, 0);
  choose_ = centredLabel(QStringLiteral("dictionary-choose"), entryPane_);
  entryColumn->addWidget(choose_, 1);
  entryScroll_ = new QScrollArea(entryPane_);
  entryScroll_->setObjectName(QStringLiteral("dictionary-entry-scroll"));
  entryScroll_->setFrameShape(QFrame::NoFrame);
  entryScroll_->setWidgetResizable(true);
  entryScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  entryText_ = new QLabel;
  entryText_->setObjectName(QStringLiteral("dictionary-entry"));
  entryText_->setTextFormat(Qt::RichText);
  entryText_->setWordWrap(true);
  entryText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  entryText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // The scroll area takes ownership of the label, which was made without a parent.
  entryScroll_->setWidget(entryText_);
  entryColumn->addWidget(entryScroll_, 1);
  panes->addWidget(entryPane_, 1);
  contentColumn->addLayout(panes, 1);
  stack_->addWidget(content_);

  connect(field_, &QLineEdit::textChanged, this, guarded([this] { runDictionarySearch(); }));
  onLanguageChange(this, [this] { retranslate(); });

  // The choice decides when a module is opened or released; the two callbacks do the work on this
  // page. openModule reports by its return value whether it succeeded.
  choice_ = std::make_unique<ModuleChoice>(
      *app_, QStringLiteral("dictionary"), [this](const QString& id) { return openModule(id); },
      [this] { closeModule(); });
  // The menu follows installs and removals; the choice reopens a released module.
  connect(app_.get(), &AppController::changed, this, guarded([this] {
            refreshMenu();
            // With a module open, openModule has already set the layout; without one, this keeps
            // the empty page showing.
            if (!module_) applyLayout();
          }));
  // A dictionary named by the caller comes before the saved one. If neither exists, start gets an
  // empty choice.
  std::optional<QString> preferred = dictionaryId;
  if (!preferred) preferred = app_->settings().getString(kDictionarySetting);
  choice_->start(preferred);
  // Comes after start, so that the menu title and the list are written for the module now open. An
  // error shown by start stays, since retranslate does not touch it.
  retranslate();
  applyLayout();
}

DictionaryScreen::~DictionaryScreen() {
  // Must come first: releasing the choice calls closeModule, which then stops before it works on
  // the widgets.
  disposing_ = true;
  choice_.reset();  // closes the module and removes both listeners
  module_.reset();
}

// Returns whether the dictionary was opened. The general message is set only if no error is
// showing, so the more exact one from openModule is not overwritten.
bool DictionaryScreen::switchDictionary(const QString& id) {
  if (!choice_) return false;
  const bool opened = choice_->choose(id);
  if (!opened && error_->isHidden()) {
    error_->setText(localize("사전을 열지 못했습니다: {0}", {id}));
    error_->show();
  }
  return opened;
}

// Opens the new module completely before it lets go of the old one. Any failure up to that point
// leaves module_, the results and the saved setting as they were, and returns false with the
// reason in the error label.
bool DictionaryScreen::openModule(const QString& id) {
  std::unique_ptr<DictionaryModule> opened;
  try {
    const InstalledModule* record = app_->moduleManager ? app_->moduleManager->installedRecord(id) : nullptr;
    // A missing record and a file name that isSafeModuleFile rejects end in the same error, before
    // a path is made from the name.
    if (!record || !ModuleManager::isSafeModuleFile(record->file))
      throw LocalizedError("사전을 열지 못했습니다: {0}", {id});
    opened = std::make_unique<DictionaryModule>(app_->moduleManager->moduleFilePath(*record));
  } catch (const std::exception& failure) {
    // The dictionary shown so far stays; the page says what failed.
    debugLog(QStringLiteral("사전을 열지 못함 (") + id + QStringLiteral("): ") + QString::fromUtf8(failure.what()));
    error_->setText(localize("사전을 열지 못했습니다: {0}", {tarvene::errorText(std::current_exception())}));
    error_->show();
    return false;
  }
  // From here on nothing is expected to fail, so the old module can be closed.
  if (module_) module_->close();
  module_ = std::move(opened);
  error_->hide();
  // Saved only after success, so a dictionary that fails to open does not become the next start's
  // choice.
  app_->settings().setString(kDictionarySetting, id);
  // Needs the new module_, whose id decides which entry is ticked and what title the button has.
  refreshMenu();
  applyLayout();
  // The results still shown come from the old module; the same text is looked up again in the new
  // one.
  runDictionarySearch();
  return true;
}

// Drops the results and the selection with the module they came from. The text in the field stays,
// so openModule can search for it again. Called without an open module, it only clears the state.
void DictionaryScreen::closeModule() {
  if (module_) module_->close();
  module_.reset();
  results_.clear();
  foundInBodies_ = false;
  selected_.reset();
  // While the page is being destroyed only the data is released.
  if (disposing_) return;
  refreshMenu();
  applyLayout();
}

QString DictionaryScreen::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

// Looks in the headwords first and reads the explanations only when no headword fits. Without a
// module it does nothing and leaves the state alone.
void DictionaryScreen::runDictionarySearch() {
  if (!module_) return;
  const QString text = field_->text();
  std::vector<DictionaryEntry> found;
  bool inBodies = false;
  try {
    found = searchDictionaryHeadwords(*module_, text);
    // Blank text never leads to a search of the explanations.
    if (found.empty() && !text.trimmed().isEmpty()) {
      found = searchDictionaryBodies(*module_, text);
      inBodies = true;
    }
  } catch (const std::exception&) {
    // A failed read counts as an empty result: the message is shown, and the list and entry are
    // refreshed below like after any other search.
    error_->setText(localize("사전을 읽지 못했습니다: {0}", {tarvene::errorText(std::current_exception())}));
    error_->show();
    found.clear();
  }
  results_ = std::move(found);
  foundInBodies_ = inBodies;
  // A single hit is opened at once; with none or several, the earlier selection is dropped. On a
  // narrow page the entry then takes the place of the list, but the field lies above both, so
  // typing can go on.
  if (results_.size() == 1)
    selected_ = results_.front();
  else
    selected_.reset();
  // The order matters: refreshEntry walks the list's rows and uses their numbers as indexes into
  // results_, so the rows must already match the new results.
  refreshList();
  refreshEntry();
  applyLayout();
}

// A row outside the results is ignored, including the -1 that QListWidget gives for an item it
// does not hold.
void DictionaryScreen::selectRow(int row) {
  if (row < 0 || row >= int(results_.size())) return;
  selected_ = results_[size_t(row)];
  refreshEntry();
  applyLayout();
}

// On a narrow page with an open entry, the first step back shows the list again and the second
// closes the page. On a wide page both are visible, so the page closes at once.
void DictionaryScreen::goBack() {
  if (selected_ && !wide_) {
    selected_.reset();
    list_->clearSelection();
    applyLayout();
    return;
  }
  closePage(this);
}

QString DictionaryScreen::moduleTitle() const {
  if (!module_) return {};
  // Without a title in the content language, the module's id is shown.
  const auto it = module_->titles().find(contentLanguageCode(*app_));
  return it == module_->titles().end() ? module_->id() : it->second;
}

// Builds the menu anew from the registry, and also sets the button's title from the open module.
// It runs after every change of the module, the registry or the language.
void DictionaryScreen::refreshMenu() {
  QMenu* menu = menuButton_->menu();
  menu->clear();
  const QString language = contentLanguageCode(*app_);
  const ModuleManager* manager = app_->moduleManager.get();
  const auto installed = manager ? manager->installedModulesOfKind(QStringLiteral("dictionary"))
                                 : std::vector<InstalledModule>{};
  for (const InstalledModule& record : installed) {
    QString label = record.id;
    if (manager->catalogue())
      if (const CatalogueEntry* entry = catalogueEntryById(*manager->catalogue(), record.id))
        label = localizedCatalogueTitle(*entry, language);
    // Qt takes a single "&" in a menu text as the mark of a shortcut letter, so a title with one
    // must be changed first.
    QAction* action = menu->addAction(literalAmpersands(label));
    action->setObjectName(QStringLiteral("dictionary-menu-") + record.id);
    action->setCheckable(true);
    action->setChecked(module_ && module_->id() == record.id);
    // The handler keeps its own copy of the id, as the records live only until this method
    // returns.
    const QString id = record.id;
    connect(action, &QAction::triggered, this, guarded([this, id] { switchDictionary(id); }));
  }
  menuButton_->setFullText(literalAmpersands(moduleTitle()));
  // With no module open there is no title to show, so the button goes.
  menuButton_->setVisible(bool(module_));
}

// Sets the texts that depend on the language, from the constructor and after each language change.
// The menu is included because the titles of the dictionaries have translations too, and the list
// because of its status text.
void DictionaryScreen::retranslate() {
  title_->setText(localize("사전"));
  menuButton_->setToolTip(localize("사전 바꾸기"));
  emptyText_->setText(localize("받은 사전이 없습니다."));
  static_cast<QPushButton*>(getButton_)->setText(localize("사전 받기"));
  field_->setPlaceholderText(localize("낱말 (예: 가나안, grace)"));
  bodyNote_->setText(localize("표제어에는 없어 뜻풀이에서 찾았습니다."));
  choose_->setText(localize("낱말을 고르세요."));
  refreshMenu();
  refreshList();
}

void DictionaryScreen::refreshList() {
  const bool blank = field_->text().trimmed().isEmpty();
  listStatus_->setText(blank ? localize("찾을 낱말을 넣으세요.") : localize("찾은 낱말이 없습니다."));
  // A blank field hides the rows even if the search returned some, and the status then asks for a
  // word.
  const bool rows = !blank && !results_.empty();
  listStatus_->setVisible(!rows);
  // The note belongs to hits found in explanations; a search there without a hit shows only the
  // status.
  bodyNote_->setVisible(rows && foundInBodies_);
  list_->setVisible(rows);
  // Clearing the rows and setting the current one would send out signals of change, which this
  // keeps back.
  const QSignalBlocker block(list_);
  list_->clear();
  int current = -1;
  for (size_t i = 0; i < results_.size(); ++i) {
    const DictionaryEntry& entry = results_[i];
    auto* item = new QListWidgetItem(entry.headword, list_);
    QString preview = entry.body;
    // The row shows one line, so line breaks become spaces; 400 characters are kept, and the
    // delegate cuts them to the width.
    preview.replace(QLatin1Char('\n'), QLatin1Char(' '));
    item->setData(kDictionaryPreviewRole, preview.left(400));
    item->setToolTip(entry.headword);
    // The selection is found again by the entry's id, so the right row is marked after the list is
    // refilled.
    if (selected_ && selected_->id == entry.id) current = int(i);
  }
  if (current >= 0) list_->setCurrentRow(current);
}

// Shows selected_, or the request to choose a word when there is none. Expects one list row for
// each result.
void DictionaryScreen::refreshEntry() {
  choose_->setVisible(!selected_);
  entryScroll_->setVisible(bool(selected_));
  if (!selected_) {
    entryText_->clear();
    return;
  }
  // The base size is 16, so a font scale of 1.25 gives 20 and a headword of 30.
  const double size = 16 * app_->settings().real(QStringLiteral("fontScale"), 1.0);
  entryText_->setProperty("bodySize", size);
  entryText_->setText(entryHtml(*selected_, size, currentTheme().isDark()));
  // A new entry starts at its top, not where the last one was scrolled to.
  entryScroll_->ensureVisible(0, 0);
  // Marks the entry's row also when the selection was made by the program and not by a click.
  for (int i = 0; i < list_->count(); ++i)
    if (results_[size_t(i)].id == selected_->id) {
      const QSignalBlocker block(list_);
      list_->setCurrentRow(i);
    }
}

// Sets everything that depends on the width, the module or the selection, and can be called at any
// time. It has to run after each change of module_ or selected_, because on a narrow page the
// selection decides which pane is visible.
void DictionaryScreen::applyLayout() {
  stack_->setCurrentWidget(module_ ? content_ : empty_);
  // The page area's width counts if it is known; otherwise the widget's own does.
  const int width = pageAreaWidth(this) > 0 ? pageAreaWidth(this) : this->width();
  wide_ = width >= kWideWidth;
  if (wide_) {
    listPane_->setFixedWidth(kListWidth);
    listPane_->show();
    divider_->show();
    entryPane_->show();
  } else {
    // setFixedWidth sets both the minimum and the maximum, so both must be undone for the list to
    // fill a narrow page.
    listPane_->setMinimumWidth(0);
    listPane_->setMaximumWidth(QWIDGETSIZE_MAX);
    // Exactly one pane shows on a narrow page: the list without a selection, the entry with one.
    listPane_->setVisible(!selected_);
    divider_->hide();
    entryPane_->setVisible(bool(selected_));
  }
  // The padding is worked out from the entry pane's width, so it is set again on each resize.
  const QMargins padding = centeredSheetPadding(this, QMargins(16, 8, 16, 24), double(entryPane_->width()));
  entryText_->setContentsMargins(padding);
}

void DictionaryScreen::keyPressEvent(QKeyEvent* event) {
  // Escape is taken only when it can lead from an entry back to the list. Otherwise it goes to the
  // base class, which leaves it to the parent.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && selected_ && !wide_) {
    goBack();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void DictionaryScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayout();
}

void DictionaryScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The width known before the first show may not be the final one, so the layout is checked
  // again.
  applyLayout();
  // A widget not yet shown cannot take the focus: the field takes it on the
  // first show, so typing goes into it at once.
  if (!initialQuery_ && !focusTaken_) {
    // Only the first show moves the focus, so coming back to the page leaves it where it was. A
    // page opened with a word to look up does not take it.
    focusTaken_ = true;
    field_->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace tarvene
