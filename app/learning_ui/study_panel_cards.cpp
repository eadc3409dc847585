#include "learning_ui/study_panel_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/routes.h"
#include "core/ui/fonts.h"
#include "core/ui/grouped_section.h"
#include "core/ui/icon_badge.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "core/ui/pill_button.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "learning/vocab_module.h"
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
#include "userdb/vocab_store.h"

namespace tarvene {

namespace {

constexpr char kCardsGrammarRoute[] = "original/grammar-search";
constexpr char kCardsLexiconRoute[] = "original/lexicon";
constexpr char kCardsModuleManagerRoute[] = "section/library";

bool cardsRouteHas(AppController& controller, const char* id) {
  return routeTable().has(QString::fromLatin1(id), controller);
}

void cardsOpen(QWidget* context, const std::shared_ptr<AppController>& controller, const char* id,
               RouteArgs args = {}) {
  routeTable().open(context, QString::fromLatin1(id), controller, args);
}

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

QPushButton* cardsButton(const QString& text, const char* name, bool filled, QWidget* parent) {
  auto* button = new QPushButton(literalAmpersands(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setCursor(Qt::PointingHandCursor);
  setButtonStyle(button, filled ? "filled" : "elevated");
  return button;
}

// The current chapter's words and idioms from the language's first vocab module.
QWidget* chapterVocabCard(const std::shared_ptr<AppController>& c, const StudyLanguage& language,
                          const QString& moduleId) {
  AppController& controller = *c;
  if (controller.state<ModuleJobState>().moduleBusy || !controller.moduleManager) return nullptr;
  const InstalledModule* record = controller.moduleManager->installedRecord(moduleId);
  if (!record) return nullptr;
  const ReaderState& reader = controller.state<ReaderState>();
  VocabModule module;
  std::vector<ChapterVocabItem> items;
  QString title;
  int chapters = 0;
  try {
    loadVocabModule(module, controller.moduleManager->moduleFilePath(*record));
    items = vocabChapterItems(module, reader.book, reader.chapter);
    title = vocabModuleTitle(module, contentLanguageCode(controller))
                .value_or(vocabModuleTitle(module, QStringLiteral("ko")).value_or(localize("성경 단어장")));
    for (const auto& [book, count] : vocabChapterCounts(module)) chapters += count;
    closeVocabModule(module);
  } catch (const std::exception&) {
    closeVocabModule(module);
    return nullptr;
  }
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(cardsLabel(localize("지금 읽는 장"), content, TextRole::labelMedium));
  const std::optional<BookInfo> book = bookInfo(controller, reader.book);
  auto* head = new QHBoxLayout;
  head->addWidget(cardsLabel(localize("{0} {1}장", {book ? book->name : QString::number(reader.book),
                                                    QString::number(reader.chapter)}),
                             content, TextRole::titleMedium, true));
  if (const auto best = vocabStore(controller).bestQuizScore(moduleId, reader.book, reader.chapter))
    head->addWidget(cardsLabel(localize("최고 {0}점", {QString::number(*best)}), content, TextRole::labelMedium));
  head->addStretch(1);
  column->addLayout(head);
  const auto words = std::count_if(items.begin(), items.end(), [](const auto& i) { return i.kind == "w"; });
  const auto idioms = static_cast<qsizetype>(items.size()) - words;
  const bool idiomLanguage = language.code == QLatin1String("en") || language.code == QLatin1String("zh");
  const QString idiomLabel = language.code == QLatin1String("zh") ? localize("성어") : localize("숙어");
  auto* counts = cardsLabel(idiomLanguage ? localize("단어 {0} · {1} {2}", {QString::number(words), idiomLabel,
                                                                             QString::number(idioms)})
                                          : localize("낱말 {0}", {QString::number(words)}),
                            content, TextRole::bodySmall);
  counts->setObjectName(QStringLiteral("study-chapter-vocab-counts"));
  column->addWidget(counts);
  if (items.empty()) {
    column->addWidget(
        cardsLabel(localize("이 장에는 고른 낱말이 없습니다. 성경 화면에서 다른 장으로 가 보세요."), content));
  } else {
    QStringList chips;
    for (const ChapterVocabItem& item : items) {
      if (chips.size() == 6) break;
      chips << item.term + QStringLiteral(" ") + item.ko.section(QRegularExpression(QStringLiteral("[,;·]")), 0, 0);
    }
    auto* chipLine = cardsLabel(chips.join(QStringLiteral("  ·  ")), content, TextRole::bodyMedium);
    if (const auto family = bibleFontFamily(controller, module.language().isEmpty() ? language.code : module.language())) {
      QFont font = chipLine->font();
      font.setFamily(*family);
      chipLine->setFont(font);
    }
    column->addWidget(chipLine);
  }
  auto* buttons = new QHBoxLayout;
  const auto open = [c, moduleId](QWidget* w, int tab) {
    const ReaderState& r = c->state<ReaderState>();
    routeTable().open(w, QString::fromLatin1(kChapterVocabularyRoute), c,
                      {moduleId,
                       {{QStringLiteral("book"), r.book}, {QStringLiteral("chapter"), r.chapter},
                        {QStringLiteral("start"), tab}}});
  };
  const bool hasPage = cardsRouteHas(controller, kChapterVocabularyRoute);
  auto* wordsButton = cardsButton(localize("단어"), "study-chapter-vocab-words", false, content);
  QObject::connect(wordsButton, &QPushButton::clicked, wordsButton, guarded([open, wordsButton] { open(wordsButton, 0); }));
  buttons->addWidget(wordsButton);
  if (idiomLanguage) {
    auto* idiomButton = cardsButton(idiomLabel, "study-chapter-vocab-idioms", false, content);
    QObject::connect(idiomButton, &QPushButton::clicked, idiomButton,
                     guarded([open, idiomButton] { open(idiomButton, 1); }));
    buttons->addWidget(idiomButton);
  }
  auto* quizButton = cardsButton(localize("문제 풀기"), "study-chapter-vocab-quiz", true, content);
  QObject::connect(quizButton, &QPushButton::clicked, quizButton, guarded([open, quizButton] { open(quizButton, 2); }));
  buttons->addWidget(quizButton);
  for (int i = 0; i < buttons->count(); ++i)
    if (QWidget* w = buttons->itemAt(i)->widget()) w->setVisible(hasPage);
  column->addLayout(buttons);
  const int quizzed = vocabStore(controller).quizzedChapters(moduleId);
  column->addWidget(cardsLabel(localize("{0} · 문제 푼 장 {1}/{2}", {title, QString::number(quizzed),
                                                                      QString::number(chapters)}),
                               content, TextRole::bodySmall));
  return new PanelCard(content);
}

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
  if (offer && cardsRouteHas(controller, kCardsModuleManagerRoute)) {
    auto* get = new PillButton(localize("받기"), {}, content);
    get->setObjectName(QStringLiteral("study-vocab-download"));
    get->setAction([c, get] { cardsOpen(get, c, kCardsModuleManagerRoute); });
    row->addWidget(get, 0, Qt::AlignVCenter);
  }
  return new PanelCard(content);
}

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
  if (const auto family = bibleFontFamily(controller, greek ? QStringLiteral("grc") : QStringLiteral("hbo")))
    sampleFont.setFamily(*family);
  sampleFont.setPixelSize(26);
  sample->setFont(sampleFont);
  sample->setLayoutDirection(greek ? Qt::LeftToRight : Qt::RightToLeft);
  sample->setAlignment(greek ? Qt::Alignment(Qt::AlignLeft) : (Qt::AlignRight | Qt::AlignAbsolute));
  column->addWidget(sample);
  column->addWidget(cardsLabel(
      greek ? localize("요한복음 1:1 \"태초에 말씀이 계시니라\". 알파벳 24자부터 익히면 신약을 원문으로 읽을 수 있습니다.")
            : localize("창세기 1:1 \"태초에 하나님이 창조하시니라\". 오른쪽에서 왼쪽으로 읽습니다. 자음 22자와 모음 부호부터 익히세요."),
      content));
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

ListRow* cardsRow(IconKind icon, const QColor& color, const QString& title, const QString& subtitle,
                  const char* name) {
  auto* row = new ListRow(std::nullopt, title, subtitle);
  row->setObjectName(QString::fromLatin1(name));
  row->setLeading(new IconBadge(icon, color, 30));
  return row;
}

QWidget* studyToolsCard(const std::shared_ptr<AppController>& c, const StudyLanguage& language,
                        const StudyLanguageResources& r) {
  AppController& controller = *c;
  QList<QWidget*> rows;
  const bool ancient = isAncientLanguage(language.code);
  const QString code = language.code;
  const auto add = [&rows](ListRow* row, std::function<void(QWidget*)> action) {
    row->setChevron(true);
    QObject::connect(row, &ListRow::clicked, row, guarded([row, action] { action(row); }));
    rows << row;
  };
  if (!r.vocabIds.isEmpty() && cardsRouteHas(controller, kChapterVocabularyRoute)) {
    const QString id = r.vocabIds.front();
    add(cardsRow(IconKind::book, QColor(0x34C759), localize("장별 단어장"),
                 localize("책과 장을 골라 단어·표현·예문 보기"), "study-tool-chapter-vocab"),
        [c, id](QWidget* w) {
          routeTable().open(w, QString::fromLatin1(kChapterVocabularyRoute), c, {id, {{QStringLiteral("start"), 0}}});
        });
  }
  const bool hasOwnVocabulary =
      language.code == QLatin1String("en") || language.code == QLatin1String("zh") || !r.vocabIds.isEmpty();
  if (hasOwnVocabulary && cardsRouteHas(controller, kMyVocabularyRoute)) {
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
  if (ancient && cardsRouteHas(controller, kCardsGrammarRoute) &&
      originalTextBibleForBook(controller, language.code == QLatin1String("grc") ? 40 : 1))
    add(cardsRow(IconKind::search, QColor(0x007AFF), localize("원어 문법 검색"),
                 localize("부정과거 명령법, 히필 완료처럼 형태로 찾기"), "study-tool-grammar-search"),
        [c](QWidget* w) { cardsOpen(w, c, kCardsGrammarRoute); });
  if (ancient && cardsRouteHas(controller, kCardsLexiconRoute) && controller.moduleManager &&
      !controller.moduleManager->installedModulesOfKind(QStringLiteral("lexicon")).empty())
    add(cardsRow(IconKind::book, QColor(0xAF52DE), localize("원어 사전"), localize("스트롱 번호·원어·뜻으로 찾기"),
                 "study-tool-original-lexicon"),
        [c](QWidget* w) { cardsOpen(w, c, kCardsLexiconRoute); });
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

QWidget* languageBibleCard(const std::shared_ptr<AppController>& c, const StudyLanguage& language,
                           const StudyLanguageResources& r, bool hasWordHelp) {
  AppController& controller = *c;
  QList<QWidget*> rows;
  const QString name = localize(language.name);
  QStringList reading = parallelIds(controller);
  if (const auto& current = controller.state<ReaderState>().currentVersion) reading.prepend(current->id);
  for (const QString& id : r.bibleIds) {
    auto* row = cardsRow(IconKind::book, QColor(0xC8102E),
                         controller.moduleManager ? moduleTitleIn(*controller.moduleManager, id, contentLanguageCode(controller)) : id,
                         {}, "study-bible-row");
    row->setObjectName(QStringLiteral("study-bible-") + id);
    const auto read = [c, id](QWidget* w) {
      if (readBibleInParallel(*c, id) == ParallelOutcome::full) appMessenger().show(parallelsFullText());
      (void)w;
    };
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
  if (r.bibleIds.isEmpty() && r.bibleOffers.empty())
    rows << cardsRow(IconKind::calendar, QColor(0x8E8E93), localize("준비 중"),
                     localize("{0} 성경은 아직 자료에 없습니다.", {name}), "study-bible-coming");
  QString footer;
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

PanelCard::PanelCard(QWidget* content, QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(16 + 18, 18, 16 + 18, 18 + 18);
  content->setParent(this);
  outer->addWidget(content);
}

void PanelCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(16, 0, -16, -18), 16, 16);
  p.fillPath(path, panelSurfaceColor(currentTheme()));
}

std::vector<QWidget*> studyPanelCards(const std::shared_ptr<AppController>& controller,
                                      const StudyLanguage& language, const StudyLanguageResources& r) {
  AppController& c = *controller;
  std::vector<QWidget*> cards;
  const auto push = [&cards](QWidget* card) {
    if (card) cards.push_back(card);
  };
  if (isCourseLanguage(language.code) && cardsRouteHas(c, kModernCourseRoute)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // The course's own texts: fixed, not localised.
    column->addWidget(cardsLabel(localize(language.name) + QString::fromUtf8(" 첫걸음"), content, TextRole::titleMedium, true));
    column->addWidget(cardsLabel(QString::fromUtf8("기초 사전 · 16개 단원 · 저장 발음 · 따라 읽기 · 공식 학습 자료"), content));
    const QString code = language.code;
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
  if (!r.vocabIds.isEmpty())
    push(chapterVocabCard(controller, language, r.vocabIds.front()));
  else if (!isCourseLanguage(language.code))
    push(vocabComingCard(controller, language, r));
  if (isAncientLanguage(language.code)) push(ancientCourseCard(controller, language));
  // The review card opens the vocabulary hub; it shows once that screen is part of the build.
  push(studyToolsCard(controller, language, r));
  const bool wordHelp = wordHelperLanguage(language.code).has_value();
  push(languageBibleCard(controller, language, r, wordHelp));
  return cards;
}

}  // namespace tarvene
