/*
 * Shows the course of one ancient language as four tabs for reading, writing, listening and
 * resources, all working on one session. The constructor loads the course and restores the
 * session, or leaves just an error label when that fails. Handlers change the session first and
 * then call refreshLesson or refreshPractice, which copy its state back into the widgets. The
 * reading tab is built at once and the others on first show, so refreshPractice does nothing until
 * the writing tab exists. Signals are blocked or connected late where filling a widget would
 * otherwise write back to the session.
 */
#include "learning_ui/ancient_course_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/ui/content_button.h"
#include "core/ui/flow_layout.h"
#include "core/ui/fonts.h"
#include "core/ui/page_stack.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "core/ui/show_child.h"
#include "core/ui/shown_scroll_area.h"
#include "learning_ui/course_lecture_player.h"
#include "learning_ui/course_resource_browser.h"
#include "learning_ui/learning_page_parts.h"
#include "learning_ui/writing_pad.h"
#include "speech/speech_controller.h"

namespace tarvene {

namespace {

QString courseFixed(const char* text) { return QString::fromUtf8(text); }

// A pixelSize of 0 keeps the size the label already has; any positive value replaces it. The text
// wraps, so long Korean notes do not widen the page.
QLabel* courseLabel(const char* name, const QString& text, QWidget* parent, int pixelSize = 0, bool bold = false) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  QFont font = label->font();
  if (pixelSize > 0) font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

// A rounded card on the side-panel colour.
QWidget* courseCard(QWidget* parent, QVBoxLayout** column) {
  return panelCardFrame("course-card", parent, QMargins(16, 16, 16, 16), 8, column);
}

// A tab's scroll area with its content still empty: filled inside the area,
// which measures only once shown, the content is measured once.
QScrollArea* courseScroll(QWidget* tab, const char* name) {
  auto* scroll = new ShownScrollArea(tab);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The body starts without a parent; setWidget makes the scroll area its owner. Callers reach it
  // through widget() and fill it there.
  auto* body = new QWidget;
  body->setObjectName(QString::fromLatin1(name));
  scroll->setWidget(body);
  return scroll;
}

}  // namespace

AncientCoursePage::AncientCoursePage(std::shared_ptr<AppController> controller, const QString& languageCode,
                                     QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), language_(courseLanguageFor(languageCode)) {
  setObjectName(QStringLiteral("ancient-course-page"));
  setAutoFillBackground(true);
  const bool greek = isGreekCourse(language_);
  // The course's own font for its script, used for the lesson text, letter cards, practice field
  // and letter keys. Inline words in the lesson body choose theirs in refreshLesson.
  font_ = greek ? QStringLiteral("GentiumPlus") : QStringLiteral("NotoSerifHebrew");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(makePageHeader(this, courseFixed(greek ? "헬라어" : "히브리어") + courseFixed(" · 읽기 · 쓰기 · 듣기"),
                                  QStringLiteral("course-title"))
                       .bar);
  // The text restore() may return is kept until the end of the constructor, so it is shown once
  // the page is complete.
  std::optional<QString> recovered;
  // Opening the files, building the session and restoring it share one handler: a standard
  // exception from any of these steps becomes the error text on the page.
  try {
    const QString folder = courseAssetsFolder();
    AncientCourse course = loadAncientCourse(folder, language_);
    resources_ = loadCourseResources(folder, language_);
    session_ = std::make_unique<AncientCourseSession>(std::move(course),
                                                      std::make_unique<CourseProgressStore>(*controller_, language_));
    recovered = session_->restore();
    session_->store().watchWrites([this](const QFuture<bool>& written) { tellRefusedRecordWrite(this, written); });
  } catch (const std::exception& error) {
    // restore() can throw after the session was made. Dropping the session here lets the test of
    // session_ below stand for every failure, and loadError_ is then set as well.
    session_.reset();
    loadError_ = courseFixed("학습 자료를 열지 못했습니다: ") + QString::fromUtf8(error.what());
  }
  if (!session_) {
    auto* failure = courseLabel("course-load-error", *loadError_, this);
    failure->setAlignment(Qt::AlignCenter);
    outer->addWidget(failure, 1);
    // From here on the page has no tabs, pickers or player. Code that can run on such a page must
    // test session_ first, as goToLesson and the destructor do.
    return;
  }
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("ancient-course-tabs"));
  tabs_->setUsesScrollButtons(true);
  player_ = new CourseLecturePlayer(learningAssetFolders(controller_->supportDir, courseAssetsFolder()),
                                    [c = controller_.get()] { stopListening(*c); }, this);
  connect(player_, &CourseLecturePlayer::failed, this, guarded([this](const QString& text) { showStateSnackBar(text); }));
  // A tab's content is made when the tab first shows (the reading tab at once),
  // in its place among the tabs: moved there afterwards, every widget of it
  // would be styled a second time.
  const auto addTab = [this](const QString& title, std::function<QWidget*(QWidget*)> make) {
    // The tab widget takes ownership of this empty holder in addTab. Holder and maker are pushed
    // together, so one index serves the tab, tabHolders_ and tabMakers_.
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    tabs_->addTab(tab, title);
    tabHolders_.push_back(tab);
    tabMakers_.push_back(std::move(make));
  };
  addTab(courseFixed("읽기 과정"), [this](QWidget* tab) { return buildReadingTab(tab); });
  addTab(courseFixed("쓰기 연습"), [this](QWidget* tab) { return buildWritingTab(tab); });
  addTab(courseFixed("듣기 강좌"), [this](QWidget* tab) { return new CourseResourceBrowser(*this, controller_, true, tab); });
  addTab(courseFixed("자료실"), [this](QWidget* tab) { return new CourseResourceBrowser(*this, controller_, false, tab); });
  // The first tab became current while it was added, before currentChanged was connected, so it
  // has to be made by hand. It must also come before refreshLesson below, which uses the reading
  // tab's widgets without testing them.
  makeTab(0);
  connect(tabs_, &QTabWidget::currentChanged, this, guarded([this](int index) { makeTab(index); }));
  outer->addWidget(tabs_, 1);
  refreshLesson();
  if (recovered) showStateSnackBar(*recovered);
}

// Builds a tab's content the first time its index is shown. The index may be -1, which Qt reports
// when no tab is current, and a tab already made has an empty maker; both return without doing
// anything.
void AncientCoursePage::makeTab(int index) {
  if (index < 0 || index >= static_cast<int>(tabMakers_.size()) || !tabMakers_[index]) return;
  // The maker is taken out before it runs, so a later visit, or a call that comes in during the
  // build, cannot create the content twice.
  const auto make = std::exchange(tabMakers_[index], nullptr);
  QWidget* content = make(tabHolders_[index]);
  tabHolders_[index]->layout()->addWidget(content);
  showChild(content);
  // Index 1 is the writing tab. Its model, input and message are built empty, and lessons or
  // letters may have been chosen before it existed, so they are taken from the session now.
  if (index == 1) refreshPractice();
}

AncientCoursePage::~AncientCoursePage() {
  // The session's store writes what is pending, with no page left to tell.
  if (session_) session_->store().watchWrites(nullptr);
}

void AncientCoursePage::showStateSnackBar(const QString& text) { appMessenger().show(text); }

// Builds the reading tab with its lesson labels still empty; refreshLesson fills them from the
// current lesson. The memo and the letter cards are filled here, since refreshLesson does not
// touch them.
QWidget* AncientCoursePage::buildReadingTab(QWidget* tab) {
  QScrollArea* scroll = courseScroll(tab, "course-reading-tab");
  QWidget* body = scroll->widget();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 12, 16, 24);
  column->setSpacing(12);
  progressLine_ = courseLabel("course-progress-line", {}, body, 15, true);
  column->addWidget(progressLine_);
  lessonPicker_ = new QComboBox(body);
  lessonPicker_->setObjectName(QStringLiteral("course-lesson-picker"));
  for (const CourseLesson& lesson : session_->course().lessons) lessonPicker_->addItem(lesson.title);
  // activated reports only a choice by the user. The setCurrentIndex call in refreshLesson
  // therefore does not lead back into goToLesson.
  connect(lessonPicker_, &QComboBox::activated, this, guarded([this](int index) { goToLesson(index); }));
  column->addWidget(lessonPicker_);

  QVBoxLayout* card = nullptr;
  column->addWidget(courseCard(body, &card));
  lessonTitle_ = courseLabel("course-lesson-title", {}, body, 18, true);
  lessonBody_ = courseLabel("course-lesson-body", {}, body, 17);
  lessonText_ = courseLabel("course-lesson-text", {}, body);
  lessonText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont textFont(font_);
  textFont.setPixelSize(30);
  lessonText_->setFont(textFont);
  lessonText_->setLayoutDirection(isGreekCourse(language_) ? Qt::LeftToRight : Qt::RightToLeft);
  // In a right-to-left widget Qt mirrors AlignRight to the left side; AlignAbsolute turns that
  // off, so Hebrew really sits at the right edge.
  lessonText_->setAlignment(isGreekCourse(language_) ? Qt::Alignment(Qt::AlignLeft) : (Qt::AlignRight | Qt::AlignAbsolute));
  lessonMeaning_ = courseLabel("course-lesson-meaning", {}, body);
  doneBox_ = new QCheckBox(courseFixed("이 단원을 학습했습니다"), body);
  doneBox_->setObjectName(QStringLiteral("course-lesson-done"));
  // toggled also fires for changes made in code, so refreshLesson blocks it while it sets the box.
  // After a user's click the refresh brings the count of finished lessons up to date.
  connect(doneBox_, &QCheckBox::toggled, this, guarded([this](bool on) {
            session_->setDone(on);
            refreshLesson();
          }));
  for (QWidget* w : std::initializer_list<QWidget*>{lessonTitle_, lessonBody_, lessonText_, lessonMeaning_, doneBox_})
    card->addWidget(w);
  auto* steps = new QHBoxLayout;
  previous_ = new QPushButton(courseFixed("이전 단원"), body);
  previous_->setObjectName(QStringLiteral("course-previous"));
  next_ = new QPushButton(courseFixed("다음 단원"), body);
  next_->setObjectName(QStringLiteral("course-next"));
  setButtonStyle(next_, "filled");
  // The neighbouring index is not checked here; refreshLesson disables this button on the first
  // lesson and the other one on the last.
  connect(previous_, &QPushButton::clicked, this, guarded([this] { goToLesson(session_->lessonIndex() - 1); }));
  connect(next_, &QPushButton::clicked, this, guarded([this] { goToLesson(session_->lessonIndex() + 1); }));
  steps->addWidget(previous_);
  steps->addStretch(1);
  steps->addWidget(next_);
  card->addLayout(steps);

  QVBoxLayout* memoCard = nullptr;
  column->addWidget(courseCard(body, &memoCard));
  memoCard->addWidget(courseLabel("course-memo-title", courseFixed("나의 학습 메모 · 이 기기에 저장"), body, 15, true));
  memo_ = new QPlainTextEdit(body);
  memo_->setObjectName(QStringLiteral("course-memo"));
  memo_->setPlaceholderText(courseFixed("오늘 배운 뜻과 질문을 적어 보세요."));
  // Set before textChanged is connected, so showing the stored memo does not hand it back to the
  // session as a new edit.
  memo_->setPlainText(session_->memo());
  memo_->setMinimumHeight(110);
  connect(memo_, &QPlainTextEdit::textChanged, this, guarded([this] { session_->setMemo(memo_->toPlainText()); }));
  memoCard->addWidget(memo_);
  memoCard->addWidget(courseLabel("course-memo-note",
                                  courseFixed("단원 진도·메모·쓰기판은 기기에 저장됩니다. 동기화 대상에는 포함되지 않습니다."),
                                  body, 12));

  column->addWidget(courseLabel("course-letters-heading",
                                courseFixed("문자와 부호 · 카드를 누르면 쓰기 연습의 본보기가 됩니다."), body, 15, true));
  auto* lettersBox = new QWidget(body);
  auto* flow = new FlowLayout(lettersBox, 8, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const CourseLetter& letter : session_->course().letters) {
    auto* card = new ContentButton(lettersBox);
    card->setObjectName(QStringLiteral("course-letter-card"));
    card->setFixedWidth(190);
    // The glyph is kept as a property because the card itself has no text; its labels carry what
    // is seen.
    card->setProperty("glyph", letter.glyph);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(10, 8, 10, 8);
    auto* glyph = new QLabel(letter.glyph, card);
    QFont glyphFont(font_);
    glyphFont.setPixelSize(28);
    glyph->setFont(glyphFont);
    // The labels cover most of the card. Letting the mouse pass through them makes a click on the
    // glyph, name or sound reach the button.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    cardColumn->addWidget(glyph);
    auto* line = new QLabel(letter.name + QStringLiteral(" · ") + letter.roman, card);
    line->setWordWrap(true);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    cardColumn->addWidget(line);
    auto* sound = courseLabel("course-letter-sound", letter.sound, card, 12);
    sound->setAttribute(Qt::WA_TransparentForMouseEvents);
    cardColumn->addWidget(sound);
    // The click handler outlives this loop, so it holds its own copy of the glyph and not a
    // reference to the loop's letter.
    const QString g = letter.glyph;
    // The choice is stored in the session, so it also works before the writing tab exists:
    // refreshPractice returns early then, and makeTab shows the chosen letter later.
    connect(card, &QPushButton::clicked, this, guarded([this, g] {
              session_->chooseLetter(g);
              refreshPractice();
              showStateSnackBar(courseFixed("쓰기 연습 탭에서 선택한 글자를 연습하세요."));
            }));
    flow->addWidget(card);
  }
  column->addWidget(lettersBox);
  column->addWidget(courseLabel(
      "course-closing-note",
      courseFixed("한국어 소리 표기는 근사치입니다. 헬라어 강좌는 Erasmian 계열 교실 발음이며, 히브리어는 강좌의 교육용 발음을 "
                  "따릅니다. 티베리아 복원 녹음은 별도의 역사적 전통을 보여 주는 심화 자료입니다. 고대 발음의 유일한 복원으로 보지 "
                  "마세요."),
      body, 12));
  column->addStretch(1);
  return scroll;
}

// Builds the practice card with its letter keys, then the handwriting card. What is typed and
// checked lives in the session, and refreshPractice brings the model, input and message from
// there.
QWidget* AncientCoursePage::buildWritingTab(QWidget* tab) {
  QScrollArea* scroll = courseScroll(tab, "course-writing-tab");
  QWidget* body = scroll->widget();
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 12, 16, 24);
  column->setSpacing(12);
  const bool greek = isGreekCourse(language_);
  QVBoxLayout* card = nullptr;
  column->addWidget(courseCard(body, &card));
  card->addWidget(courseLabel("course-practice-heading", courseFixed("본보기 · 읽기 과정에서 단원 또는 문자를 선택하세요."), body));
  model_ = courseLabel("course-practice-model", {}, body);
  QFont modelFont(font_);
  modelFont.setPixelSize(30);
  model_->setFont(modelFont);
  model_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The course's script decides the direction of the model, the input and the key rows alike,
  // whatever direction the rest of the page has.
  model_->setLayoutDirection(greek ? Qt::LeftToRight : Qt::RightToLeft);
  model_->setAlignment(greek ? Qt::Alignment(Qt::AlignLeft) : (Qt::AlignRight | Qt::AlignAbsolute));
  card->addWidget(model_);
  card->addWidget(courseLabel("course-practice-label", courseFixed("보고 쓰기 / 받아쓰기"), body, 13));
  input_ = new QLineEdit(body);
  input_->setObjectName(QStringLiteral("course-practice-input"));
  input_->setPlaceholderText(courseFixed("아래 문자판 또는 키보드로 입력"));
  QFont inputFont(font_);
  inputFont.setPixelSize(28);
  input_->setFont(inputFont);
  // The theme's style sheet sets the fields' and buttons' type; the course's letters keep their own.
  input_->setStyleSheet(QStringLiteral("QLineEdit { font-family: '%1'; font-size: 28px; }").arg(font_));
  input_->setLayoutDirection(greek ? Qt::LeftToRight : Qt::RightToLeft);
  // Runs for typing and for the setText calls of the letter and space keys, so the session follows
  // every way of input. Only refreshPractice blocks it.
  connect(input_, &QLineEdit::textChanged, this, guarded([this](const QString& text) { session_->setPracticeInput(text); }));
  card->addWidget(input_);
  strict_ = new QCheckBox(courseFixed("모음·악센트·대소문자까지 확인"), body);
  strict_->setObjectName(QStringLiteral("course-strict-check"));
  setSwitchLook(strict_);
  // The stored choice is set before the signal is connected, so building the tab does not write it
  // back.
  strict_->setChecked(session_->strictCheck());
  connect(strict_, &QCheckBox::toggled, this, guarded([this](bool on) { session_->setStrictCheck(on); }));
  card->addWidget(strict_);
  card->addWidget(courseLabel("course-strict-note", courseFixed("끄면 기본 글자만 비교합니다. 어말형은 구분합니다."), body, 12));
  auto* buttons = new QHBoxLayout;
  auto* check = new QPushButton(courseFixed("확인"), body);
  check->setObjectName(QStringLiteral("course-check"));
  setButtonStyle(check, "filled");
  auto* clear = new QPushButton(courseFixed("입력 지우기"), body);
  clear->setObjectName(QStringLiteral("course-clear-input"));
  auto* back = new QPushButton(courseFixed("현재 단원으로"), body);
  back->setObjectName(QStringLiteral("course-back-to-lesson"));
  // check() leaves its outcome in the session; the refresh reads it through checkMessage() and
  // shows the message line.
  connect(check, &QPushButton::clicked, this, guarded([this] {
            session_->check();
            refreshPractice();
          }));
  connect(clear, &QPushButton::clicked, this, guarded([this] {
            session_->clearPracticeInput();
            refreshPractice();
          }));
  connect(back, &QPushButton::clicked, this, guarded([this] {
            session_->backToLesson();
            refreshPractice();
          }));
  buttons->addWidget(check);
  buttons->addWidget(clear);
  buttons->addWidget(back);
  buttons->addStretch(1);
  card->addLayout(buttons);
  message_ = courseLabel("course-check-message", {}, body, 15, true);
  card->addWidget(message_);
  auto* keys = new QWidget(body);
  keys->setLayoutDirection(greek ? Qt::LeftToRight : Qt::RightToLeft);
  // The selector names the letter keys by object name, so the space key in the same box keeps the
  // theme's type.
  keys->setStyleSheet(QStringLiteral("QPushButton#course-letter-key { font-family: '%1'; font-size: 22px; }").arg(font_));
  auto* flow = new FlowLayout(keys, 4, 4);
  flow->setContentsMargins(0, 0, 0, 0);
  QFont keyFont(font_);
  keyFont.setPixelSize(22);
  for (const QString& key : letterPadKeys(language_)) {
    // A lone combining mark is shown on a dotted circle so that it can be seen.
    const bool mark = key.size() == 1 && key.at(0).category() == QChar::Mark_NonSpacing;
    // The circle belongs to the label only. The property and the click handler use the bare key,
    // so a key holding just U+05B0 shows two characters and types one.
    auto* button = new QPushButton(mark ? QString(QChar(0x25CC)) + key : key, keys);
    button->setObjectName(QStringLiteral("course-letter-key"));
    button->setProperty("key", key);
    button->setFont(keyFont);
    button->setMinimumSize(40, 42);
    button->setFocusPolicy(Qt::NoFocus);  // the input keeps its selection
    connect(button, &QPushButton::clicked, this, guarded([this, key] { typeKey(key); }));
    flow->addWidget(button);
  }
  auto* space = new QPushButton(courseFixed("공백"), keys);
  space->setObjectName(QStringLiteral("course-space-key"));
  space->setMinimumSize(40, 42);
  space->setFocusPolicy(Qt::NoFocus);
  // Unlike typeKey, this passes only the text, so neither the caret position nor a selection
  // affects where typeSpace puts the space.
  connect(space, &QPushButton::clicked, this, guarded([this] {
            const TextEdit edit = typeSpace(input_->text());
            input_->setText(edit.text);
            input_->setCursorPosition(edit.caret);
          }));
  flow->addWidget(space);
  card->addWidget(keys);

  QVBoxLayout* padCard = nullptr;
  column->addWidget(courseCard(body, &padCard));
  padCard->addWidget(courseLabel("course-pad-heading", courseFixed("손으로 따라 쓰기 · 마우스 / 펜 / 손가락"), body, 15, true));
  padCard->addWidget(courseLabel("course-pad-note",
                                 courseFixed("자유 연습판입니다. 필체를 자동 채점하지 않습니다. 마지막 연습판은 기기에 저장됩니다."),
                                 body, 12));
  pad_ = new WritingPad(*session_, font_, !greek, body);
  padCard->addWidget(pad_);
  auto* padButtons = new QHBoxLayout;
  auto* undo = new QPushButton(courseFixed("한 획 되돌리기"), body);
  undo->setObjectName(QStringLiteral("course-undo-stroke"));
  auto* wipe = new QPushButton(courseFixed("쓰기판 지우기"), body);
  wipe->setObjectName(QStringLiteral("course-clear-pad"));
  setButtonStyle(undo, "text");
  setButtonStyle(wipe, "text");
  // The strokes are changed in the session, which does not repaint the pad by itself here, so
  // update() follows. The same holds for wiping the pad.
  connect(undo, &QPushButton::clicked, this, guarded([this] {
            session_->undoStroke();
            pad_->update();
          }));
  connect(wipe, &QPushButton::clicked, this, guarded([this] {
            session_->clearPad();
            pad_->update();
          }));
  padButtons->addWidget(undo);
  padButtons->addWidget(wipe);
  padButtons->addStretch(1);
  padCard->addLayout(padButtons);
  column->addStretch(1);
  return scroll;
}

// Types a letter key into the input, replacing the selection if there is one. typeLetterKey works
// out the new text and caret from the old text and a range.
void AncientCoursePage::typeKey(const QString& key) {
  int start = -1, end = -1;
  if (input_->hasSelectedText()) {
    start = input_->selectionStart();
    // selectionEnd is the position just after the last selected character: with the second and
    // third characters selected, start is 1 and end is 3.
    end = input_->selectionEnd();
  } else {
    // Without a selection the range is empty and both ends are the caret, for example 2 and 2
    // after the second character.
    start = end = input_->cursorPosition();
  }
  const TextEdit edit = typeLetterKey(input_->text(), start, end, key);
  input_->setText(edit.text);
  // setText drops the selection and moves the caret to the end, so the caret is set last;
  // otherwise a key pressed in the middle of a word would send the next one to its end.
  input_->setCursorPosition(edit.caret);
}

void AncientCoursePage::goToLesson(int index) {
  // A page whose course failed to load has no session and no lesson widgets to refresh.
  if (!session_) return;
  session_->goToLesson(index);
  refreshLesson();
}

// Copies the current lesson into the reading tab and then refreshes the practice. It needs a
// session and a built reading tab, and it is safe to repeat because none of its changes reach the
// session.
void AncientCoursePage::refreshLesson() {
  const CourseLesson& lesson = session_->currentLesson();
  progressLine_->setText(courseFixed("한국어 기초 과정 · ") + QString::number(session_->doneLessons().size()) +
                         QStringLiteral("/") + QString::number(session_->lessonCount()) + courseFixed(" 완료"));
  lessonPicker_->setCurrentIndex(session_->lessonIndex());
  lessonTitle_->setText(lesson.title);
  // Inline letters and words in the Bible text's font of their script: a
  // breathing at the UI font's size reads as an accent.
  const QString greek = bibleFontFamily(*controller_, QStringLiteral("grc")).value_or(QStringLiteral("GentiumPlus"));
  // Hebrew words get the same treatment, falling back to the bundled family name when no Bible
  // font is given for the script.
  const QString hebrew = bibleFontFamily(*controller_, QStringLiteral("hbo")).value_or(QStringLiteral("NotoSerifHebrew"));
  // Set explicitly so that Qt reads the text as HTML and does not guess the format from its
  // content.
  lessonBody_->setTextFormat(Qt::RichText);
  lessonBody_->setText(withOriginalScriptFonts(lesson.body, greek, hebrew));
  lessonText_->setText(lesson.text);
  lessonMeaning_->setTextFormat(Qt::RichText);
  lessonMeaning_->setText(withOriginalScriptFonts(lesson.meaning, greek, hebrew));
  {
    // Without the block, moving from a finished lesson to an unfinished one would fire toggled,
    // which calls setDone and enters this method again.
    const QSignalBlocker block(doneBox_);
    doneBox_->setChecked(session_->isDone(lesson.id));
  }
  previous_->setEnabled(session_->lessonIndex() >= 1);
  // With three lessons, index 0 allows only the next one, index 1 both directions and index 2 only
  // the previous one.
  next_->setEnabled(session_->lessonIndex() < session_->lessonCount() - 1);
  refreshPractice();
}

void AncientCoursePage::refreshPractice() {
  if (!model_) return;  // the writing tab is made on its first show
  model_->setText(session_->practiceModelText());
  // The field is rewritten only when it differs, because setText would move the caret to the end.
  // The block keeps the session's own text from being sent back to it as new input.
  if (input_->text() != session_->practiceInput()) {
    const QSignalBlocker block(input_);
    input_->setText(session_->practiceInput());
  }
  message_->setText(session_->checkMessage().value_or(QString()));
  // The line is hidden when there is no message, so it takes no room in the card.
  message_->setVisible(session_->checkMessage().has_value());
  if (pad_) pad_->update();
}

// The route's text is the language code, which the constructor turns into a course language. The
// page is made without a parent, so the caller has to give it one or delete it.
QWidget* makeAncientCoursePage(const std::shared_ptr<AppController>& controller, const RouteArgs& args) {
  return new AncientCoursePage(controller, args.text);
}

}  // namespace tarvene
