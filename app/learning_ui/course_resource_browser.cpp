/*
 * Builds one scrolling tab that filters a list of course entries and acts on the one clicked: a
 * lecture goes to the page's player, another entry opens in the program or is handed to an outside
 * application. The filter controls write into one shared filter, and the rows are rebuilt from
 * that filter and the page's resources. On the lectures tab the card's controls send commands to
 * the player, and the player's changed signal brings its state back through a single refresh. That
 * refresh blocks the controls' signals, so showing a state does not send it back as a command.
 * Failure texts end in the page's snack bar.
 */
#include "learning_ui/course_resource_browser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/platform/plugins.h"
#include "core/routes.h"
#include "core/ui/chip.h"
#include "core/ui/list_row.h"
#include "core/ui/print_service.h"
#include "core/ui/theme.h"
#include "core/ui/shown_scroll_area.h"
#include "learning/ancient_course.h"
#include "learning_ui/ancient_course_page.h"
#include "learning_ui/chapter_vocab_page.h"
#include "learning_ui/course_lecture_player.h"
#include "learning_ui/language_bibles.h"
#include "learning_ui/learning_page_parts.h"
#include "modules/module_manager.h"

namespace tarvene {

namespace {

// The tab's texts are UTF-8 literals shown as written; no translation lookup happens here.
QString browserFixed(const char* text) { return QString::fromUtf8(text); }

}  // namespace

// The order of construction matters: refreshList and refreshPlayer use their widgets without null
// checks, so each is first called after what it touches exists. On the resources tab the card's
// pointers stay null, and refreshPlayer is neither connected nor called.
CourseResourceBrowser::CourseResourceBrowser(AncientCoursePage& page, std::shared_ptr<AppController> controller,
                                             bool lectures, QWidget* parent)
    : QWidget(parent), page_(page), controller_(std::move(controller)), lectures_(lectures) {
  setObjectName(lectures ? QStringLiteral("course-lectures-tab") : QStringLiteral("course-resources-tab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 12, 16, 24);
  column->setSpacing(10);
  search_ = new QLineEdit(body);
  search_->setObjectName(QStringLiteral("course-resource-search"));
  search_->setClearButtonEnabled(true);
  connect(search_, &QLineEdit::textChanged, this, guarded([this](const QString& text) {
            filter_.query = text;
            refreshList();
          }));
  column->addWidget(search_);
  auto* filters = new QHBoxLayout;
  auto* newOnly = new QCheckBox(browserFixed("이번 추가 자료"), body);
  newOnly->setObjectName(QStringLiteral("course-filter-new"));
  auto* offline = new QCheckBox(browserFixed("오프라인 자료"), body);
  offline->setObjectName(QStringLiteral("course-filter-offline"));
  auto* level = new QComboBox(body);
  level->setObjectName(QStringLiteral("course-filter-level"));
  // The prefixed label is for display; the bare level travels as the item's data, and that is what
  // goes into the filter.
  for (const QString& l : resourceLevels()) level->addItem(browserFixed("수준: ") + l, l);
  connect(newOnly, &QCheckBox::toggled, this, guarded([this](bool on) {
            filter_.newOnly = on;
            refreshList();
          }));
  connect(offline, &QCheckBox::toggled, this, guarded([this](bool on) {
            filter_.offlineOnly = on;
            refreshList();
          }));
  connect(level, &QComboBox::activated, this, guarded([this, level](int index) {
            filter_.level = level->itemData(index).toString();
            refreshList();
          }));
  filters->addWidget(newOnly);
  filters->addWidget(offline);
  filters->addWidget(level);
  filters->addStretch(1);
  column->addLayout(filters);
  empty_ = new QLabel(browserFixed("조건에 맞는 자료가 없습니다. 검색어나 필터를 변경하세요."), body);
  empty_->setObjectName(QStringLiteral("course-resource-empty"));
  empty_->setWordWrap(true);
  column->addWidget(empty_);

  if (lectures_) {
    QVBoxLayout* player = nullptr;
    // The frame hands back its inner layout through the last argument, and the card's contents go
    // into that layout.
    QFrame* card = panelCardFrame("course-player-card", body, QMargins(16, 14, 16, 14), -1, &player);
    current_ = new QLabel(card);
    current_->setObjectName(QStringLiteral("course-player-current"));
    current_->setWordWrap(true);
    player->addWidget(current_);
    auto* controls = new QHBoxLayout;
    pause_ = new QPushButton(card);
    pause_->setObjectName(QStringLiteral("course-player-pause"));
    stop_ = new QPushButton(card);
    stop_->setObjectName(QStringLiteral("course-player-stop"));
    stop_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    stop_->setToolTip(browserFixed("정지"));
    stop_->setAccessibleName(browserFixed("정지"));
    slider_ = new QSlider(Qt::Horizontal, card);
    slider_->setObjectName(QStringLiteral("course-player-slider"));
    time_ = new QLabel(card);
    time_->setObjectName(QStringLiteral("course-player-time"));
    controls->addWidget(pause_);
    controls->addWidget(stop_);
    controls->addWidget(slider_, 1);
    controls->addWidget(time_);
    player->addLayout(controls);
    auto* options = new QHBoxLayout;
    speed_ = new QComboBox(card);
    speed_->setObjectName(QStringLiteral("course-player-speed"));
    // A whole rate keeps one decimal, so 1 reads "1.0", while a rate of 1.25 would read "1.25".
    // The number itself is the item's data, where setRate and findData pick it up.
    for (double rate : CourseLecturePlayer::rates())
      speed_->addItem((rate == std::floor(rate) ? QString::number(rate, 'f', 1) : QString::number(rate)) +
                          browserFixed(" 배속"),
                      rate);
    repeat_ = new QCheckBox(browserFixed("반복"), card);
    repeat_->setObjectName(QStringLiteral("course-player-repeat"));
    setSwitchLook(repeat_);
    options->addWidget(speed_);
    options->addWidget(repeat_);
    options->addStretch(1);
    player->addLayout(options);
    auto* hint = new QLabel(browserFixed("강의는 1강부터 시작하세요. 처음에는 공식 영상의 그림과 동작을 함께 보고 음성으로 복습하면 좋습니다."), card);
    hint->setObjectName(QStringLiteral("course-player-hint"));
    hint->setWordWrap(true);
    player->addWidget(hint);
    column->addWidget(card);
    // The pointer is taken once and captured by the handlers below, so the page has to keep this
    // player for as long as the tab lives.
    CourseLecturePlayer* lecture = page_.lecturePlayer();
    // The button's look is not touched here: it is set in refreshPlayer, which runs on the
    // player's changed signal.
    connect(pause_, &QPushButton::clicked, this, guarded([this, lecture] {
              if (auto failure = lecture->togglePause()) page_.showStateSnackBar(*failure);
            }));
    // Stopping reports its own failure here: it never reaches the program's error hooks.
    connect(stop_, &QPushButton::clicked, this, [this, lecture] {
      QString failure;
      // Unlike the other commands, stop() reports by throwing. The return after it leaves the
      // snack bar below to the two catch paths.
      try {
        lecture->stop();
        return;
      } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
      } catch (...) {
        // Something thrown that is not a std::exception has no text of its own, but it must not
        // leave the slot either, as Qt does not support exceptions passing through its signal
        // delivery.
        failure = browserFixed("알 수 없는 오류");
      }
      page_.showStateSnackBar(browserFixed("정지 실패: ") + failure);
    });
    // Every change the learner makes, also while dragging; the panel's own updates are blocked.
    connect(slider_, &QSlider::valueChanged, this, guarded([this, lecture](int value) {
              if (auto failure = lecture->seek(value)) page_.showStateSnackBar(*failure);
            }));
    // The refresh afterwards shows the rate the player really has, so a refused choice does not
    // stay in the box.
    connect(speed_, &QComboBox::activated, this, guarded([this, lecture](int index) {
              if (auto failure = lecture->setRate(speed_->itemData(index).toDouble())) page_.showStateSnackBar(*failure);
              refreshPlayer();
            }));
    // toggled fires for setChecked as well as for a click, which is why refreshPlayer blocks the
    // box before setting it.
    connect(repeat_, &QCheckBox::toggled, this, guarded([this, lecture](bool on) {
              if (auto failure = lecture->setRepeat(on)) page_.showStateSnackBar(*failure);
              refreshPlayer();
            }));
    connect(lecture, &CourseLecturePlayer::changed, this, guarded([this] { refreshPlayer(); }));
    // The changed signal reports later changes only, so the card takes the player's present state
    // once by hand.
    refreshPlayer();
  }
  auto* listBox = new QWidget(body);
  list_ = new QVBoxLayout(listBox);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(8);
  column->addWidget(listBox);
  // The stretch takes the spare height, so a short list stays at the top instead of spreading out.
  column->addStretch(1);
  auto* scroll = new ShownScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area takes ownership of body, which was made without a parent.
  scroll->setWidget(body);
  outer->addWidget(scroll);
  refreshList();
}

void CourseResourceBrowser::setFilter(const ResourceFilter& filter) {
  filter_ = filter;
  refreshList();
}

// Filters anew and rebuilds each row; no row is reused. shown_ afterwards holds the entries on
// screen in their order.
void CourseResourceBrowser::refreshList() {
  shown_ = filterCourseResources(page_.resources(), lectures_, filter_);
  // The number of matches sits in the placeholder, which Qt shows while the field is empty: 12
  // lectures end it in "12개".
  search_->setPlaceholderText(browserFixed(lectures_ ? "강의 제목 검색 · " : "교재·사전·공식 자료 검색 · ") +
                              QString::number(shown_.size()) + browserFixed("개"));
  empty_->setVisible(shown_.empty());
  // takeAt gives up the layout item but not its widget, so the two are disposed of separately.
  // deleteLater leaves a row alive until the event loop runs again, in case it is still delivering
  // an event.
  while (QLayoutItem* old = list_->takeAt(0)) {
    if (QWidget* w = old->widget()) w->deleteLater();
    delete old;
  }
  for (const CourseResource& entry : shown_) {
    QStringList lines;
    // This label follows from the entry alone; neither the disk nor the installed modules are
    // asked. openResource can therefore still find a file absent and turn to the official address.
    lines << (entry.file || entry.module || entry.route ? browserFixed("오프라인 저장") : browserFixed("공식 사이트 연결")) +
                 QStringLiteral(" · ") + entry.author;
    lines << entry.license;
    QString levelLine = entry.level.value_or(browserFixed("수준 미분류")) + QStringLiteral(" · ") +
                        entry.category.value_or(browserFixed("종합"));
    if (entry.description) levelLine += QLatin1Char('\n') + *entry.description;
    lines << levelLine;
    const IconKind icon = entry.isLecture() ? IconKind::splitView : IconKind::book;
    auto* row = new ListRow(icon, entry.title, lines.join(QLatin1Char('\n')));
    row->setObjectName(QStringLiteral("course-resource-entry"));
    row->setSurface(ListRow::Surface::card);
    row->subtitleLabel()->setWordWrap(true);
    auto* menu = new QToolButton(row);
    menu->setObjectName(QStringLiteral("course-resource-links"));
    menu->setText(QStringLiteral("⋯"));
    menu->setToolTip(browserFixed("출처와 이용 조건"));
    menu->setPopupMode(QToolButton::InstantPopup);
    auto* links = new QMenu(menu);
    // The handlers keep their own copy, because `entry` refers into shown_, which the next
    // refreshList replaces.
    const CourseResource e = entry;
    links->addAction(browserFixed("공식 출처 열기"), this, guarded([this, e] { openLink(e, false); }));
    links->addAction(browserFixed("이용 조건 확인"), this, guarded([this, e] { openLink(e, true); }));
    menu->setMenu(links);
    row->setTrailing(menu);
    connect(row, &ListRow::clicked, this, guarded([this, e] { activate(e); }));
    list_->addWidget(row);
  }
}

// Copies the player's state into the card, never the other way. Needs the card's widgets, so it
// belongs to the lectures tab.
void CourseResourceBrowser::refreshPlayer() {
  CourseLecturePlayer* lecture = page_.lecturePlayer();
  // True while paused as well: what counts is that a lecture is in the player, so pause and stop
  // stay usable.
  const bool playing = lecture->currentLecture().has_value();
  current_->setText(lecture->currentLecture().value_or(browserFixed("강의를 선택하면 이곳에서 재생합니다.")));
  const QString pauseText = browserFixed(lecture->paused() ? "계속 듣기" : "잠시 멈춤");
  pause_->setIcon(style()->standardIcon(lecture->paused() ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
  pause_->setToolTip(pauseText);
  pause_->setAccessibleName(pauseText);
  pause_->setEnabled(playing);
  stop_->setEnabled(playing);
  slider_->setEnabled(playing);
  const qint64 duration = lecture->duration();
  {
    // setRange and setValue can both emit valueChanged, which is connected to seek. Without the
    // block, showing a new position would seek the player to it.
    const QSignalBlocker block(slider_);
    // The range is never narrower than 0 to 1, also while the duration is 0. It is cut at INT_MAX
    // because the slider counts in int, which in milliseconds is about 596 hours.
    slider_->setRange(0, static_cast<int>(std::min<qint64>(duration < 1 ? 1 : duration, INT_MAX)));
    // While the learner holds the handle it is left alone, or playback would pull it away.
    if (!slider_->isSliderDown())
      slider_->setValue(static_cast<int>(std::clamp<qint64>(lecture->position(), 0, slider_->maximum())));
  }
  // The text uses the player's own numbers, so a duration of 0 is shown as 0 and not as the
  // slider's 1.
  time_->setText(formatPlayTime(std::chrono::milliseconds(lecture->position())) + QStringLiteral(" / ") +
                 formatPlayTime(std::chrono::milliseconds(duration)));
  const QSignalBlocker blockRepeat(repeat_);
  repeat_->setChecked(lecture->repeat());
  const QSignalBlocker blockRate(speed_);
  // The item is found by its stored rate; one that is not in the list gives -1, and the box then
  // shows no choice.
  speed_->setCurrentIndex(speed_->findData(lecture->rate()));
}

// The kind of tab decides, not the entry: whatever is activated on the lectures tab goes to the
// player.
void CourseResourceBrowser::activate(const CourseResource& entry) {
  if (lectures_) {
    if (auto failure = page_.lecturePlayer()->play(entry)) page_.showStateSnackBar(*failure);
    return;
  }
  openResource(entry);
}

// Tries route, module, then file or address. The first one the entry names settles it: a route
// that does not open or a module not installed gives a message and does not fall through to the
// next.
void CourseResourceBrowser::openResource(const CourseResource& entry) {
  try {
    // The program's own modules and screens open in the program.
    if (entry.route) {
      if (!routeTable().open(this, *entry.route, controller_, {entry.routeText.value_or(QString()), {}}))
        page_.showStateSnackBar(browserFixed("자료를 열 수 없습니다. 출처 주소를 확인해 주세요."));
      return;
    }
    if (entry.module) {
      // Having no module manager counts the same as the module not being installed.
      const InstalledModule* record =
          controller_->moduleManager ? controller_->moduleManager->installedRecord(*entry.module) : nullptr;
      if (!record) {
        page_.showStateSnackBar(browserFixed("이 자료는 아직 받지 않았습니다. 자료 화면에서 먼저 받아 주세요."));
        return;
      }
      // The installed record's type picks the screen. The dictionary and vocabulary screens are
      // told which module to show, the lexicon screen is not. A bible leaves this true, since a
      // full set of parallels has its own message; an unknown type ends as not opened.
      bool opened = true;
      if (record->type == QLatin1String("bible")) {
        if (readBibleInParallel(*controller_, *entry.module) == ParallelOutcome::full)
          page_.showStateSnackBar(parallelsFullText());
      } else if (record->type == QLatin1String("lexicon")) {
        opened = routeTable().open(this, QStringLiteral("original/lexicon"), controller_) != nullptr;
      } else if (record->type == QLatin1String("dictionary")) {
        opened = routeTable().open(this, QStringLiteral("dictionary/screen"), controller_,
                                   {{}, {{QStringLiteral("dictionary"), *entry.module}}}) != nullptr;
      } else if (record->type == QLatin1String("vocab")) {
        opened = routeTable().open(this, QString::fromLatin1(kChapterVocabularyRoute), controller_,
                                   {*entry.module, {{QStringLiteral("start"), 0}}}) != nullptr;
      } else {
        opened = false;
      }
      if (!opened) page_.showStateSnackBar(browserFixed("자료를 열 수 없습니다. 출처 주소를 확인해 주세요."));
      return;
    }
    const QString path =
        locateLearningAssetFile(learningAssetFolders(controller_->supportDir, courseAssetsFolder()), entry);
    const auto& urls = platform::plugins().urls;
    // The local file wins when the entry names one and it is there as a regular file; otherwise
    // the official address is opened.
    const QUrl target = entry.file && QFileInfo(path).isFile() ? QUrl::fromLocalFile(path) : QUrl(entry.source);
    if (!urls || !target.isValid() || !urls->openUrl(target))
      page_.showStateSnackBar(browserFixed("자료를 열 수 없습니다. 출처 주소를 확인해 주세요."));
  } catch (const std::exception& error) {
    page_.showStateSnackBar(browserFixed("자료 열기 실패: ") + QString::fromUtf8(error.what()));
  }
}

void CourseResourceBrowser::openLink(const CourseResource& entry, bool license) {
  // `license` chooses the address of the terms over that of the source. An address without a
  // scheme has an empty one here and ends in the failure text, as "file" does.
  const QUrl url(license ? entry.licenseUrl : entry.source);
  const auto& urls = platform::plugins().urls;
  const QString scheme = url.scheme().toLower();
  // Only web addresses: a list entry must never start a local program.
  if (!urls || !url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
      !urls->openUrl(url))
    page_.showStateSnackBar(browserFixed("링크 열기 실패: ") + url.toString());
}

}  // namespace tarvene
