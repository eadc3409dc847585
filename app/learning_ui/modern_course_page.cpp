/*
 * Runs a modern language course in five tabs: lessons, dictionary, dictation, repeat-after-me
 * practice and web resources. The session holds the course, the chosen lesson, done marks,
 * favourites and the dictation; handlers change it and then call refresh methods, which copy its
 * state into the widgets. Sound is started through runPractice, and the practice object's signal
 * leads back to refreshPracticeState, which switches speakers and choosers. Session, practice and
 * tabs must be made in that order before the first refresh. If loading fails, the page holds one
 * message and no tabs.
 */
#include "learning_ui/modern_course_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/platform/plugins.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "learning/ancient_course.h"
#include "learning_ui/learning_page_parts.h"
#include "learning_ui/pronunciation_practice.h"
#include "speech/speech_controller.h"

namespace tarvene {

namespace {

// Turns a UTF-8 literal into a string as it stands, without passing it through localize.
QString modernFixed(const char* text) { return QString::fromUtf8(text); }

// Running texts are selectable, with 8 px above and below; headings are plain.
QLabel* modernText(const char* name, const QString& text, QWidget* parent, TextRole role = TextRole::bodyMedium,
                   bool selectable = true) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  setTextRole(label, role);
  if (selectable) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContentsMargins(0, 8, 0, 8);
  }
  return label;
}

QLabel* modernHeading(const char* name, const QString& text, QWidget* parent, TextRole role = TextRole::titleLarge) {
  return modernText(name, text, parent, role, false);
}

QPushButton* modernButton(const char* name, const QString& text, const char* style, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  setButtonStyle(button, style);
  return button;
}

// The tooltip arrives as UTF-8 because it is Korean text, unlike the object name, which is plain
// Latin-1.
QToolButton* modernSpeaker(const char* name, const char* tooltip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setIcon(readerIcon(ReaderIcon::speakerLoud, currentTheme().ink()));
  button->setIconSize(QSize(22, 22));
  button->setToolTip(QString::fromUtf8(tooltip));
  button->setAutoRaise(true);
  // The page turns every speaker off while a run is practising.
  button->setProperty("modernSpeaker", true);
  return button;
}

// A rounded card on the panel colour.
QFrame* modernCard(QWidget* parent, QVBoxLayout** column) {
  return panelCardFrame("modern-card", parent, QMargins(16, 12, 16, 12), 2, column);
}

// Every tab but the dictionary: a scrolling column with 20 px margins.
QScrollArea* modernScroll(QWidget* body, QVBoxLayout** column) {
  *column = new QVBoxLayout(body);
  (*column)->setContentsMargins(20, 20, 20, 20);
  (*column)->setSpacing(8);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(body);
  return scroll;
}

// Never called from a click inside the box: its widgets go at once.
void clearBox(QWidget* box) {
  // Deleting a widget also deletes its descendants, so a recursive list would hold dangling
  // pointers. Qt takes a deleted widget out of its layout but leaves nested layouts, so the box's
  // own layout must hold widgets directly.
  for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
}

// Lesson indexes start at 0 and are shown from 1: index 0 becomes "1. " and the title.
QString numberedLesson(int index, const ModernLesson& lesson) {
  return QString::number(index + 1) + QStringLiteral(". ") + lesson.title;
}

}  // namespace

// Gives the view its rows straight from the list's entries, without a copy. Since it cannot notice
// a change by itself, setEntries calls reset after replacing them.
class ModernEntryList::Model : public QAbstractListModel {
 public:
  explicit Model(ModernEntryList& list) : QAbstractListModel(&list), list_(list) {}
  // A valid parent means a question about children of a row, and a flat list has none.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(list_.entries().size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return list_.entries().at(static_cast<size_t>(index.row()))->word;
  }
  // A full reset is enough: the rows hold no selection or editor that would have to survive a new
  // search.
  void reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  ModernEntryList& list_;
};

namespace {
constexpr int kModernRowHeight = 58, kModernIcon = 22, kModernButton = 36;
}  // namespace

// Paints a row as two text lines with a speaker and a star at the right. Both buttons are mere
// pictures placed by the list's speakerRect and starRect; the list answers the clicks through the
// same two methods.
class ModernEntryList::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(ModernEntryList& list) : QStyledItemDelegate(&list), list_(list) {}
  // The height must be the same for each row, because the view is told that item sizes are uniform
  // and measures one for all.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, kModernRowHeight}; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ModernEntry& entry = *list_.entries().at(static_cast<size_t>(index.row()));
    const AppTheme& theme = currentTheme();
    painter->save();
    if (option.state & QStyle::State_MouseOver) painter->fillRect(option.rect, fillOverlayColor(theme));
    // Leaves 88 px at the right: the two 36 px buttons, their 8 px outer margin and 8 px between
    // text and speaker. A change to the button rectangles has to be carried over here.
    const QRect text = option.rect.adjusted(16, 8, -(2 * kModernButton + 16), -8);
    QFont title = theme.text.bodyLarge.font();
    QFont line = theme.text.bodySmall.font();
    painter->setFont(title);
    painter->setPen(theme.ink());
    const int titleHeight = QFontMetrics(title).height();
    painter->drawText(QRect(text.left(), text.top(), text.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(title).elidedText(entry.word, Qt::ElideRight, text.width()));
    painter->setFont(line);
    painter->setPen(theme.secondaryInk());
    const QString second = entry.ko + QStringLiteral(" · ") + entry.category;
    painter->drawText(QRect(text.left(), text.top() + titleHeight + 2, text.width(), QFontMetrics(line).height()),
                      Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(line).elidedText(second, Qt::ElideRight, text.width()));
    const auto icon = [&](const QRect& box, const QIcon& glyph, bool enabled) {
      const QRect square(box.center() - QPoint(kModernIcon / 2, kModernIcon / 2), QSize(kModernIcon, kModernIcon));
      glyph.paint(painter, square, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    };
    icon(list_.speakerRect(index.row()), readerIcon(ReaderIcon::speakerLoud, theme.ink()), list_.speakersEnabled);
    // Without a starred callback the star is drawn empty rather than calling an unset function.
    icon(list_.starRect(index.row()),
         favouriteStarIcon(list_.starred && list_.starred(entry.word), theme.ink()), list_.starsEnabled);
    painter->restore();
  }

 private:
  ModernEntryList& list_;
};

// Model and delegate get the list as their parent and are deleted with it, so the references they
// keep to it stay valid.
ModernEntryList::ModernEntryList(QWidget* parent) : QListView(parent), model_(new Model(*this)) {
  setModel(model_);
  setItemDelegate(new Delegate(*this));
  setUniformItemSizes(true);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Tracking and the hover attribute make the viewport report the row under the pointer with no
  // button pressed; the delegate's highlight depends on it.
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
}

ModernEntryList::~ModernEntryList() = default;

// The pointers lead into the course's entries and are not owned: the course must outlive them or
// the list be given new ones first.
void ModernEntryList::setEntries(std::vector<const ModernEntry*> entries) {
  entries_ = std::move(entries);
  model_->reset();
}

// In viewport coordinates, as mouse positions are. For a row 400 px wide at x = 0 the right edge
// is 399, so the speaker covers 319 to 354 and the star follows at 355.
QRect ModernEntryList::speakerRect(int row) const {
  const QRect r = visualRect(model_->index(row, 0));
  return {r.right() - 8 - 2 * kModernButton, r.center().y() - kModernButton / 2, kModernButton, kModernButton};
}

QRect ModernEntryList::starRect(int row) const {
  const QRect r = visualRect(model_->index(row, 0));
  return {r.right() - 8 - kModernButton, r.center().y() - kModernButton / 2, kModernButton, kModernButton};
}

// Acts on release and sorts the click by position: speaker, star, or the rest of the row, which
// opens the entry. Other buttons and clicks below the last row go to the base class.
void ModernEntryList::mouseReleaseEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !index.isValid()) return QListView::mouseReleaseEvent(event);
  event->accept();
  const ModernEntry entry = *entries_.at(static_cast<size_t>(index.row()));  // the list may change under the call
  runGuarded([&] {
    // The enabled flags are tested inside the branch, so a click on a disabled button does nothing
    // and does not open the entry instead.
    if (speakerRect(index.row()).contains(event->position().toPoint())) {
      if (speakersEnabled && onListen) onListen(entry);
    } else if (starRect(index.row()).contains(event->position().toPoint())) {
      if (starsEnabled && onStar) onStar(entry);
    } else if (onOpen) {
      onOpen(entry);
    }
  });
}

// The buttons are painted and cannot carry tooltips of their own, so the tip is chosen from the
// position under the pointer.
bool ModernEntryList::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    QString tip;
    if (index.isValid() && speakerRect(index.row()).contains(help->pos())) tip = modernFixed("단어 듣기");
    if (index.isValid() && starRect(index.row()).contains(help->pos())) tip = modernFixed("즐겨찾기");
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), tip, viewport());
    }
    // Marks the event as handled even without a tip; the base class would otherwise look for a
    // tooltip itself.
    return true;
  }
  return QListView::viewportEvent(event);
}

// Header and stop button are made first and exist even when the course cannot be opened. The
// widgets of the tabs exist only after loading succeeded.
ModernCoursePage::ModernCoursePage(std::shared_ptr<AppController> controller, const QString& code, int tab,
                                   QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), code_(code), category_(modernFixed("전체")) {
  setObjectName(QStringLiteral("modern-course-page"));
  setAutoFillBackground(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  const PageHeader header = makePageHeader(this, modernCourseTitle(code_), QStringLiteral("modern-course-title"));
  stopAction_ = new QToolButton(this);
  stopAction_->setObjectName(QStringLiteral("modern-stop-listening"));
  stopAction_->setIcon(readerIcon(ReaderIcon::stopCircle, currentTheme().ink()));
  stopAction_->setIconSize(QSize(24, 24));
  stopAction_->setToolTip(modernFixed("듣기 중지"));
  stopAction_->setAutoRaise(true);
  stopAction_->setEnabled(false);
  connect(stopAction_, &QToolButton::clicked, this, guarded([this] { stopPractice(); }));
  header.row->addWidget(stopAction_);
  outer->addWidget(header.bar);

  std::optional<QString> recovered;
  try {
    // An unknown language code takes the same way as a broken asset and ends in the same message.
    if (!isModernCourseLanguage(code_)) throw CourseDataError("not a course language");
    const QString folder = courseAssetsFolder();
    session_ = std::make_unique<ModernCourseSession>(*controller_, code_, loadModernCourse(folder, code_));
    // Restored before the tabs are built, so their first refresh shows the saved state. The
    // returned notice waits until the page is complete.
    recovered = session_->restore();
    practice_ = new PronunciationPractice(session_->course(), modernAudioFolder(folder), controller_->clock(),
                                          [c = controller_.get()] { stopListening(*c); }, this);
  } catch (const std::exception& error) {
    // A missing or broken asset: the page says so instead of its tabs.
    debugLog(QStringLiteral("학습 자료를 열지 못했습니다: ") + QString::fromUtf8(error.what()));
    // Loading may fail after the session was made, for instance in restore. Clearing it makes an
    // empty session the one sign of failure that the code below tests.
    session_.reset();
    loadError_ = modernFixed("학습 자료를 열지 못했습니다. 앱을 다시 시작해 주세요.");
  }
  if (!session_) {
    auto* failure = modernText("modern-course-load-error", *loadError_, this);
    failure->setAlignment(Qt::AlignCenter);
    outer->addWidget(failure, 1);
    // Leaves the tabs unset; the practice methods test for that and do nothing on such a page.
    return;
  }
  connect(practice_, &PronunciationPractice::changed, this, guarded([this] { refreshPracticeState(); }));
  connect(practice_, &PronunciationPractice::message, this, guarded([this](const QString& text) { showStateSnackBar(text); }));

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("modern-course-tabs"));
  tabs_->setUsesScrollButtons(true);
  tabs_->addTab(buildCourseTab(), modernFixed("기초 과정"));
  tabs_->addTab(buildDictionaryTab(), modernFixed("기초 사전"));
  tabs_->addTab(buildDictationTab(), modernFixed("쓰기·듣기 연습"));
  tabs_->addTab(buildPracticeTab(), modernFixed("발음·따라 읽기"));
  tabs_->addTab(buildResourcesTab(), modernFixed("자료실"));
  // A caller can open the lessons or the dictionary directly; a higher number is lowered to the
  // dictionary, so 4 becomes 1.
  tabs_->setCurrentIndex(std::clamp(tab, 0, 1));
  outer->addWidget(tabs_, 1);
  // All tabs have to exist by now: refreshing the course also writes into the dictation and
  // practice tabs and the list of the dictionary.
  refreshCourse();
  refreshDictionary();
  refreshPracticeState();
  if (recovered) showStateSnackBar(*recovered);
}

// The practice (a child) goes first: it ends its run and stops the sound without touching the page.
ModernCoursePage::~ModernCoursePage() { delete practice_; }

void ModernCoursePage::showStateSnackBar(const QString& text) { appMessenger().show(text); }

// Called after each change to the session that may be saved. A failure passed in is shown at once;
// otherwise the background write is watched, and its refusal is told when it comes.
void ModernCoursePage::report(const std::optional<QString>& failure) {
  refreshSaving();
  if (failure) {
    showStateSnackBar(*failure);
    return;
  }
  if (!session_) return;
  tellRefusedRecordWrite(this, session_->lastWrite());
}

// The one way into sound for all speakers and the drill. Speed, repeats and pause are read at the
// start, so each run uses the choices made last.
void ModernCoursePage::runPractice(const QStringList& texts, bool drill) {
  if (!practice_) return;
  practice_->run(texts, drill, {speed_, repeat_, pauseSeconds_});
}

void ModernCoursePage::stopPractice() {
  if (!practice_) return;
  // A stop is never an error the user must hear of, and never one for the global hooks.
  try {
    practice_->stop();
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("연습을 멈추지 못했습니다: ") + QString::fromUtf8(error.what()));
  }
}

void ModernCoursePage::selectLesson(int index) {
  if (!session_) return;
  // Stopped before the lesson changes, so that no text of the old lesson goes on sounding beside
  // the new one.
  stopPractice();
  report(session_->selectLesson(index));
  // Also needed when the change was refused: the chips are then set back to the lesson the session
  // still holds.
  refreshCourse();
}

// Follows the source chosen in the practice tab, which is separate from the favourites filter of
// the dictionary.
QStringList ModernCoursePage::practiceItems() const { return session_->practiceItems(favouritesSource_); }

// ---- 기초 과정 ----

QWidget* ModernCoursePage::buildCourseTab() {
  // Builds the frame only. Progress line, chip texts and lesson box stay empty until refreshCourse
  // fills them from the session.
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("modern-course-tab"));
  QVBoxLayout* column = nullptr;
  QScrollArea* scroll = modernScroll(body, &column);
  column->addWidget(modernHeading("modern-course-heading", modernFixed("하루 한 단원 · 10분 첫걸음"), body));
  column->addWidget(modernText(
      "modern-course-intro",
      modernFixed("설명 읽기 → 예문 듣고 따라 하기 → 쓰기 연습 → 학습 완료 순서로 공부하세요. 예문과 기초 사전은 "
                  "오프라인입니다. 단어·예문 발음도 앱에 저장되어 있습니다. 발음·따라 읽기에서 반복 연습하세요."),
      body));
  doneLine_ = modernHeading("modern-course-done-line", {}, body, TextRole::titleSmall);
  column->addWidget(doneLine_);
  doneBar_ = new QProgressBar(body);
  doneBar_->setObjectName(QStringLiteral("modern-course-done-bar"));
  doneBar_->setTextVisible(false);
  doneBar_->setMaximumHeight(8);
  column->addWidget(doneBar_);
  chips_ = new QWidget(body);
  auto* flow = new FlowLayout(chips_, 8, 8);
  flow->setContentsMargins(0, 8, 0, 8);
  for (int i = 0; i < session_->lessonCount(); ++i) {
    auto* chip = new Chip(QString(), true, chips_);
    chip->setObjectName(QStringLiteral("modern-lesson-chip"));
    // The chip carries its lesson index, so a refresh does not depend on the order in which Qt
    // lists the children.
    chip->setProperty("lesson", i);
    connect(chip, &Chip::clicked, this, guarded([this, i] { selectLesson(i); }));
    flow->addWidget(chip);
  }
  column->addWidget(chips_);
  lessonBox_ = new QWidget(body);
  lessonBox_->setObjectName(QStringLiteral("modern-lesson-box"));
  // The box keeps this layout for good: refreshLesson empties and refills it and casts it back to
  // QVBoxLayout.
  auto* lessonColumn = new QVBoxLayout(lessonBox_);
  lessonColumn->setContentsMargins(0, 0, 0, 0);
  lessonColumn->setSpacing(8);
  column->addWidget(lessonBox_);
  doneBox_ = new QCheckBox(modernFixed("이 단원 학습 완료"), body);
  doneBox_->setObjectName(QStringLiteral("modern-lesson-done"));
  // The handler writes the tick to the session and then reads it back, so a refused change also
  // undoes the tick on screen.
  connect(doneBox_, &QCheckBox::toggled, this, guarded([this](bool on) {
            report(session_->setDone(on));
            refreshCourse();
          }));
  column->addWidget(doneBox_);
  column->addWidget(modernText("modern-course-footer", modernFixed("학습 진도와 즐겨찾기는 이 컴퓨터에 자동 저장됩니다."),
                               body, TextRole::bodySmall));
  column->addStretch(1);
  return scroll;
}

// Brings everything that depends on the chosen lesson or the done marks in line with the session.
// It may run after any change, because the rebuilding steps it calls return early when their
// content is the same.
void ModernCoursePage::refreshCourse() {
  const int lessons = session_->lessonCount();
  const int done = static_cast<int>(session_->done().size());
  doneLine_->setText(modernFixed("학습 완료 ") + QString::number(done) + QStringLiteral(" / ") + QString::number(lessons));
  // An id that names no lesson any more still counts, so the bar may be full before every unit is.
  doneBar_->setRange(0, lessons);
  // QProgressBar ignores a value beyond its range, so 13 stored ids with 12 lessons must be cut to
  // 12; the text line still shows 13.
  doneBar_->setValue(std::min(done, lessons));
  for (QAbstractButton* chip : chips_->findChildren<QAbstractButton*>(QStringLiteral("modern-lesson-chip"))) {
    const int i = chip->property("lesson").toInt();
    const ModernLesson& lesson = session_->course().lessons.at(static_cast<size_t>(i));
    chip->setText(numberedLesson(i, lesson) + (session_->isDone(lesson.id) ? QStringLiteral(" ✓") : QString()));
    chip->setChecked(i == session_->lessonIndex());
  }
  {
    // Setting the tick would otherwise fire toggled, which would store the mark again and call
    // this method from within itself.
    const QSignalBlocker block(doneBox_);
    doneBox_->setChecked(session_->isDone(session_->lesson().id));
  }
  refreshLesson();
  refreshDictation();
  refreshPracticeItems();
  refreshSaving();
}

void ModernCoursePage::refreshLesson() {
  // The property holds the index plus one, since an unset property reads as 0: lesson 0 is stored
  // as 1 and so is still built the first time.
  if (lessonBox_->property("shown").toInt() == session_->lessonIndex() + 1) return;  // the same unit
  lessonBox_->setProperty("shown", session_->lessonIndex() + 1);
  // Allowed here because lesson changes come from the chips, which lie outside this box; the
  // speakers inside it do not lead here.
  clearBox(lessonBox_);
  auto* column = static_cast<QVBoxLayout*>(lessonBox_->layout());
  const ModernLesson& lesson = session_->lesson();
  column->addWidget(modernHeading("modern-lesson-title", lesson.title, lessonBox_, TextRole::titleMedium));
  column->addWidget(modernText("modern-lesson-note", lesson.note, lessonBox_));
  for (const ModernExample& example : lesson.examples) {
    QVBoxLayout* card = nullptr;
    QFrame* frame = modernCard(lessonBox_, &card);
    frame->setProperty("text", example.text);
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(modernText("modern-example-text", example.text, frame, TextRole::titleMedium));
    texts->addWidget(modernText("modern-example-ko", example.ko, frame));
    row->addLayout(texts, 1);
    QToolButton* speaker = modernSpeaker("modern-example-listen", "예문 듣기", frame);
    // Copied for the handler, which runs long after the loop's reference has gone.
    const QString text = example.text;
    connect(speaker, &QToolButton::clicked, this, guarded([this, text] { runPractice({text}, false); }));
    row->addWidget(speaker, 0, Qt::AlignVCenter);
    card->addLayout(row);
    column->addWidget(frame);
  }
  // New speakers start enabled; this turns them off if a run is still practising.
  refreshPracticeState();
}

// Locks what would start another save, namely the lesson chips, the done tick and the stars, for
// as long as the session reports that it is saving.
void ModernCoursePage::refreshSaving() {
  const bool free = !session_->saving();
  for (QAbstractButton* chip : chips_->findChildren<QAbstractButton*>(QStringLiteral("modern-lesson-chip"))) chip->setEnabled(free);
  doneBox_->setEnabled(free);
  if (entryList_) {
    entryList_->starsEnabled = free;
    // The stars are painted, so the changed flag shows only after a repaint.
    entryList_->viewport()->update();
  }
}

// ---- 기초 사전 ----

QWidget* ModernCoursePage::buildDictionaryTab() {
  // Lays out the search, category chips and favourites filter above the list. Each of them stores
  // its own value and calls refreshDictionary, so all filters apply together.
  auto* tab = new QWidget;
  tab->setObjectName(QStringLiteral("modern-dictionary-tab"));
  auto* column = new QVBoxLayout(tab);
  column->setContentsMargins(0, 0, 0, 0);
  auto* top = new QWidget(tab);
  auto* topColumn = new QVBoxLayout(top);
  topColumn->setContentsMargins(16, 16, 16, 8);
  topColumn->setSpacing(8);
  auto* search = new QLineEdit(top);
  search->setObjectName(QStringLiteral("modern-dictionary-search"));
  search->setPlaceholderText(modernFixed("한국어 또는 ") + session_->course().name + modernFixed(" 검색"));
  search->addAction(themedIcon(IconKind::search, currentTheme().secondaryInk()), QLineEdit::LeadingPosition);
  search->setClearButtonEnabled(true);
  // Filters at each keystroke, and also when the clear button empties the field.
  connect(search, &QLineEdit::textChanged, this, guarded([this](const QString& text) {
            query_ = text;
            refreshDictionary();
          }));
  topColumn->addWidget(search);
  auto* chipsScroll = new QScrollArea(top);
  chipsScroll->setFrameShape(QFrame::NoFrame);
  chipsScroll->setWidgetResizable(true);
  chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  categoryRow_ = new QWidget;
  auto* chipRow = new QHBoxLayout(categoryRow_);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(6);
  for (const QString& category : courseCategories(session_->course())) {
    auto* chip = new Chip(category, true, categoryRow_);
    chip->setObjectName(QStringLiteral("modern-category-chip"));
    connect(chip, &Chip::clicked, this, guarded([this, category] {
              category_ = category;
              refreshDictionary();
            }));
    chipRow->addWidget(chip);
  }
  chipRow->addStretch(1);
  chipsScroll->setWidget(categoryRow_);
  // The 14 px above the chips' own height leave room for the horizontal scroll bar, which appears
  // when the categories are wider than the page.
  chipsScroll->setFixedHeight(categoryRow_->sizeHint().height() + 14);
  topColumn->addWidget(chipsScroll);
  favouritesBox_ = new QCheckBox(top);
  favouritesBox_->setObjectName(QStringLiteral("modern-favourites-only"));
  connect(favouritesBox_, &QCheckBox::toggled, this, guarded([this](bool on) {
            favouritesOnly_ = on;
            refreshDictionary();
          }));
  topColumn->addWidget(favouritesBox_);
  column->addWidget(top);

  entryList_ = new ModernEntryList(tab);
  entryList_->setObjectName(QStringLiteral("modern-entry-list"));
  // Asked while each row is painted, so the list keeps no favourites of its own and a repaint is
  // enough to show a change.
  entryList_->starred = [this](const QString& word) { return session_->isStarred(word); };
  entryList_->onOpen = [this](const ModernEntry& entry) { openEntry(entry); };
  entryList_->onListen = [this](const ModernEntry& entry) { runPractice({entry.word}, false); };
  // The entry passed in is the list's copy of the clicked one, so it stays valid when
  // refreshDictionary below replaces the rows.
  entryList_->onStar = [this](const ModernEntry& entry) {
    report(session_->toggleStar(entry.word));
    // The practice tab may be using the favourites as its source, so its items can change with a
    // star.
    refreshPracticeItems();
    if (favouritesOnly_) refreshDictionary();  // the row goes when it is no longer a favourite
    entryList_->viewport()->update();
  };
  // List and empty message have the same stretch and take turns: refreshDictionary shows one of
  // them, which then fills the tab.
  column->addWidget(entryList_, 1);
  noMatch_ = modernText("modern-dictionary-empty", modernFixed("검색 결과가 없습니다. 다른 낱말이나 전체 분류로 검색하세요."),
                        tab);
  noMatch_->setAlignment(Qt::AlignCenter);
  column->addWidget(noMatch_, 1);
  return tab;
}

// Applies search text, category and favourites filter in one pass and updates the controls to
// match. With no hits the message takes the place of the list.
void ModernCoursePage::refreshDictionary() {
  for (QAbstractButton* chip : categoryRow_->findChildren<QAbstractButton*>(QStringLiteral("modern-category-chip")))
    chip->setChecked(chip->text() == category_);
  const std::vector<const ModernEntry*> shown =
      matchingEntries(session_->course(), session_->stars(), query_, category_, favouritesOnly_);
  {
    // A changed tick would fire toggled, whose handler calls this method again.
    const QSignalBlocker block(favouritesBox_);
    favouritesBox_->setChecked(favouritesOnly_);
  }
  // The first number counts the rows that pass all filters, not the favourites; the second is the
  // size of the whole dictionary.
  favouritesBox_->setText(modernFixed("즐겨찾기만 · ") + QString::number(shown.size()) + modernFixed("개 / 기초 사전 ") +
                          QString::number(session_->course().entries.size()) + modernFixed("개"));
  entryList_->setVisible(!shown.empty());
  entryList_->setEntries(shown);
  noMatch_->setVisible(shown.empty());
}

// Shows one entry in a dialog of its own. Its texts are copied into the labels, so the entry need
// not outlive this call.
void ModernCoursePage::openEntry(const ModernEntry& entry) {
  auto* dialog = new QDialog(this);
  dialog->setObjectName(QStringLiteral("modern-entry-dialog"));
  // The dialog deletes itself when closed, also through accept, so no pointer to it is kept.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(entry.word);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 16);
  column->addWidget(modernHeading("modern-entry-word", entry.word, dialog, TextRole::headlineSmall));
  column->addWidget(modernText("modern-entry-ko", entry.ko, dialog));
  column->addSpacing(12);
  column->addWidget(modernText("modern-entry-category", modernFixed("분류: ") + entry.category, dialog));
  column->addWidget(modernText("modern-entry-hint",
                               modernFixed("입문용 대표 뜻입니다. 자세한 용례는 자료실의 공식 사전을 이용하세요."), dialog,
                               TextRole::bodySmall));
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* close = buttons->addButton(modernFixed("닫기"), QDialogButtonBox::AcceptRole);
  close->setObjectName(QStringLiteral("modern-entry-close"));
  connect(close, &QPushButton::clicked, dialog, guarded([dialog] { dialog->accept(); }));
  column->addWidget(buttons);
  dialog->setMinimumWidth(360);
  // Opens window-modal and returns at once, without a nested event loop; the dialog therefore has
  // to live on the heap.
  dialog->open();
}

// ---- 쓰기·듣기 연습 ----

QWidget* ModernCoursePage::buildDictationTab() {
  // Builds the writing exercise for the sentence the session points to. The labels made without
  // text are filled by refreshDictation.
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("modern-dictation-tab"));
  QVBoxLayout* column = nullptr;
  QScrollArea* scroll = modernScroll(body, &column);
  dictationHeading_ = modernHeading("modern-dictation-heading", {}, body);
  column->addWidget(dictationHeading_);
  column->addWidget(modernText("modern-dictation-intro",
                               modernFixed("기초 과정에서 단원을 선택하세요. 한국어 뜻을 보고 문장을 써 보거나, 듣기를 눌러 "
                                           "받아쓰세요. 대소문자·문장 부호는 무시하고 강세표와 ñ는 구별합니다."),
                               body));
  dictationMeaning_ = modernText("modern-dictation-ko", {}, body, TextRole::titleMedium);
  column->addWidget(dictationMeaning_);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  auto* listen = modernButton("modern-dictation-listen", modernFixed("듣기"), "filled", body);
  listen->setIcon(readerIcon(ReaderIcon::speakerLoud, Qt::white));
  // This mark puts the button among the speakers that refreshPracticeState turns off during a run,
  // although it was not made by modernSpeaker.
  listen->setProperty("modernSpeaker", true);
  // The sentence is read at the click, so the button follows the lesson and sentence without being
  // connected anew.
  connect(listen, &QPushButton::clicked, this, guarded([this] { runPractice({session_->sentence().text}, false); }));
  exampleToggle_ = modernButton("modern-dictation-toggle", {}, "text", body);
  connect(exampleToggle_, &QPushButton::clicked, this, guarded([this] {
            session_->setExampleVisible(!session_->exampleVisible());
            refreshDictation();
          }));
  row->addWidget(listen);
  row->addWidget(exampleToggle_);
  row->addStretch(1);
  column->addLayout(row);
  dictationExample_ = modernText("modern-dictation-example", {}, body, TextRole::titleMedium);
  column->addWidget(dictationExample_);
  column->addWidget(modernHeading("modern-dictation-label", modernFixed("문장 쓰기"), body, TextRole::labelLarge));
  dictationField_ = new QPlainTextEdit(body);
  dictationField_->setObjectName(QStringLiteral("modern-dictation-field"));
  dictationField_->setPlaceholderText(modernFixed("문장 쓰기"));
  // The field grows from two to four text lines; the 16 px cover its frame and inner margins. With
  // a line of 20 px that is 56 to 96 px.
  const int line = dictationField_->fontMetrics().lineSpacing();
  dictationField_->setMinimumHeight(2 * line + 16);
  dictationField_->setMaximumHeight(4 * line + 16);
  dictationField_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 4px; }")
                                     .arg(cssRgba(currentTheme().secondaryInk())));
  // The session receives each edit, so a later refresh finds the same text in both places and
  // leaves the field alone.
  connect(dictationField_, &QPlainTextEdit::textChanged, this,
          guarded([this] { session_->setDictation(dictationField_->toPlainText()); }));
  column->addWidget(dictationField_);
  // Spanish gets a row of keys for letters and marks that many keyboards lack.
  if (code_ == QLatin1String("es")) {
    auto* keys = new QWidget(body);
    auto* keyRow = new QHBoxLayout(keys);
    keyRow->setContentsMargins(0, 0, 0, 0);
    keyRow->setSpacing(4);
    for (const char* character : {"á", "é", "í", "ó", "ú", "ü", "ñ", "¿", "¡"}) {
      const QString c = QString::fromUtf8(character);
      auto* key = new QPushButton(c, keys);
      key->setObjectName(QStringLiteral("modern-character-key"));
      key->setFocusPolicy(Qt::NoFocus);  // the field keeps its selection
      key->setMinimumWidth(40);
      connect(key, &QPushButton::clicked, this, guarded([this, c] { typeCharacter(c); }));
      keyRow->addWidget(key);
    }
    keyRow->addStretch(1);
    column->addWidget(keys);
  }
  column->addSpacing(12);
  auto* checks = new QHBoxLayout;
  checks->setSpacing(8);
  auto* check = modernButton("modern-dictation-check", modernFixed("정답 확인"), "filled", body);
  auto* next = modernButton("modern-dictation-next", modernFixed("다음 문장"), "outlined", body);
  connect(check, &QPushButton::clicked, this, guarded([this] {
            // Hands over the field's text once more before the check, so the answer judged is
            // exactly the one on screen.
            session_->setDictation(dictationField_->toPlainText());
            session_->check();
            refreshDictation();
          }));
  connect(next, &QPushButton::clicked, this, guarded([this] {
            session_->nextSentence();
            refreshDictation();
          }));
  checks->addWidget(check);
  checks->addWidget(next);
  checks->addStretch(1);
  column->addLayout(checks);
  dictationFeedback_ = modernText("modern-dictation-feedback", {}, body, TextRole::titleSmall);
  column->addWidget(dictationFeedback_);
  column->addStretch(1);
  return scroll;
}

void ModernCoursePage::typeCharacter(const QString& character) {
  // The field always has a caret (at its end once text was set): the character
  // replaces the selection, or goes in at the caret, and the caret follows it.
  QTextCursor cursor = dictationField_->textCursor();
  // The insertion fires textChanged like typing does, which carries the new text to the session.
  cursor.insertText(character);
  dictationField_->setTextCursor(cursor);
}

// Writes the session's sentence, typed text and feedback into the tab; it runs after a lesson
// change, a check, the next sentence and the example switch.
void ModernCoursePage::refreshDictation() {
  const ModernLesson& lesson = session_->lesson();
  const ModernExample& sentence = session_->sentence();
  dictationHeading_->setText(numberedLesson(session_->lessonIndex(), lesson) + modernFixed(" · 문장 ") +
                             QString::number(session_->sentenceIndex() + 1) + QStringLiteral("/") +
                             QString::number(lesson.examples.size()));
  dictationMeaning_->setText(sentence.ko);
  exampleToggle_->setText(modernFixed(session_->exampleVisible() ? "예문 숨기기" : "예문 보기"));
  dictationExample_->setText(sentence.text);
  dictationExample_->setVisible(session_->exampleVisible());
  // Replacing equal text would throw away the caret position and the undo history, so the field is
  // set only when the session holds something else.
  if (dictationField_->toPlainText() != session_->dictation()) {
    // The text comes from the session and must not be reported back to it as an edit.
    const QSignalBlocker block(dictationField_);
    dictationField_->setPlainText(session_->dictation());
    dictationField_->moveCursor(QTextCursor::End);
  }
  dictationFeedback_->setText(session_->feedback().value_or(QString()));
  // Hidden when there is no feedback, so an empty label takes no room.
  dictationFeedback_->setVisible(session_->feedback().has_value());
}

// ---- 발음·따라 읽기 ----

QWidget* ModernCoursePage::buildPracticeTab() {
  // Builds the drill's choosers, buttons and text lines. The choices live in page members and take
  // effect when the next run starts.
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("modern-practice-tab"));
  QVBoxLayout* column = nullptr;
  QScrollArea* scroll = modernScroll(body, &column);
  column->addWidget(modernHeading("modern-practice-heading", modernFixed("듣고 쉬고 따라 읽기"), body));
  column->addWidget(modernText("modern-practice-intro",
                               modernFixed("① 발음을 듣습니다. ② 쉬는 동안 소리 내어 따라 읽습니다. ③ 같은 문장을 "
                                           "반복합니다. 마이크 녹음·발음 자동 채점은 하지 않습니다."),
                               body));
  choosers_ = new QWidget(body);
  auto* flow = new FlowLayout(choosers_, 16, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  // Makes one chooser: label and value at the same place belong together, so both lists must have
  // equal length. The setter receives the value of the chosen row.
  const auto chooser = [this, flow](const char* name, const QStringList& labels, const QVariantList& values,
                                    const QVariant& current, std::function<void(const QVariant&)> set) {
    auto* box = new QComboBox(choosers_);
    box->setObjectName(QString::fromLatin1(name));
    for (qsizetype i = 0; i < labels.size(); ++i) box->addItem(labels.at(i), values.at(i));
    // Selects the member's present value; one that is not in the list gives -1, which leaves the
    // chooser blank.
    box->setCurrentIndex(static_cast<int>(values.indexOf(current)));
    // The activated signal comes from a choice by the user, so setting the index in code does not
    // run the handler.
    connect(box, &QComboBox::activated, this, guarded([this, box, set = std::move(set)](int index) {
              set(box->itemData(index));
              // Only the source can change the items; for speed, repeats and pause the call finds
              // the same items and returns early.
              refreshPracticeItems();
            }));
    flow->addWidget(box);
  };
  const QString lessonSource = modernFixed("현재 단원 예문"), favouriteSource = modernFixed("즐겨찾기 단어");
  chooser("modern-practice-source", {lessonSource, favouriteSource}, {false, true}, favouritesSource_,
          [this](const QVariant& v) { favouritesSource_ = v.toBool(); });
  // The speed is looked up by equality, which is dependable here because 0.75, 1.0 and 1.25 are
  // exact in binary.
  chooser("modern-practice-speed", {speedLabel(0.75), speedLabel(1.0), speedLabel(1.25)}, {0.75, 1.0, 1.25}, speed_,
          [this](const QVariant& v) { speed_ = v.toDouble(); });
  QStringList repeatLabels, pauseLabels;
  for (int n : {1, 3, 5}) repeatLabels << modernFixed("반복 ") + QString::number(n) + modernFixed("회");
  for (int n : {2, 4, 8}) pauseLabels << modernFixed("따라 읽기 ") + QString::number(n) + modernFixed("초");
  chooser("modern-practice-repeat", repeatLabels, {1, 3, 5}, repeat_, [this](const QVariant& v) { repeat_ = v.toInt(); });
  chooser("modern-practice-pause", pauseLabels, {2, 4, 8}, pauseSeconds_,
          [this](const QVariant& v) { pauseSeconds_ = v.toInt(); });
  column->addWidget(choosers_);
  selectionLine_ = modernText("modern-practice-selection", {}, body);
  column->addWidget(selectionLine_);
  auto* hide = new QCheckBox(modernFixed("원문 숨기고 듣기"), body);
  hide->setObjectName(QStringLiteral("modern-practice-hide"));
  setSwitchLook(hide);
  connect(hide, &QCheckBox::toggled, this, guarded([this](bool on) {
            hideText_ = on;
            refreshPracticeState();
          }));
  column->addWidget(hide);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  startDrill_ = modernButton("modern-practice-start", modernFixed("따라 읽기 시작"), "filled", body);
  startDrill_->setIcon(readerIcon(ReaderIcon::headphones, Qt::white));
  stopDrill_ = modernButton("modern-practice-stop", modernFixed("중지"), "outlined", body);
  stopDrill_->setIcon(readerIcon(ReaderIcon::stopCircle, currentTheme().ink()));
  // The items are collected at the click, so the drill takes the lesson, source and favourites of
  // that moment.
  connect(startDrill_, &QPushButton::clicked, this, guarded([this] { runPractice(practiceItems(), true); }));
  connect(stopDrill_, &QPushButton::clicked, this, guarded([this] { stopPractice(); }));
  buttons->addWidget(startDrill_);
  buttons->addWidget(stopDrill_);
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addSpacing(20);
  statusLine_ = modernHeading("modern-practice-status", {}, body, TextRole::headlineSmall);
  column->addWidget(statusLine_);
  currentLine_ = modernText("modern-practice-current", {}, body, TextRole::titleMedium);
  column->addWidget(currentLine_);
  itemsBox_ = new QWidget(body);
  itemsBox_->setObjectName(QStringLiteral("modern-practice-items"));
  auto* items = new QVBoxLayout(itemsBox_);
  items->setContentsMargins(0, 0, 0, 0);
  items->setSpacing(0);
  column->addWidget(itemsBox_);
  column->addWidget(modernText("modern-practice-notice",
                               session_->course().audioNotice.value_or(modernFixed("저장된 합성 음성")), body,
                               TextRole::bodySmall));
  column->addStretch(1);
  return scroll;
}

// Lists the texts of the chosen source, each with a speaker to hear it once. Runs when the lesson,
// the source or the favourites may have changed.
void ModernCoursePage::refreshPracticeItems() {
  if (!itemsBox_) return;
  const QStringList items = practiceItems();
  // Set before the comparison below: with favourites as the source a new lesson leaves the items
  // alike, but its title in this line still changes.
  selectionLine_->setText(modernFixed("선택: ") + session_->lesson().title + QStringLiteral(" · ") +
                          QString::number(items.size()) + modernFixed("개 항목. 단원은 기초 과정에서 바꿀 수 있습니다."));
  // The property remembers what the box shows. Unset it reads as an empty list, which matches a
  // box that has no rows yet.
  if (itemsBox_->property("items").toStringList() == items) return;
  itemsBox_->setProperty("items", items);
  clearBox(itemsBox_);
  auto* column = static_cast<QVBoxLayout*>(itemsBox_->layout());
  for (const QString& text : items) {
    auto* row = new QWidget(itemsBox_);
    row->setObjectName(QStringLiteral("modern-practice-item"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->addWidget(modernText("modern-practice-item-text", text, row), 1);
    QToolButton* once = modernSpeaker("modern-practice-once", "한 번 듣기", row);
    connect(once, &QToolButton::clicked, this, guarded([this, text] { runPractice({text}, false); }));
    line->addWidget(once);
    column->addWidget(row);
  }
  // The new rows' speakers start enabled and need the state of a running practice.
  refreshPracticeState();
}

// Carries the practice's state to the whole page: during a run the stop buttons work while
// speakers, choosers and the start button are off. It may be called before the tabs are complete
// and then updates what exists.
void ModernCoursePage::refreshPracticeState() {
  if (!practice_ || !tabs_) return;
  const bool busy = practice_->practising();
  stopAction_->setEnabled(busy);
  // Searches the whole page by the mark, so speakers added later are found without being
  // registered anywhere.
  for (QAbstractButton* speaker : findChildren<QAbstractButton*>())
    if (speaker->property("modernSpeaker").toBool()) speaker->setEnabled(!busy);
  // Equal values mean the flag is out of date, enabled during a run or disabled without one.
  // Repainting only then spares the list a redraw at each new text of a drill.
  if (entryList_ && entryList_->speakersEnabled == busy) {
    entryList_->speakersEnabled = !busy;
    entryList_->viewport()->update();
  }
  if (!statusLine_) return;
  // Locked during a run, because the settings were passed on at its start and a change would not
  // reach it.
  for (QComboBox* box : choosers_->findChildren<QComboBox*>()) box->setEnabled(!busy);
  startDrill_->setEnabled(!busy);
  stopDrill_->setEnabled(busy);
  statusLine_->setText(practice_->status());
  currentLine_->setText(practice_->currentText());
  // Hiding covers the spoken text and the list of items, but not the status line, so the user can
  // still follow the run.
  currentLine_->setVisible(!hideText_);
  itemsBox_->setVisible(!hideText_);
}

// ---- 자료실 ----

QWidget* ModernCoursePage::buildResourcesTab() {
  // Lists the course's web resources as cards with a note each. The rows are fixed for the life of
  // the page, so this tab has no refresh method.
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("modern-resources-tab"));
  QVBoxLayout* column = nullptr;
  QScrollArea* scroll = modernScroll(body, &column);
  column->addWidget(modernText("modern-resources-intro",
                               modernFixed("앱의 기초 과정·사전·연습 문장은 오프라인으로 이용할 수 있습니다. 아래 공식 자료는 "
                                           "인터넷으로 열립니다. 사이트에 따라 로그인이나 별도 이용 조건이 있습니다."),
                               body));
  for (const ModernResource& resource : session_->course().resources) {
    auto* row = new ListRow(std::nullopt, resource.title, resource.note, body);
    row->setObjectName(QStringLiteral("modern-resource"));
    row->setSurface(ListRow::Surface::card);
    auto* open = new QLabel(row);
    open->setPixmap(iconPixmap(IconKind::arrowForward, currentTheme().secondaryInk(), 20));
    row->setTrailing(open);
    const QString url = resource.url;
    connect(row, &ListRow::clicked, this, guarded([this, url] {
              // Only web addresses go to the browser; anything else is reported like a failed launch.
              const QUrl address(url, QUrl::StrictMode);
              const auto& launcher = platform::plugins().urls;
              // QUrl gives the scheme in lower case, so "HTTPS" in the data passes too. The tests
              // below stop at the first failure: without a web address or a launcher nothing is
              // opened and the message appears.
              const bool web = address.isValid() && (address.scheme() == QLatin1String("https") ||
                                                     address.scheme() == QLatin1String("http"));
              if (!web || !launcher || !launcher->openUrl(address))
                showStateSnackBar(localize("사이트를 열 수 없습니다. 인터넷 연결을 확인하세요."));
            }));
    column->addWidget(row);
  }
  column->addWidget(modernText("modern-resources-credit", session_->course().credit, body, TextRole::bodySmall));
  column->addStretch(1);
  return scroll;
}

QWidget* makeModernCoursePage(const std::shared_ptr<AppController>& controller, const RouteArgs& args) {
  // A "language" value wins over the route's text, so the page can be opened either way; the tab
  // is 0 when none is given.
  const QString code = args.values.value(QStringLiteral("language"), args.text).toString();
  const int tab = args.values.value(QStringLiteral("tab"), 0).toInt();
  return new ModernCoursePage(controller, code, tab);
}

}  // namespace tarvene
