/*
 * Shows the sermon archive with its search, filters and order, and runs the flows that add
 * sermons. The controls write into query_ and call rebuild(), which reads a SermonArchiveView and
 * draws it with showView(); notices go through refreshChanged(), which replaces single rows where
 * it can. Adding a sermon is a coroutine that waits for dialogs, file reading or the note editor.
 * The page may be destroyed during such a wait, so each flow checks a QPointer before it touches
 * the page again.
 */
#include "notes/sermons/sermon_archive_page.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "core/text_excerpt.h"
#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/ui/flow_layout.h"
#include "core/ui/chip.h"
#include "core/ui/icon_badge.h"
#include "core/ui/icons.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "core/ui/show_child.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "notes/note_links.h"
#include "notes/note_store.h"
#include "notes/sermons/sermon_detail_page.h"
#include "notes/sermons/sermon_import.h"
#include "notes/sermons/sermon_info_dialog.h"
#include "notes/sermons/sermon_note_picker.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

const QColor kOwnRed(0xC8102E);
const QColor kExternalOrange(0xFF9500);

// takeAt() hands over the layout item, which has to be deleted here, while its widget is deleted
// later because the click being handled may come from inside it. Widgets in a nested layout would
// not be reached; rows_ holds widgets only.
void clearLayout(QVBoxLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
}

}  // namespace

SermonArchivePage::SermonArchivePage(std::shared_ptr<AppController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* holder = new QWidget;
  auto* centre = new QHBoxLayout(holder);
  auto* content = new QWidget;
  content->setMaximumWidth(1000);
  centre->addWidget(content);
  scroll->setWidget(holder);

  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 20, 20, 24);
  column->setSpacing(12);
  auto* title = new QLabel(localize("설교"));
  QFont titleFont = title->font();
  // A font set in points reports a pixel size of -1, so the title is scaled in whichever unit is
  // in use. Both branches enlarge by 1.6: 15 pixels become 15 * 8 / 5 = 24.
  if (titleFont.pixelSize() > 0)
    titleFont.setPixelSize(titleFont.pixelSize() * 8 / 5);
  else
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
  titleFont.setBold(true);
  title->setFont(titleFont);
  column->addWidget(title);
  auto* lead = new QLabel(localize("외부 설교안과 직접 작성한 설교안을 한곳에 보관하세요."));
  lead->setWordWrap(true);
  column->addWidget(lead);

  // The three buttons wrap onto a second line on a narrow page rather than squeeze their labels.
  auto* addHost = new QWidget;
  auto* addRow = new FlowLayout(addHost, 8, 8);
  addRow->setContentsMargins(0, 0, 0, 0);
  newButton_ =
      new QPushButton(themedIcon(IconKind::editNote, currentTheme().scheme.onPrimary, 18), localize("새 설교안"));
  newButton_->setObjectName(QStringLiteral("new-sermon"));
  setButtonStyle(newButton_, "filled");
  connect(newButton_, &QPushButton::clicked, this, guarded([this] { spawn(createSermon()); }));
  importButton_ =
      new QPushButton(themedIcon(IconKind::upload, currentTheme().scheme.primary, 18), localize("설교안 가져오기"));
  importButton_->setObjectName(QStringLiteral("import-sermon"));
  setButtonStyle(importButton_, "outlined");
  connect(importButton_, &QPushButton::clicked, this, guarded([this] { spawn(importSermonDocuments()); }));
  fromNoteButton_ =
      new QPushButton(themedIcon(IconKind::note, currentTheme().scheme.primary, 18), localize("노트에서 가져오기"));
  fromNoteButton_->setObjectName(QStringLiteral("sermon-from-note"));
  setButtonStyle(fromNoteButton_, "text");
  connect(fromNoteButton_, &QPushButton::clicked, this, guarded([this] { spawn(importSermonFromNote()); }));
  addRow->addWidget(newButton_);
  addRow->addWidget(importButton_);
  addRow->addWidget(fromNoteButton_);
  column->addWidget(addHost);
  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("sermon-import-progress"));
  // An empty range makes the bar a busy indicator without a percentage, since no progress is
  // reported while files are read.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setMaximumHeight(4);
  progress_->hide();
  column->addWidget(progress_);

  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("sermon-search"));
  search_->setPlaceholderText(localize("제목·설교자·본문·출처·파일명 검색"));
  search_->addAction(themedIcon(IconKind::search, palette().color(QPalette::PlaceholderText)),
                     QLineEdit::LeadingPosition);
  search_->setClearButtonEnabled(true);
  search_->setToolTip(localize("지우기"));
  // Runs on each change of the text. showView() leaves this field alone, so typing goes on
  // undisturbed.
  connect(search_, &QLineEdit::textChanged, this, guarded([this](const QString& text) {
            query_.search = text;
            rebuild();
          }));
  column->addWidget(search_);

  auto* chipRow = new QHBoxLayout;
  // A button group is exclusive by default, which keeps exactly one filter chip checked.
  auto* group = new QButtonGroup(this);
  const std::pair<SermonFilter, QString> filters[] = {{SermonFilter::all, localize("전체")},
                                                      {SermonFilter::external, localize("외부 설교안")},
                                                      {SermonFilter::own, localize("직접 작성")},
                                                      {SermonFilter::favorite, localize("즐겨찾기")}};
  for (const auto& [filter, label] : filters) {
    auto* chip = new Chip(label);
    chip->setCheckable(true);
    chip->setChecked(filter == query_.filter);
    group->addButton(chip);
    // The filter is copied into the lambda, because the array ends with the constructor.
    connect(chip, &QAbstractButton::clicked, this, guarded([this, f = filter] {
              query_.filter = f;
              rebuild();
            }));
    chipRow->addWidget(chip);
    chips_.push_back(chip);
  }
  chipRow->addStretch();
  column->addLayout(chipRow);

  auto* toolRow = new QHBoxLayout;
  category_ = new QComboBox;
  category_->setMaximumWidth(220);
  category_->setMinimumWidth(140);
  category_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  connect(category_, &QComboBox::activated, this, guarded([this](int index) {
            // Entry 0 stands for all categories and is kept as no category; the others carry the
            // category itself as their text.
            if (index <= 0)
              query_.category.reset();
            else
              query_.category = category_->itemText(index);
            rebuild();
          }));
  toolRow->addWidget(category_);
  order_ = new QComboBox;
  order_->addItem(localize("최근 수정순"), static_cast<int>(SermonSort::recent));
  order_->addItem(localize("설교 날짜순"), static_cast<int>(SermonSort::date));
  order_->addItem(localize("제목순"), static_cast<int>(SermonSort::title));
  connect(order_, &QComboBox::activated, this, guarded([this](int index) {
            // The enum value travels as the item's data, so the entries can be reordered without
            // changing what they select.
            query_.order = static_cast<SermonSort>(order_->itemData(index).toInt());
            rebuild();
          }));
  toolRow->addWidget(order_);
  toolRow->addStretch();
  count_ = new QLabel;
  toolRow->addWidget(count_);
  column->addLayout(toolRow);

  rows_ = new QVBoxLayout;
  rows_->setSpacing(8);
  column->addLayout(rows_);
  column->addStretch();
  // Without a controller the page listens to no notices and readView() gives an empty view.
  if (controller_) {
    // A sermon stored anywhere, or the note a shown sermon takes its title from.
    connect(&notices(*controller_), &Notices::sermonChanged, this, guarded([this](const QString& uid) {
              changed_.insert(uid);
              refresh_.schedule();
            }));
    connect(&notices(*controller_), &Notices::userDataRestored, this, guarded([this] { rebuild(); }));
    // Only sermons on screen are looked at, and a sermon without a note never equals the uid. What
    // is queued is the sermon's uid, because refreshChanged() picks its rows by that.
    connect(&notices(*controller_), &Notices::noteChanged, this, guarded([this](const QString& noteUid) {
              for (const Sermon& s : shown_)
                if (s.note == noteUid) {
                  changed_.insert(s.uid);
                  refresh_.schedule();
                }
            }));
  }
  rebuild();
}

// Reads the archive through query_, and also changes query_.
SermonArchiveView SermonArchivePage::readView() {
  UserDatabase* userDb = controller_ ? controller_->userDatabase.get() : nullptr;
  SermonStore* store = sermonStoreOf(userDb);
  SermonArchiveView view;
  if (store) view = buildSermonArchive(*userDb, *store, query_);
  // Written back so that a category that has vanished from the archive is forgotten and does not
  // return as a filter later. Without a store the category is cleared as well.
  query_.category = view.category;
  return view;
}

// Redraws as little as the change allows. Starring the top row in recent order keeps the sequence,
// so one row is replaced; starring the third moves it to the top, and everything is drawn again.
void SermonArchivePage::refreshChanged() {
  std::set<QString> changed;
  changed.swap(changed_);
  SermonArchiveView view = readView();
  const bool sameRows = std::equal(view.shown.begin(), view.shown.end(), shown_.begin(), shown_.end(),
                                   [](const Sermon& a, const Sermon& b) { return a.uid == b.uid; });
  // An empty result is always redrawn, because its message depends on whether the archive itself
  // is empty, which the comparison of rows does not show.
  if (!sameRows || view.categories != categories_ || view.shown.empty()) {
    showView(std::move(view));
    return;
  }
  // Same rows in the same order: only the changed ones are made again, where they stand.
  for (size_t i = 0; i < view.shown.size(); ++i) {
    if (!changed.contains(view.shown[i].uid)) continue;
    // While sermons are shown, rows_ holds one widget for each in the same order, so the index
    // serves both. The title comes from the view, as the linked note may have changed it.
    replaceInLayout(rows_, rows_->itemAt(int(i))->widget(), makeRow(view.shown[i], view.shownTitles[i]));
  }
  // Kept for the next comparison and for the noteChanged handler, which searches these sermons for
  // their note.
  shown_ = std::move(view.shown);
}

// busy_ locks the three add buttons for the whole import, including the time the dialog is open;
// importing_ shows the bar only while files are read and stored.
void SermonArchivePage::updateChrome() {
  for (QPushButton* b : {newButton_, importButton_, fromNoteButton_}) b->setEnabled(!busy_);
  progress_->setVisible(importing_);
}

void SermonArchivePage::rebuild() {
  // The read below already includes the announced changes, so the waiting refresh is dropped.
  refresh_.cancel();
  changed_.clear();
  updateChrome();
  showView(readView());
}

// Draws a view that has already been read, and refills the category box to match. The box listens
// to activated, which code does not trigger, so refilling it does not lead back into rebuild().
void SermonArchivePage::showView(SermonArchiveView view) {
  clearLayout(rows_);
  categories_ = view.categories;
  shown_ = view.shown;

  category_->clear();
  category_->addItem(localize("모든 분류"));
  for (const QString& c : view.categories) category_->addItem(c);
  // Shifted by one for the leading entry that means all: a category at position 2 in the list is
  // selected at index 3.
  category_->setCurrentIndex(view.category ? int(view.categories.indexOf(*view.category)) + 1 : 0);
  category_->setVisible(!view.categories.isEmpty());
  count_->setText(localize("설교안 {0}개", {QString::number(view.shown.size())}));

  if (view.shown.empty()) {
    auto* empty = new QWidget;
    // Centred by the labels' own alignment: an aligned layout item loses the
    // height its wrapped lines need for their width.
    auto* box = new QVBoxLayout(empty);
    auto* icon = new QLabel;
    icon->setPixmap(iconPixmap(IconKind::folder, palette().color(QPalette::PlaceholderText), 48));
    icon->setAlignment(Qt::AlignHCenter);
    box->addWidget(icon);
    auto* message = new QLabel(view.archive.empty() ? localize("아직 보관한 설교안이 없습니다.")
                                                    : localize("검색 조건에 맞는 설교안이 없습니다."));
    message->setObjectName(QStringLiteral("sermon-empty"));
    message->setAlignment(Qt::AlignHCenter);
    box->addWidget(message);
    auto* hint = new QLabel(localize(
        "PDF·Word·한글·텍스트·프레젠테이션·이미지 파일을 보관할 수 있습니다. 파일당 최대 50 MB, 한 번에 100 MB."));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    box->addWidget(hint);
    rows_->addWidget(empty);
    return;
  }
  for (size_t i = 0; i < view.shown.size(); ++i) rows_->addWidget(makeRow(view.shown[i], view.shownTitles[i]));
}

QWidget* SermonArchivePage::makeRow(const Sermon& sermon, const QString& title) {
  // The whole card opens the sermon: a click anywhere on it, or Enter or Space when it has the focus.
  auto* card = new ListRow(std::nullopt, textExcerpt(title), sermonSubtitle(sermon));
  card->setObjectName(QStringLiteral("sermon-") + sermon.uid);
  card->setSurface(ListRow::Surface::card);
  card->setLeading(sermon.external ? new IconBadge(IconKind::folder, kExternalOrange, 30)
                                   : new IconBadge(IconKind::note, kOwnRed, 30));
  QLabel* titleLabel = card->titleLabel();
  titleLabel->setObjectName(QStringLiteral("sermon-title"));
  QFont bold = titleLabel->font();
  bold.setBold(true);
  titleLabel->setFont(bold);
  auto* star = new QToolButton;
  star->setObjectName(QStringLiteral("sermon-star"));
  star->setToolTip(localize("즐겨찾기"));
  star->setAutoRaise(true);
  star->setText(sermon.favorite ? QStringLiteral("★") : QStringLiteral("☆"));  // its accessible text
  star->setIcon(favouriteStarIcon(sermon.favorite, currentTheme().ink()));
  star->setIconSize(QSize(22, 22));
  star->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Holds the sermon as it was when the row was made, so a stored change has to replace the row or
  // the next click would save old values. Opening passes on the uid alone.
  connect(star, &QToolButton::clicked, this, guarded([this, sermon] { toggleFavorite(sermon); }));
  card->setTrailing(star);
  card->setChevron(true);
  connect(card, &ListRow::clicked, this, guarded([this, uid = sermon.uid] { openDetail(uid); }));
  return card;
}

void SermonArchivePage::openDetail(const QString& uid) {
  // What the detail page changes comes back here as the store's notices.
  pushPage(this, new SermonDetailPage(controller_, uid));
}

void SermonArchivePage::toggleFavorite(const Sermon& sermon) {
  // Does nothing without a store, where saveSermon() would throw.
  if (!sermonStoreOf(controller_->userDatabase.get())) return;
  // The star is not changed here; the notice of this write brings a new row.
  saveSermon(*controller_, copySermonWith(sermon, !sermon.favorite));
}

void SermonArchivePage::showSaveFailed() {
  appMessenger().show(localize("설교안을 저장하지 못했습니다. 파일 형식과 용량, 저장 공간을 확인해 주세요."));
}

void SermonArchivePage::setFlags(bool busy, bool importing) {
  busy_ = busy;
  importing_ = importing;
  updateChrome();
}

// Asks for files, then for the sermon's details, then reads the files and stores everything
// together. Cancelling either dialog skips the rest and ends at the common reset of the flags.
QCoro::Task<> SermonArchivePage::importSermonDocuments() {
  // Keeps a second import from starting while one is waiting.
  if (busy_) co_return;
  QPointer<SermonArchivePage> self(this);
  // A share of its own keeps the controller alive across the waits, even when the page and its
  // member are gone.
  const std::shared_ptr<AppController> controller = controller_;
  setFlags(true, false);
  try {
    const auto& dialogs = platform::plugins().fileDialogs;
    // Thrown into the catch below, so a platform without a file dialog gives the same message as a
    // failed save.
    if (!dialogs) throw std::runtime_error("No file dialog");
    const QStringList files = dialogs->openFiles(localize("설교안 가져오기"), sermonDocumentFilters());
    if (!files.isEmpty() && self) {
      // The draft is made from the first chosen file, but all of them are stored with the sermon.
      auto asking = showSermonInfoDialog(this, draftSermonForDocuments(files.front()), true);
      const std::optional<Sermon> edited = co_await std::move(asking);
      if (edited && self) {
        setFlags(true, true);
        auto reading = readImportDocumentsInWorker(files);
        const std::vector<ImportDocument> documents = co_await std::move(reading);
        // The page may have gone while the files were read; the controller outlives it.
        saveSermonWithFiles(*controller, *edited, documents);
        if (self) appMessenger().show(localize("설교안과 원본 파일을 보관했습니다."));
      }
    }
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("설교안 가져오기 실패: ") + QString::fromUtf8(error.what()));
    if (self) showSaveFailed();
  }
  // Reached after success, cancelling and a caught error alike, so the buttons do not stay locked.
  if (self) setFlags(false, false);
}

// Stores the sermon together with its note before the editor opens, and afterwards copies the
// title the note ended up with into the sermon.
QCoro::Task<> SermonArchivePage::createSermon() {
  QPointer<SermonArchivePage> self(this);
  auto asking = showSermonInfoDialog(this, draftNewSermon(), true);
  const std::optional<Sermon> edited = co_await std::move(asking);
  if (!edited || !self) co_return;
  // Held apart from the page: the flow goes on reading it after the editor closes.
  const std::shared_ptr<AppController> controller = controller_;
  try {
    const Note note = storeNewSermonWithNote(*controller, *edited);
    auto editing = openNoteEditor(this, *controller, note);
    co_await std::move(editing);
    // A wait of zero goes through the event loop once, so events already queued are handled before
    // the page is checked and the note read.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self) co_return;
    // Looked up again because the editor may have changed the title. If the note is gone, or the
    // store with it, the sermon stays as first stored.
    if (const auto current = controller->userDatabase->findNoteByUid(note.uid);
        current && sermonStoreOf(controller->userDatabase.get()))
      saveSermon(*controller, copySermonWith(*edited, std::nullopt, noteDisplayTitle(*current)));
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("새 설교안 저장 실패: ") + QString::fromUtf8(error.what()));
    if (self) showSaveFailed();
  }
}

// Picks a note, asks for the sermon's details and stores the two together. Either dialog can be
// cancelled, which ends the flow before anything is written.
QCoro::Task<> SermonArchivePage::importSermonFromNote() {
  QPointer<SermonArchivePage> self(this);
  SermonStore* store = sermonStoreOf(controller_->userDatabase.get());
  if (!store) co_return;
  // The store is used only up to here, before the first wait, so the pointer is not carried across
  // one.
  auto picking = pickNoteForSermon(this, controller_->userDatabase->listNotes(), linkedNoteUids(*store));
  const std::optional<Note> note = co_await std::move(picking);
  if (!note || !self) co_return;
  auto asking = showSermonInfoDialog(this, draftSermonForNote(*note), true);
  const std::optional<Sermon> edited = co_await std::move(asking);
  if (!edited || !self) co_return;
  // Reading the controller from the page is allowed here, as the check just above found it still
  // there and nothing is awaited in between.
  storeSermonFromNote(*controller_, *note, *edited);
}

}  // namespace tarvene
