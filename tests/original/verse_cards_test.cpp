// The verse card and the original word card on the bundled King James, Hebrew
// Bible, lexicon, cross references and people-and-places module: what each
// shows, the memo from the loaded chapter or the database, the notes, the
// empty line, the word's language from its Bible; and the reader's hover
// targets that ask for them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QDateTime>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QTest>

#include "core/app_controller.h"
#include "core/clock.h"
#include "core/composition.h"
#include "core/l10n/localize.h"
#include "core/routes.h"
#include "core/ui/elided_lines.h"
#include "core/ui/hover_card.h"
#include "core/ui/theme.h"
#include "original_ui/original_ui_setup.h"
#include "original_ui/verse_cards.h"
#include "reader/annotations/annotation_operations.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_modules.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/verse_list.h"
#include "reader/ui/verse_list_view.h"
#include "reader/ui/verse_paragraph.h"
#include "support/bundled_library.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

QStringList cardTextsOf(QWidget& card, const char* name) {
  QStringList out;
  for (auto* w : card.findChildren<QWidget*>(QString::fromLatin1(name))) {
    if (auto* label = qobject_cast<QLabel*>(w)) out << label->text();
    if (auto* lines = qobject_cast<ElidedLines*>(w)) out << lines->text();
  }
  return out;
}

TEST(OriginalWordPosition, FindsTheWordWhoseSurfaceCoversTheCharacter) {
  // Two words bound by a maqaf, a word the text spells otherwise, a mark between words.
  const QString text = QString::fromUtf8("אֶת־הַשָּׁמַיִם וְאֵת ׃ הָאָרֶץ");
  const std::vector<OriginalWord> words{{QString::fromUtf8("אֶת"), QStringLiteral("H853"), {}},
                                        {QString::fromUtf8("הַשָּׁמַיִם"), QStringLiteral("H8064"), {}},
                                        {QStringLiteral("missing"), {}, {}},
                                        {QString::fromUtf8("וְאֵת"), QStringLiteral("H853"), {}},
                                        {QString::fromUtf8("הָאָרֶץ"), QStringLiteral("H776"), {}}};
  struct Case {
    QString at;  // the character looked at: its first occurrence in the text
    int word;
  };
  for (const Case& c : {Case{QString::fromUtf8("אֶ"), 0}, Case{QString::fromUtf8("ש"), 1}, Case{QString::fromUtf8("וְ"), 3},
                        Case{QString::fromUtf8("ץ"), 4}, Case{QString::fromUtf8("׃"), -1}, Case{QString::fromUtf8("־"), -1}}) {
    EXPECT_EQ(originalWordIndexAt(text, words, static_cast<int>(text.indexOf(c.at))), c.word) << c.at.toStdString();
  }
  EXPECT_EQ(originalWordIndexAt(text, words, 200), -1);
  EXPECT_EQ(originalWordIndexAt(text, {}, 0), -1);
}

// The pointer moving over the view with no button down, as the window delivers it.
void movePointerOver(QWidget* viewport, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
}

class BundledVerseCards : public test::BundledSuite<BundledVerseCards> {
 public:
  static bool install(AppController& c) {
    attachReader(c);
    return test::installBundled(c, {"en-kjv", "hbo-oshb", "lexicon-strongs", "crossref-web", "facts-strongs"});
  }

 protected:
  void prepare() override {
    attachReader(*controller);
    const QDateTime now = QDateTime::currentDateTime();
    controller->userDatabase = UserDatabase::init(db::Database::openMemory(), [now] { return now; });
    openCoreModule(*controller);
    openBibleVersion(*controller, QStringLiteral("en-kjv"));
    reloadBookList(*controller);
    ASSERT_TRUE(controller->state<ReaderState>().currentVersion);
  }
  void TearDown() override {
    HoverCardHost::instance().hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::unique_ptr<QWidget> card(const VerseInfo& info) { return sized(makeVerseInfoCard(*controller, info)); }
  // As wide as the hover card's box holds it, as high as it then needs.
  static std::unique_ptr<QWidget> sized(QWidget* made) {
    std::unique_ptr<QWidget> w(made);
    w->resize(332, w->heightForWidth(332) > 0 ? w->heightForWidth(332) : w->sizeHint().height());
    return w;
  }
};

TEST_F(BundledVerseCards, GenesisOneOneFromTheKingJamesShowsTheHebrewAndNothingElse) {
  test::ScopedUiLang ko(UiLang::ko);
  goToChapter(*controller, 1, 1, 1);
  const VerseInfo info = loadVerseInfo(*controller, 1, 1, 1);
  EXPECT_EQ(info.title, QStringLiteral("창세기 1:1"));
  ASSERT_TRUE(info.originalText);
  EXPECT_TRUE(info.originalText->contains(QString::fromUtf8("אֱלֹהִ֑ים")) || info.originalText->contains(QString::fromUtf8("אֱלֹהִים")))
      << info.originalText->toStdString();
  EXPECT_EQ(info.originalLanguage, QStringLiteral("hbo"));
  EXPECT_TRUE(info.originalRtl);
  EXPECT_TRUE(info.targets.empty());
  EXPECT_TRUE(info.errors.isEmpty());
  auto w = card(info);
  EXPECT_EQ(cardTextsOf(*w, "card-label"), (QStringList{localize("원어"), localize("사건")}));
  EXPECT_EQ(info.events, std::vector<QString>{QStringLiteral("천지 창조")}) << "the verse's event";
  EXPECT_TRUE(cardTextsOf(*w, "verse-info-empty").isEmpty());
  EXPECT_EQ(w->findChild<ElidedLines*>("verse-info-original")->layoutDirection(), Qt::RightToLeft);
  EXPECT_FALSE(test::grabScreenshot(*w, QStringLiteral("verse-card-genesis-1-1-ko")).isEmpty());

  // The reader on the Hebrew Bible itself: no second copy, and the line that nothing is there.
  openBibleVersion(*controller, QStringLiteral("hbo-oshb"));
  const VerseInfo hebrew = loadVerseInfo(*controller, 1, 1, 1);
  EXPECT_FALSE(hebrew.originalText);
  EXPECT_TRUE(hebrew.empty());
  EXPECT_EQ(cardTextsOf(*card(hebrew), "verse-info-empty"), QStringList{QStringLiteral("관주·메모·노트가 없습니다.")});
}

TEST_F(BundledVerseCards, CrossReferencesPeopleMemoAndNotes) {
  test::ScopedUiLang ko(UiLang::ko);
  // Matthew 1:23 quotes Isaiah 7:14 (the note's own target first), and Isaiah 8:8 and 8:10 beside it.
  goToChapter(*controller, 40, 1, 23);
  const VerseInfo quote = loadVerseInfo(*controller, 40, 1, 23);
  EXPECT_EQ(quote.crossReferenceCount, 3);
  ASSERT_EQ(quote.targets.size(), 3u);
  EXPECT_TRUE(quote.targets[0].label.endsWith(QStringLiteral(" 7:14"))) << quote.targets[0].label.toStdString();
  EXPECT_TRUE(quote.targets[0].text.contains(QStringLiteral("virgin")));
  EXPECT_TRUE(quote.targets[1].label.endsWith(QStringLiteral(" 8:8"))) << quote.targets[1].label.toStdString();
  // (No Greek Bible is installed: no original text for Matthew.)
  EXPECT_EQ(cardTextsOf(*card(quote), "card-label").mid(0, 1), QStringList{QStringLiteral("관주 3")});

  // Genesis 23:2 on the Hebrew Bible: only people and places, and the empty line as well.
  openBibleVersion(*controller, QStringLiteral("hbo-oshb"));
  goToChapter(*controller, 1, 23, 2);
  VerseInfo sarah = loadVerseInfo(*controller, 1, 23, 2);
  EXPECT_EQ(sarah.people, (std::vector<QString>{QStringLiteral("아브라함"), QStringLiteral("사라")}));
  EXPECT_NE(std::find(sarah.places.begin(), sarah.places.end(), QStringLiteral("헤브론")), sarah.places.end());
  EXPECT_TRUE(sarah.peopleLine().startsWith(QStringLiteral("아브라함 · 사라 · 📍")));
  EXPECT_TRUE(sarah.peopleLine().contains(QStringLiteral(" · 📍헤브론")));
  auto w = card(sarah);
  EXPECT_EQ(cardTextsOf(*w, "card-label"), (QStringList{QStringLiteral("인물·지명"), QStringLiteral("사건")}));
  EXPECT_EQ(cardTextsOf(*w, "verse-info-empty").size(), 1) << "people and places do not count";

  // A memo of the loaded chapter comes from its marks; one of another chapter from the database.
  VerseMark mark = verseMarkOrEmpty(*controller, 2);
  mark.note = QStringLiteral("  막벨라 굴  ");
  saveVerseMark(*controller, mark);
  EXPECT_EQ(loadVerseInfo(*controller, 1, 23, 2).memo, QStringLiteral("막벨라 굴"));
  goToChapter(*controller, 1, 24, 1);
  EXPECT_EQ(loadVerseInfo(*controller, 1, 23, 2).memo, QStringLiteral("막벨라 굴")) << "read from the database";
  controller->state<ReaderState>().marks[2].note = QStringLiteral("held");
  EXPECT_EQ(loadVerseInfo(*controller, 1, 24, 2).memo, QStringLiteral("held")) << "the loaded chapter's marks";

  // Eight notes on the verse: the count and three titles.
  for (int i = 1; i <= 8; ++i) {
    Note note = initNote();
    note.title = QStringLiteral("노트 제목 %1").arg(i);
    note.body = QStringLiteral("본문");
    ASSERT_TRUE(controller->userDatabase->storeNote(note, {{1, 23, 2, 2}}));
  }
  const VerseInfo noted = loadVerseInfo(*controller, 1, 23, 2);
  EXPECT_EQ(noted.noteCount, 8);
  EXPECT_EQ(noted.noteTitles.size(), 3u);
  auto n = card(noted);
  EXPECT_EQ(cardTextsOf(*n, "card-label"),
            (QStringList{QStringLiteral("인물·지명"), QStringLiteral("사건"), QStringLiteral("메모"), QStringLiteral("노트 8")}));
  EXPECT_EQ(cardTextsOf(*n, "verse-info-note").size(), 3);
  EXPECT_TRUE(cardTextsOf(*n, "verse-info-empty").isEmpty());
  EXPECT_FALSE(test::grabScreenshot(*n, QStringLiteral("verse-card-genesis-23-2-ko")).isEmpty());
  applyTheme(buildAppTheme(Brightness::dark));
  EXPECT_FALSE(test::grabScreenshot(*card(noted), QStringLiteral("verse-card-genesis-23-2-ko-dark")).isEmpty());
  applyTheme(buildAppTheme(Brightness::light));
}

TEST_F(BundledVerseCards, TheWordCardOfElohimAndOfAWordWithoutANumber) {
  openBibleVersion(*controller, QStringLiteral("hbo-oshb"));
  auto& bible = *controller->state<ReaderState>().currentVersion;
  const QString text = bible.lookupVerseText(1, 1, 1).value_or(QString());
  const auto words = loadVerseWords(bible.database, true, 1, 1, 1);
  ASSERT_EQ(words.size(), 7u);
  const int at = static_cast<int>(text.indexOf(words[2].surface)) + 1;
  for (const UiLang lang : {UiLang::ko, UiLang::en}) {
    test::ScopedUiLang shown(lang);
    const auto info = loadOriginalWordInfo(*controller, QStringLiteral("hbo-oshb"), 1, 1, 1, at);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->word.strong, QStringLiteral("H430"));
    EXPECT_EQ(info->language, QStringLiteral("hbo"));
    auto w = sized(makeOriginalWordCard(*controller, *info));
    EXPECT_EQ(cardTextsOf(*w, "word-card-surface"), QStringList{words[2].surface});
    EXPECT_EQ(cardTextsOf(*w, "word-card-lemma"), QStringList{localize("원형 {0}", {QString::fromUtf8("אֱלֹהִים")})});
    EXPECT_EQ(cardTextsOf(*w, "word-card-detail"),
              QStringList{lang == UiLang::ko ? QStringLiteral("H430 · 엘로힘") : QStringLiteral("H430 · ʼĕlôhîym")});
    EXPECT_EQ(cardTextsOf(*w, "word-card-morphology"),
              QStringList{lang == UiLang::ko ? QStringLiteral("명사 남성 복수 절대형")
                                             : QStringLiteral("noun masculine plural absolute")});
    // The Korean meaning in the Korean program, Strong's own words in the English one.
    EXPECT_EQ(cardTextsOf(*w, "word-card-gloss"),
              QStringList{lang == UiLang::ko ? QStringLiteral("하나님, 신들") : QStringLiteral("gods in the ordinary sense")});
    EXPECT_FALSE(test::grabScreenshot(*w, QStringLiteral("word-card-elohim-") + uiLangCode(lang)).isEmpty());
  }
  test::ScopedUiLang ko(UiLang::ko);
  // Between two words there is no card; a version the reader does not show has none either.
  EXPECT_FALSE(loadOriginalWordInfo(*controller, QStringLiteral("hbo-oshb"), 1, 1, 1,
                                    static_cast<int>(text.indexOf(QLatin1Char(' ')))));
  EXPECT_FALSE(loadOriginalWordInfo(*controller, QStringLiteral("grc-sblgnt"), 1, 1, 1, at));

  // Genesis 1:11 has a word without a number: still Hebrew (the Bible's language), an empty detail line.
  const QString eleven = bible.lookupVerseText(1, 1, 11).value_or(QString());
  const auto elevenWords = loadVerseWords(bible.database, true, 1, 1, 11);
  const auto bare = std::find_if(elevenWords.begin(), elevenWords.end(), [](const OriginalWord& w) { return !w.strong; });
  ASSERT_NE(bare, elevenWords.end());
  int position = 0;
  for (auto it = elevenWords.begin(); it != bare; ++it) position = static_cast<int>(eleven.indexOf(it->surface, position)) + static_cast<int>(it->surface.size());
  position = static_cast<int>(eleven.indexOf(bare->surface, position));
  const auto plain = loadOriginalWordInfo(*controller, QStringLiteral("hbo-oshb"), 1, 1, 11, position);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->word.strong);
  EXPECT_EQ(plain->language, QStringLiteral("hbo"));
  std::unique_ptr<QWidget> w(makeOriginalWordCard(*controller, *plain));
  EXPECT_EQ(cardTextsOf(*w, "word-card-detail"), QStringList{QString()});
  EXPECT_EQ(cardTextsOf(*w, "word-card-morphology"), QStringList{QStringLiteral("전치사 + 대명 접미사 3인칭 남성 단수")});

  // A numbered word with no lexicon installed asks for one.
  OriginalWordInfo missing = *loadOriginalWordInfo(*controller, QStringLiteral("hbo-oshb"), 1, 1, 1, at);
  missing.entry.reset();
  missing.lexiconInstalled = false;
  std::unique_ptr<QWidget> ask(makeOriginalWordCard(*controller, missing));
  EXPECT_EQ(cardTextsOf(*ask, "word-card-no-lexicon"), QStringList{QStringLiteral("뜻을 보려면 원어 사전을 받으세요.")});
}

// The reader's running text: the verse number and the Hebrew words are the
// pointer's targets, and resting on them shows their cards through the routes.
TEST_F(BundledVerseCards, TheReadersNumbersAndWordsShowTheirCards) {
  test::ScopedUiLang ko(UiLang::ko);
  auto clock = std::make_shared<FakeClock>();
  Clock::setInstance(clock);
  AppComposition app;
  linkOriginalUi(app);
  openBibleVersion(*controller, QStringLiteral("hbo-oshb"));
  goToChapter(*controller, 1, 1, 1);
  {
    QWidget window;
    window.resize(900, 700);
    auto* list = new VerseList(*controller, false, &window);
    list->resize(900, 700);
    window.show();
    list->rebuildNow();
    test::settle();
    VerseListView* view = list->view();
    const QRect first = view->paragraphViewportRect(0);
    std::optional<ParagraphHoverTarget> number, word;
    // Sweep the first line for its targets.
    for (int x = first.left(); x < first.right() && (!number || !word); x += 2) {
      const QPoint at(x, first.top() + 16);
      const QPointF local = QPointF(at) - QPointF(first.topLeft());
      const auto target = view->paragraphs()[0]->hoverTargetAt(local);
      if (!target) continue;
      if (target->kind == ParagraphHoverTarget::Kind::verseNumber && !number) number = target;
      if (target->kind == ParagraphHoverTarget::Kind::originalWord && !word) word = target;
    }
    ASSERT_TRUE(number);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->versionId, QStringLiteral("hbo-oshb"));
    auto& host = HoverCardHost::instance();
    movePointerOver(view->viewport(), number->rect.center().toPoint() + first.topLeft());
    clock->advance(std::chrono::milliseconds(349));
    EXPECT_FALSE(host.isShown());
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(host.isShown());
    ASSERT_TRUE(host.card()->findChild<QWidget*>(QStringLiteral("verse-info-card")));
    EXPECT_EQ(host.card()->findChild<QLabel*>(QStringLiteral("verse-info-title"))->text(), QStringLiteral("창세기 1:1"));
    // On to a word: the word card replaces it after its own delay.
    movePointerOver(view->viewport(), word->rect.center().toPoint() + first.topLeft());
    clock->advance(std::chrono::milliseconds(350));
    ASSERT_TRUE(host.isShown());
    EXPECT_TRUE(host.card()->findChild<QWidget*>(QStringLiteral("original-word-card")));
    EXPECT_FALSE(test::grabScreenshot(window, QStringLiteral("reader-hover-word-card-ko")).isEmpty());
    // A tap pins it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, word->rect.center().toPoint() + first.topLeft());
    EXPECT_TRUE(host.isPinned());
    // The list going takes the card along.
  }
  EXPECT_FALSE(HoverCardHost::instance().isShown());
  Clock::setInstance(nullptr);
}

}  // namespace
}  // namespace tarvene
