/*
 * Builds the cards shown under the language grid for one study language. studyPanelCards() decides
 * which cards apply and in what order; each builder reads the controller and the given resources
 * once and returns a widget without a parent, or null when it has nothing to show. The cards do
 * not update themselves, so a change shows only after they are built again. An entry that opens
 * another screen is made only when the route table has that route. Click handlers keep the shared
 * controller and copies of the ids they need, because they run long after the build.
 */
#include "learning_ui/study_panel_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/routes.h"
#include "core/ui/flow_layout.h"
#include "core/ui/fonts.h"
#include "core/ui/grouped_section.h"
#include "core/ui/icon_badge.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "core/ui/pill_button.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "learning/ancient_course.h"
#include "learning/modern_course.h"
#include "learning/vocab_book.h"
#include "learning/vocab_item_text.h"
#include "learning/vocab_module.h"
#include "learning/vocab_review.h"
#include "learning/word_helper_language.h"
#include "learning_ui/chapter_vocab_page.h"
#include "learning_ui/language_bibles.h"
#include "learning_ui/study_panel.h"
#include "modules/module_install.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"
#include "reader/data/original_text_bible.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

constexpr char kCardsGrammarRoute[] = "original/grammar-search";
constexpr char kCardsLexiconRoute[] = "original/lexicon";
// Both download entries lead here, the button of the vocabulary card and the row of the Bible
// card; neither starts a download itself.
constexpr char kCardsModuleManagerRoute[] = "section/library";

// Asked while a card is being built, so a route registered later gets its button only at the next
// build.
bool cardsRouteHas(AppController& controller, const char* id) {
  return routeTable().has(QString::fromLatin1(id), controller);
}

// `context` is the widget that was clicked, handed to the route table as the place the request
// comes from.
void cardsOpen(QWidget* context, const std::shared_ptr<AppController>& controller, const char* id,
               RouteArgs args = {}) {
  routeTable().open(context, QString::fromLatin1(id), controller, args);
}

// Bold is added to the font the label has after setTextRole(), so the role has to be set first.
// Labels wrap by default; a caller that needs a single line switches that off itself, as the
// best-score badge does.
QLabel* cardsLabel(const QString& text, QWidget* parent, TextRole role = TextRole::bodyMedium, bool bold = false) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  setTextRole(label, role);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

// QPushButton takes a single & as the mark of a shortcut key, which is why the text passes through
// literalAmpersands() first.
QPushButton* cardsButton(const QString& text, const char* name, bool filled, QWidget* parent) {
  auto* button = new QPushButton(literalAmpersands(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setCursor(Qt::PointingHandCursor);
  setButtonStyle(button, filled ? "filled" : "elevated");
  return button;
}

// A tile of the chapter card: an icon over a label of at most two lines, in
// the primary colour when it is the card's main action, else lightly tinted.
class StudyToolTile : public QAbstractButton {
 public:
  StudyToolTile(HomeIcon icon, const QString& label, bool primary, QWidget* parent)
      : QAbstractButton(parent), icon_(icon), primary_(primary) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Tiles share the row's width and keep a fixed height of 72, the height that paintEvent()
    // places the icon and the label for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  bool primary() const { return primary_; }
  QSize sizeHint() const override { return {96, 72}; }
  QSize minimumSizeHint() const override { return {64, 72}; }

 protected:
  // Draws the whole button itself. A tinted tile shows its state by opacity (0.10 idle, 0.16 under
  // the mouse, 0.22 pressed), while the primary one is already solid and only darkens when
  // pressed. The icon takes y 10 to 32 and the label starts at 36; at a height of 72 that leaves
  // 72 - 40 = 32 pixels for the text.
  void paintEvent(QPaintEvent*) override {
    const AppTheme& theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme.scheme.primary;
    if (!primary_)
      fill.setAlphaF(isDown() ? 0.22 : underMouse() ? 0.16 : 0.10);
    else if (isDown())
      fill = fill.darker(115);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const QColor ink = primary_ ? theme.scheme.onPrimary : theme.scheme.primary;
    p.drawPixmap(QRect(width() / 2 - 11, 10, 22, 22), homeIconPixmap(icon_, false, ink, 22, devicePixelRatioF()));
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRect(6, 36, width() - 12, height() - 40), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    if (hasFocus()) {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(theme.scheme.primary, 2));
      p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }
  }
  // The tint depends on underMouse(), so entering and leaving must ask for a repaint or the old
  // shade would stay.
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  HomeIcon icon_;
  bool primary_;
};

// One of the first six words: the term in semi-bold (in the Bible font of its
// language unless it is English), two blanks, the short meaning in the secondary ink.
QLabel* chapterWordChip(AppController& controller, const ChapterVocabItem& item, QWidget* parent) {
  const AppTheme& theme = currentTheme();
  QString termStyle = QStringLiteral("font-weight:600;");
  // The family name goes between single quotes in the style, so quotes within it are removed; one
  // left in would end the value early. Without a family the chip keeps the label's font.
  if (item.language != QLatin1String("en"))
    if (const auto family = bibleFontFamily(controller, item.language))
      termStyle += QStringLiteral("font-family:'%1';").arg(QString(*family).remove(QLatin1Char('\'')));
  // The short meanings are Korean: another UI language shows the term alone.
  QString text = QStringLiteral("<span style=\"%1\">%2</span>").arg(termStyle, item.term.toHtmlEscaped());
  // The label shows rich text, so the term and the meaning are escaped; a < in either would
  // otherwise be read as markup. Colour and meaning go in with one arg() call, because chained
  // calls could replace a %2 that came in with the first value.
  if (uiLang() == UiLang::ko)
    text += QStringLiteral("&nbsp;&nbsp;<span style=\"color:%1;\">%2</span>")
                .arg(theme.secondaryInk().name(), vocabShortMeaning(item.ko).toHtmlEscaped());
  auto* chip = new QLabel(text, parent);
  chip->setObjectName(QStringLiteral("study-chapter-vocab-chip"));
  chip->setTextFormat(Qt::RichText);
  // The label's text is markup, so the bare term is given as the accessible name.
  chip->setAccessibleName(item.term);
  setTextRole(chip, TextRole::bodyMedium);
  QColor tint = theme.scheme.primary;
  tint.setAlphaF(0.08);
  chip->setStyleSheet(
      QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 4px 9px; }").arg(cssRgba(tint)));
  return chip;
}

// The reader's chapter in the language's vocab module: its counts, first six
// words, the page's three tabs and the module's quiz progress. The module is
// opened and closed again at every build; a missing or unreadable module, or
// a running module job, leaves the card out.
QWidget* chapterVocabCard(const std::shared_ptr<AppController>& c, const StudyLanguage& language,
                          const QString& moduleId) {
  AppController& controller = *c;
  if (controller.state<ModuleJobState>().moduleBusy || !controller.moduleManager) return nullptr;
  const InstalledModule* record = controller.moduleManager->installedRecord(moduleId);
  if (!record) return nullptr;
  const ReaderState& reader = controller.state<ReaderState>();
  // The place as it is at build time. The tiles further down read the reader state again when
  // clicked.
  const int book = reader.book, chapter = reader.chapter;
  VocabModule module;
  std::vector<ChapterVocabItem> items;
  QString title;
  int chapters = 0;
  // Everything needed from the module is copied into locals here and the module is closed before a
  // widget is made. Loading or any of the reads may throw, so the catch closes it as well. As no
  // widget exists yet, returning null leaves nothing behind.
  try {
    loadVocabModule(module, controller.moduleManager->moduleFilePath(*record));
    items = vocabChapterItems(module, book, chapter);
    title = vocabModuleTitle(module, contentLanguageCode(controller)).value_or(localize("성경 단어장"));
    // Adds up the chapter counts of the books for the total of the progress bar: counts of 28 and
    // 16 give 44.
    for (const auto& [b, count] : vocabChapterCounts(module)) chapters += count;
    closeVocabModule(module);
  } catch (const std::exception&) {
    closeVocabModule(module);
    return nullptr;
  }
  const AppTheme& theme = currentTheme();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("study-chapter-vocab-card"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  auto* head = new QHBoxLayout;
  head->setSpacing(12);
  head->addWidget(new IconBadge(homeIcon(HomeIcon::abc, false, Qt::white), QColor(0x34C759), 30, content), 0,
                  Qt::AlignVCenter);
  auto* where = new QVBoxLayout;
  where->setSpacing(0);
  auto* caption = cardsLabel(localize("지금 읽는 장"), content, TextRole::labelSmall);
  caption->setProperty("inkRole", QStringLiteral("secondary"));
  where->addWidget(caption);
  // Without an entry in the book list the number stands in for the name.
  const std::optional<BookInfo> info = bookInfo(controller, book);
  auto* place = cardsLabel(localize("{0} {1}장", {info ? info->name : QString::number(book), QString::number(chapter)}),
                           content, TextRole::titleMedium, true);
  place->setObjectName(QStringLiteral("study-chapter-vocab-place"));
  where->addWidget(place);
  head->addLayout(where, 1);
  // With no best score for this chapter the badge is left out altogether, rather than showing 0.
  if (const auto best = vocabQuizBestScore(controller, moduleId, book, chapter)) {
    auto* score = new QWidget(content);
    score->setObjectName(QStringLiteral("study-chapter-vocab-best"));
    auto* line = new QHBoxLayout(score);
    line->setContentsMargins(8, 3, 10, 3);
    line->setSpacing(4);
    auto* seal = new QLabel(score);
    seal->setPixmap(moduleIcon(ModuleIcon::seal, QColor(0x34C759)).pixmap(16, 16));
    line->addWidget(seal);
    auto* text = cardsLabel(localize("최고 {0}점", {QString::number(*best)}), score, TextRole::labelMedium, true);
    text->setObjectName(QStringLiteral("study-chapter-vocab-best-text"));
    // cardsLabel() turned wrapping on; left on, the badge could break into two lines when the
    // place name beside it takes the room.
    text->setWordWrap(false);
    line->addWidget(text);
    QColor tint(0x34C759);
    tint.setAlphaF(0.14);
    score->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background to the badge. A style sheet also reaches child
    // widgets, so without it the icon and the text would each get their own tint.
    score->setStyleSheet(
        QStringLiteral("#study-chapter-vocab-best { background: %1; border-radius: 12px; }").arg(cssRgba(tint)));
    head->addWidget(score, 0, Qt::AlignVCenter);
  }
  column->addLayout(head);

  // Points into `items`, which must therefore stay unchanged until the chips are made. The
  // pointers are not kept after the build.
  std::vector<const ChapterVocabItem*> words;
  for (const ChapterVocabItem& item : items)
    if (item.kind == QLatin1String("w")) words.push_back(&item);
  // Whatever is not of kind "w" counts as an idiom: 14 items with 10 words leave 4.
  const auto idioms = items.size() - words.size();
  // Decides both whether the idiom count is shown and whether the idioms tile appears, so the two
  // agree.
  const bool idiomLanguage = isWordHelperLanguage(language.code);
  const QString idiomLabel = language.code == QLatin1String("zh") ? localize("성어") : localize("숙어");
  if (!items.empty()) {
    auto* counts = cardsLabel(idiomLanguage ? localize("단어 {0} · {1} {2}", {QString::number(words.size()), idiomLabel,
                                                                              QString::number(idioms)})
                                            : localize("낱말 {0}", {QString::number(words.size())}),
                              content, TextRole::bodySmall);
    counts->setObjectName(QStringLiteral("study-chapter-vocab-counts"));
    counts->setProperty("inkRole", QStringLiteral("secondary"));
    column->addWidget(counts);
    // A chapter can have idioms and no words; it then shows its counts without a row of chips.
    if (!words.empty()) {
      auto* chipsHost = new QWidget(content);
      chipsHost->setObjectName(QStringLiteral("study-chapter-vocab-chips"));
      auto* chips = new FlowLayout(chipsHost, 6, 6);
      chips->setContentsMargins(0, 0, 0, 0);
      for (size_t i = 0; i < words.size() && i < 6; ++i)
        chips->addWidget(chapterWordChip(controller, *words[i], chipsHost));
      column->addWidget(chipsHost);
    }
  } else {
    auto* none = cardsLabel(localize("이 장에는 고른 낱말이 없습니다. 성경 화면에서 다른 장으로 가 보세요."), content);
    none->setObjectName(QStringLiteral("study-chapter-vocab-empty"));
    column->addWidget(none);
  }

  if (cardsRouteHas(controller, kChapterVocabularyRoute)) {
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // The tile lambda may capture by reference because it is used only during this build. The
    // click handler inside it outlives the build and so copies what it needs. It takes book and
    // chapter from the reader at the moment of the click, so the page opens where the reader is
    // then.
    const auto tile = [&](HomeIcon icon, const QString& label, const char* name, int tab, bool primary) {
      auto* button = new StudyToolTile(icon, label, primary, content);
      button->setObjectName(QString::fromLatin1(name));
      QObject::connect(button, &QAbstractButton::clicked, button, guarded([c, moduleId, button, tab] {
                         const ReaderState& r = c->state<ReaderState>();
                         routeTable().open(button, QString::fromLatin1(kChapterVocabularyRoute), c,
                                           {moduleId,
                                            {{QStringLiteral("book"), r.book},
                                             {QStringLiteral("chapter"), r.chapter},
                                             {QStringLiteral("tab"), tab}}});
                       }));
      tiles->addWidget(button, 1);
    };
    tile(HomeIcon::abc, localize("단어"), "study-chapter-vocab-words", 0, false);
    if (idiomLanguage) tile(HomeIcon::bubbles, idiomLabel, "study-chapter-vocab-idioms", 1, false);
    // The quiz keeps tab number 2 even when the idioms tile is left out: the numbers are those
    // passed to the page, not positions in this row.
    tile(HomeIcon::pencilSquare, localize("문제 풀기"), "study-chapter-vocab-quiz", 2, true);
    column->addLayout(tiles);
  }

  const int quizzed = countQuizzedChapters(controller, moduleId);
  auto* progress = new QProgressBar(content);
  progress->setObjectName(QStringLiteral("study-chapter-vocab-progress"));
  progress->setTextVisible(false);
  progress->setFixedHeight(6);
  // QProgressBar shows a moving busy bar when its minimum and maximum are both 0, so a module
  // without chapters gets the range 0 to 1 and the value 0. The count is capped as well, because
  // QProgressBar ignores a value beyond its range: 30 quizzed of 28 sets 28 and fills the bar.
  progress->setRange(0, std::max(chapters, 1));
  progress->setValue(chapters > 0 ? std::min(quizzed, chapters) : 0);
  QColor track = theme.scheme.primary;
  track.setAlphaF(0.12);
  progress->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                         "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                              .arg(cssRgba(track), theme.scheme.primary.name()));
  column->addWidget(progress);
  auto* footer =
      cardsLabel(localize("{0} · 문제 푼 장 {1}/{2}", {title, QString::number(quizzed), QString::number(chapters)}),
                 content, TextRole::labelSmall);
  footer->setObjectName(QStringLiteral("study-chapter-vocab-progress-text"));
  footer->setProperty("inkRole", QStringLiteral("secondary"));
  column->addWidget(footer);
  return new PanelCard(content);
}

// Stands in for the chapter card when no vocabulary module of the language is installed. The first
// offer, if there is one, decides the icon, the title, the text and the button together; further
// offers are not shown here. `offer` points into `r`, so it is used only during the build and the
// click handler does not capture it.
QWidget* vocabComingCard(const std::shared_ptr<AppController>& c, const StudyLanguage& language,
                         const StudyLanguageResources& r) {
  AppController& controller = *c;
  const CatalogueEntry* offer = r.vocabOffers.empty() ? nullptr : &r.vocabOffers.front();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("study-vocab-coming"));
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(offer ? new IconBadge(IconKind::cloudDownload, QColor(0x007AFF), 40, content)
                       : new IconBadge(IconKind::calendar, QColor(0x8E8E93), 40, content),
                 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  QString title = offer ? localizedCatalogueTitle(*offer, contentLanguageCode(controller)) : QString();
  // Covers two cases: no offer at all, and an offer whose localized title is empty.
  if (title.isEmpty()) title = localize("{0} 단어장 준비 중", {localize(language.name)});
  texts->addWidget(cardsLabel(title, content, TextRole::titleSmall, true));
  QString body;
  if (offer)
    body = localize("장마다 중요한 낱말과 표현을 예문·뜻과 함께 익히고 문제로 확인합니다.");
  else if (!r.bibleIds.isEmpty() || !r.bibleOffers.empty())
    body = localize("장별 단어장을 만들고 있습니다. 그동안 {0} 성경을 나란히 읽으며 공부할 수 있습니다.",
                    {localize(language.name)});
  else
    body = localize("{0} 성경과 단어장을 만들고 있습니다. 준비되면 자료에 올라옵니다.", {localize(language.name)});
  texts->addWidget(cardsLabel(body, content, TextRole::bodySmall));
  row->addLayout(texts, 1);
  // An offer alone is not enough for the button, since it opens the library section and that route
  // may be absent.
  if (offer && cardsRouteHas(controller, kCardsModuleManagerRoute)) {
    auto* get = new PillButton(localize("받기"), {}, content);
    get->setObjectName(QStringLiteral("study-vocab-download"));
    get->setAction([c, get] { cardsOpen(get, c, kCardsModuleManagerRoute); });
    row->addWidget(get, 0, Qt::AlignVCenter);
  }
  return new PanelCard(content);
}

// Shows an opening verse in the original script and the ways into the letters and the course. Any
// code other than "grc" gets the Hebrew verse, text and direction, so the caller must pass an
// ancient language only, as studyPanelCards() does by checking isAncientLanguage().
QWidget* ancientCourseCard(const std::shared_ptr<AppController>& c, const StudyLanguage& language) {
  AppController& controller = *c;
  const bool greek = language.code == QLatin1String("grc");
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("study-ancient-course-card"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(cardsLabel(localize("첫걸음"), content, TextRole::labelMedium));
  auto* sample = new QLabel(greek ? QString::fromUtf8("Ἐν ἀρχῇ ἦν ὁ λόγος") : QString::fromUtf8("בְּרֵאשִׁית בָּרָא אֱלֹהִים"),
                            content);
  sample->setObjectName(QStringLiteral("study-ancient-sample"));
  QFont sampleFont = sample->font();
  // The sample takes the Bible font of its script, asked for by the fixed codes "grc" and "hbo"
  // rather than by the language's own code. If there is none, the label's font stays and only the
  // size changes.
  if (const auto family = bibleFontFamily(controller, greek ? QStringLiteral("grc") : QStringLiteral("hbo")))
    sampleFont.setFamily(*family);
  sampleFont.setPixelSize(26);
  sample->setFont(sampleFont);
  sample->setLayoutDirection(greek ? Qt::LeftToRight : Qt::RightToLeft);
  // In a right-to-left widget Qt mirrors AlignRight to the left side. AlignAbsolute switches the
  // mirroring off, so the Hebrew verse stays at the right edge.
  sample->setAlignment(greek ? Qt::Alignment(Qt::AlignLeft) : (Qt::AlignRight | Qt::AlignAbsolute));
  column->addWidget(sample);
  column->addWidget(cardsLabel(
      greek ? localize("요한복음 1:1 \"태초에 말씀이 계시니라\". 알파벳 24자부터 익히면 신약을 원문으로 읽을 수 있습니다.")
            : localize("창세기 1:1 \"태초에 하나님이 창조하시니라\". 오른쪽에서 왼쪽으로 읽습니다. 자음 22자와 모음 부호부터 익히세요."),
      content));
  // A copy for the click handlers, which run after the reference to the language may be gone. The
  // code goes along as the route's argument, so the screen opens on this language.
  const QString code = language.code;
  if (cardsRouteHas(controller, kLettersRoute)) {
    auto* letters = cardsButton(localize("글자 익히기"), "study-ancient-letters", false, content);
    QObject::connect(letters, &QPushButton::clicked, letters,
                     guarded([c, code, letters] { cardsOpen(letters, c, kLettersRoute, {code, {}}); }));
    column->addWidget(letters);
  }
  if (cardsRouteHas(controller, kAncientCourseRoute)) {
    // A fixed label: the course is a Korean course in every UI language.
    auto* course = cardsButton(QString::fromUtf8("기초 과정 · 읽기 · 쓰기 · 듣기 · 자료실"), "study-ancient-course",
                               true, content);
    QObject::connect(course, &QPushButton::clicked, course,
                     guarded([c, code, course] { cardsOpen(course, c, kAncientCourseRoute, {code, {}}); }));
    column->addWidget(course);
  }
  return new PanelCard(content);
}

// Needs the user database and gives no card without it. The list is read afresh at each build, and
// due words are worked out against the controller's clock rather than the system time, so a clock
// set by hand also moves the number of due cards.
QWidget* reviewCard(const std::shared_ptr<AppController>& c, const QString& learningLanguage) {
  AppController& controller = *c;
  if (!controller.userDatabase) return nullptr;
  const std::vector<VocabEntry> listed = controller.userDatabase->listVocab(learningLanguage);
  const std::size_t due = dueVocab(listed, controller.clock().now()).size();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("study-review-card"));
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  column->addWidget(cardsLabel(localize("오늘 복습"), content, TextRole::labelMedium));
  // The number comes with bold tags inside the localized text, which is why the label is set to
  // rich text below.
  auto* left = cardsLabel(localize("{0}장 남음", {QStringLiteral("<b>%1</b>").arg(due)}), content, TextRole::titleMedium);
  left->setObjectName(QStringLiteral("study-review-due"));
  left->setTextFormat(Qt::RichText);
  column->addWidget(left);
  auto* line = cardsLabel(listed.empty() ? localize("단어장에서 낱말을 넣으면 카드로 복습합니다.")
                                         : localize("모은 낱말 {0}개 · 아는 낱말은 1·3·7·14·30·60일 뒤에 다시",
                                                    {QString::number(listed.size())}),
                          content, TextRole::bodySmall);
  line->setObjectName(QStringLiteral("study-review-line"));
  column->addWidget(line);
  row->addLayout(column, 1);
  if (cardsRouteHas(controller, kMyVocabularyRoute)) {
    auto* review = cardsButton(localize("카드 복습"), "study-review-cards", true, content);
    // Goes by the whole book and not by the due words: with 12 words collected and 0 due the
    // button still works, and only an empty book disables it.
    review->setEnabled(!listed.empty());
    QObject::connect(review, &QPushButton::clicked, review, guarded([c, learningLanguage, review] {
                       routeTable().open(review, QString::fromLatin1(kMyVocabularyRoute), c,
                                         {learningLanguage, {{QStringLiteral("tab"), 1}}});
                     }));
    row->addWidget(review, 0, Qt::AlignVCenter);
  }
  return new PanelCard(content);
}

// The row has no parent yet. The builders collect such rows in a list and pass it to a
// GroupedSection.
ListRow* cardsRow(IconKind icon, const QColor& color, const QString& title, const QString& subtitle,
                  const char* name) {
  auto* row = new ListRow(std::nullopt, title, subtitle);
  row->setObjectName(QString::fromLatin1(name));
  row->setLeading(new IconBadge(icon, color, 30));
  return row;
}

// Collects one row for each tool that can be used now. A row depends on the language and on its
// route, and some also need something installed. If no row qualifies, the result is null and the
// caller leaves the section out.
QWidget* studyToolsCard(const std::shared_ptr<AppController>& c, const StudyLanguage& language,
                        const StudyLanguageResources& r) {
  AppController& controller = *c;
  QList<QWidget*> rows;
  const bool ancient = isAncientLanguage(language.code);
  const QString code = language.code;
  // `rows` is captured by reference, which holds because `add` is not used after this function.
  // The click handler copies the action and passes it the row, which then serves as the context
  // for opening the screen.
  const auto add = [&rows](ListRow* row, std::function<void(QWidget*)> action) {
    row->setChevron(true);
    QObject::connect(row, &ListRow::clicked, row, guarded([row, action] { action(row); }));
    rows << row;
  };
  // The language's first vocabulary module is the one opened, the same that studyPanelCards()
  // gives to the chapter card.
  if (!r.vocabIds.isEmpty() && cardsRouteHas(controller, kChapterVocabularyRoute)) {
    const QString id = r.vocabIds.front();
    add(cardsRow(IconKind::book, QColor(0x34C759), localize("장별 단어장"),
                 localize("책과 장을 골라 단어·표현·예문 보기"), "study-tool-chapter-vocab"),
        [c, id](QWidget* w) {
          routeTable().open(w, QString::fromLatin1(kChapterVocabularyRoute), c, {id, {{QStringLiteral("start"), 0}}});
        });
  }
  // The same condition as for the review card in studyPanelCards(). Both lead to the vocabulary
  // book, so a language added to one belongs in the other too.
  const bool hasOwnVocabulary =
      language.code == QLatin1String("en") || language.code == QLatin1String("zh") || !r.vocabIds.isEmpty();
  if (hasOwnVocabulary && cardsRouteHas(controller, kMyVocabularyRoute)) {
    // The book is filtered by the language named in the resources, not by the tile's code; the
    // review card receives the same value.
    const QString filter = r.language;
    add(cardsRow(IconKind::bookmark, QColor(0xFF9500), localize("내 단어장"), localize("모은 낱말과 나온 구절"),
                 "study-tool-my-vocabulary"),
        [c, filter](QWidget* w) {
          routeTable().open(w, QString::fromLatin1(kMyVocabularyRoute), c,
                            {filter, {{QStringLiteral("tab"), 0}}});
        });
  }
  if (ancient && cardsRouteHas(controller, kLettersRoute))
    add(cardsRow(IconKind::editNote, QColor(0x5856D6), localize("글자 익히기"),
                 localize("글자 이름·로마자·비슷한 한국어 소리"), "study-tool-letters"),
        [c, code](QWidget* w) { cardsOpen(w, c, kLettersRoute, {code, {}}); });
  // One book is enough to tell whether the original text is there: book 40 is asked for with
  // Greek, and book 1 otherwise. Without a text for that book the search row is left out.
  if (ancient && cardsRouteHas(controller, kCardsGrammarRoute) &&
      originalTextBibleForBook(controller, language.code == QLatin1String("grc") ? 40 : 1))
    add(cardsRow(IconKind::search, QColor(0x007AFF), localize("원어 문법 검색"),
                 localize("부정과거 명령법, 히필 완료처럼 형태로 찾기"), "study-tool-grammar-search"),
        [c](QWidget* w) { cardsOpen(w, c, kCardsGrammarRoute); });
  // The manager can be null, so it is tested before being asked for modules. The row appears only
  // once at least one lexicon is installed.
  if (ancient && cardsRouteHas(controller, kCardsLexiconRoute) && controller.moduleManager &&
      !controller.moduleManager->installedModulesOfKind(QStringLiteral("lexicon")).empty())
    add(cardsRow(IconKind::book, QColor(0xAF52DE), localize("원어 사전"), localize("스트롱 번호·원어·뜻으로 찾기"),
                 "study-tool-original-lexicon"),
        [c](QWidget* w) { cardsOpen(w, c, kCardsLexiconRoute); });
  // Both routes must exist. The row opens the vocabulary page at tab 2, while the drill's own
  // route is only looked up, as the sign that the drill is there. The next row does the same with
  // tab 3.
  if (language.code == QLatin1String("en") && cardsRouteHas(controller, kMyVocabularyRoute) &&
      cardsRouteHas(controller, kBlankDrillRoute))
    add(cardsRow(IconKind::editNote, QColor(0x34C759), localize("빈칸 채우기"),
                 localize("지금 장 구절의 빈칸에 알맞은 낱말 고르기"), "study-tool-fill-blank"),
        [c](QWidget* w) { routeTable().open(w, QString::fromLatin1(kMyVocabularyRoute), c, {QStringLiteral("en"), {{QStringLiteral("tab"), 2}}}); });
  if (language.code == QLatin1String("en") && cardsRouteHas(controller, kMyVocabularyRoute) &&
      cardsRouteHas(controller, kFrequentWordsRoute))
    add(cardsRow(IconKind::barChart, QColor(0xFF9500), localize("자주 나오는 낱말"),
                 localize("지금 책에 많이 나오는 낱말 60개"), "study-tool-frequent-words"),
        [c](QWidget* w) { routeTable().open(w, QString::fromLatin1(kMyVocabularyRoute), c, {QStringLiteral("en"), {{QStringLiteral("tab"), 3}}}); });
  if (rows.isEmpty()) return nullptr;
  auto* section = new GroupedSection(localize("공부 도구"), rows, 60);
  section->setObjectName(QStringLiteral("study-tools-card"));
  return section;
}

// Lists the installed Bibles of the language, then a row for those that can be downloaded, or a
// single notice when there are neither. Each installed Bible can be opened beside the current one.
// `hasWordHelp` affects nothing but the footer.
QWidget* languageBibleCard(const std::shared_ptr<AppController>& c, const StudyLanguage& language,
                           const StudyLanguageResources& r, bool hasWordHelp) {
  AppController& controller = *c;
  QList<QWidget*> rows;
  const QString name = localize(language.name);
  // The Bibles on screen are the parallel ones plus the main version, which parallelIds() is not
  // relied on to include. The main one may be unset and is then skipped.
  QStringList reading = parallelIds(controller);
  if (const auto& current = controller.state<ReaderState>().currentVersion) reading.prepend(current->id);
  for (const QString& id : r.bibleIds) {
    // Without a module manager there is no title to look up, so the id is shown instead.
    auto* row = cardsRow(IconKind::book, QColor(0xC8102E),
                         controller.moduleManager ? moduleTitleIn(*controller.moduleManager, id, contentLanguageCode(controller)) : id,
                         {}, "study-bible-row");
    // Replaces the common name given by cardsRow(), so that each Bible's row can be found by its
    // id.
    row->setObjectName(QStringLiteral("study-bible-") + id);
    // Shared by the row and its button. When there is no room for another parallel Bible, the user
    // is told by a snack bar message; the other outcomes pass without one.
    const auto read = [c, id](QWidget* w) {
      if (readBibleInParallel(*c, id) == ParallelOutcome::full) appMessenger().show(parallelsFullText());
      (void)w;
    };
    // A Bible already on screen gets a label in place of the button. The row itself stays
    // clickable in both cases.
    if (reading.contains(id)) {
      auto* now = new QLabel(localizeIn(QStringLiteral("learning"), QString::fromUtf8("읽는 중")), row);
      now->setObjectName(QStringLiteral("study-bible-reading"));
      row->setTrailing(now);
    } else {
      auto* side = new QPushButton(localize("나란히 읽기"), row);
      side->setObjectName(QStringLiteral("study-bible-parallel"));
      setButtonStyle(side, "text");
      QObject::connect(side, &QPushButton::clicked, side, guarded([read, side] { read(side); }));
      row->setTrailing(side);
    }
    QObject::connect(row, &ListRow::clicked, row, guarded([read, row] { read(row); }));
    rows << row;
  }
  if (!r.bibleOffers.empty() && cardsRouteHas(controller, kCardsModuleManagerRoute)) {
    auto* row = cardsRow(IconKind::cloudDownload, QColor(0x007AFF), localize("{0} 성경 받기", {name}),
                         localize("받을 수 있는 역본 {0}개", {QString::number(r.bibleOffers.size())}),
                         "study-bible-download");
    row->setChevron(true);
    QObject::connect(row, &ListRow::clicked, row, guarded([c, row] { cardsOpen(row, c, kCardsModuleManagerRoute); }));
    rows << row;
  }
  // The notice needs both lists to be empty; a Bible that can only be downloaded is already a
  // reason to leave it out.
  if (r.bibleIds.isEmpty() && r.bibleOffers.empty())
    rows << cardsRow(IconKind::calendar, QColor(0x8E8E93), localize("준비 중"),
                     localize("{0} 성경은 아직 자료에 없습니다.", {name}), "study-bible-coming");
  QString footer;
  // The ancient languages are tested first, so their footer is chosen whatever `hasWordHelp` says.
  if (isAncientLanguage(language.code))
    footer = localize("원어 성경에서 낱말을 누르면 원형·스트롱 번호·문법 형태와 뜻을 볼 수 있습니다.");
  else if (!hasWordHelp)
    footer = localize("우리말 성경과 나란히 놓고 같은 절을 견주어 읽어 보세요.");
  else
    footer = localize("성경 화면에서 \"낱말 찾기\"를 켜고 낱말을 누르면 뜻을 보고 내 단어장에 넣을 수 있습니다.");
  auto* section = new GroupedSection(localize("{0} 성경", {name}), rows, 60, footer);
  section->setObjectName(QStringLiteral("study-bible-card"));
  return section;
}

}  // namespace

// Takes ownership of the content. The margins are the 16 pixels beside the painted surface plus 18
// within it, and at the bottom 18 within plus 18 of empty space below. That space is the gap
// between cards, since the panel's column has a spacing of 0.
PanelCard::PanelCard(QWidget* content, QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(16 + 18, 18, 16 + 18, 18 + 18);
  content->setParent(this);
  outer->addWidget(content);
}

// Leaves 16 pixels at the sides and 18 at the bottom unpainted, matching the constructor's
// margins; change them together. At 820 wide the surface is 788 and the content 752, so 18 remain
// on either side.
void PanelCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(16, 0, -16, -18), 16, 16);
  p.fillPath(path, panelSurfaceColor(currentTheme()));
}

// How many units the packaged course of the language has, read once a language: the
// course file does not change while the program runs. 0 when it cannot be read.
static int modernCourseUnits(const QString& code) {
  static QHash<QString, int> counts;
  const QString folder = courseAssetsFolder();
  // The folder is part of the key, so a course read from another folder gets its own count. The
  // line break keeps the two parts from running into each other.
  const QString key = folder + QLatin1Char('\n') + code;
  if (const auto it = counts.constFind(key); it != counts.constEnd()) return *it;
  int units = 0;
  try {
    units = static_cast<int>(loadModernCourse(folder, code).lessons.size());
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("기초 과정을 읽지 못했습니다: ") + QString::fromUtf8(error.what()));
  }
  // A failed read is stored as 0 too, so it is logged once and not tried again for this folder and
  // language while the program runs.
  counts.insert(key, units);
  return units;
}

// Puts the cards in their order from top to bottom: modern course, chapter vocabulary or its
// placeholder, ancient course, review, tools, Bibles. The widgets returned have no parent, so the
// caller must give them one or delete them. The conditions here depend on the language and its
// resources; a builder may still return null for reasons of its own.
std::vector<QWidget*> studyPanelCards(const std::shared_ptr<AppController>& controller,
                                      const StudyLanguage& language, const StudyLanguageResources& r) {
  AppController& c = *controller;
  std::vector<QWidget*> cards;
  // Drops the null that a builder returns when it has nothing to show, so callers never meet one
  // in the list.
  const auto push = [&cards](QWidget* card) {
    if (card) cards.push_back(card);
  };
  if (isCourseLanguage(language.code) && cardsRouteHas(c, kModernCourseRoute)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // The course's own texts: fixed, not localised.
    column->addWidget(cardsLabel(localize(language.name) + QString::fromUtf8(" 첫걸음"), content, TextRole::titleMedium, true));
    // The number of units is the shipped course's own.
    const int units = modernCourseUnits(language.code);
    // A count of 0 means that the course could not be read or has no lessons; the line then leaves
    // out the units instead of saying 0.
    column->addWidget(cardsLabel(units > 0 ? QString::fromUtf8("기초 사전 · %1개 단원 · 저장 발음 · 따라 읽기 · 공식 학습 자료").arg(units)
                                           : QString::fromUtf8("기초 사전 · 저장 발음 · 따라 읽기 · 공식 학습 자료"),
                                 content));
    const QString code = language.code;
    // Both buttons open the same screen and differ in the tab they pass. Tab 0, the start of the
    // course, is the filled main button; tab 1 is the dictionary.
    for (int tab : {0, 1}) {
      auto* button = cardsButton(QString::fromUtf8(tab == 0 ? "기초 공부 시작" : "기초 사전"),
                                 tab == 0 ? "study-modern-course" : "study-modern-dictionary", tab == 0, content);
      QObject::connect(button, &QPushButton::clicked, button, guarded([controller, code, tab, button] {
                         cardsOpen(button, controller, kModernCourseRoute,
                                   {{}, {{QStringLiteral("language"), code}, {QStringLiteral("tab"), tab}}});
                       }));
      column->addWidget(button);
    }
    push(new PanelCard(content));
  }
  // A language with a vocabulary module gets the chapter card; if that card comes back null, no
  // placeholder takes its place. Without a module the placeholder is shown, except for a course
  // language, which gets neither.
  if (!r.vocabIds.isEmpty())
    push(chapterVocabCard(controller, language, r.vocabIds.front()));
  else if (!isCourseLanguage(language.code))
    push(vocabComingCard(controller, language, r));
  if (isAncientLanguage(language.code)) push(ancientCourseCard(controller, language));
  // English and Chinese have a review card even without a vocabulary module; other languages need
  // one installed.
  if (language.code == QLatin1String("en") || language.code == QLatin1String("zh") || !r.vocabIds.isEmpty())
    push(reviewCard(controller, r.language));
  push(studyToolsCard(controller, language, r));
  // Only whether a word helper exists for the language matters here, for the choice of the Bible
  // card's footer.
  const bool wordHelp = wordHelperLanguage(language.code).has_value();
  push(languageBibleCard(controller, language, r, wordHelp));
  return cards;
}

}  // namespace tarvene
