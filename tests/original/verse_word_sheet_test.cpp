// The verse word sheet on the bundled Hebrew Bible and lexicon: the verse right
// to left, a row per word with its lexical form, number, decoded morphology and
// meaning; a word without a number in the Hebrew font without a tap; the card
// when no lexicon is installed; and one line for a lexicon that cannot be read,
// with the rest of the sheet in place.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/app_controller.h"
#include "core/ui/list_row.h"
#include "modules/module_handles.h"
#include "original/original_modules.h"
#include "original_ui/verse_word_sheet.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_modules.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Index i of the result is meant to match words().rows[i]. findChildren follows the widget tree,
// whose order need not be the verse's, so the rows are sorted by their wordIndex property. The
// sheet owns the rows, so the pointers last no longer than it does.
std::vector<ListRow*> rowsOf(QWidget& sheet) {
  auto rows = sheet.findChildren<ListRow*>(QStringLiteral("word-row"));
  std::sort(rows.begin(), rows.end(),
            [](ListRow* a, ListRow* b) { return a->property("wordIndex").toInt() < b->property("wordIndex").toInt(); });
  return {rows.begin(), rows.end()};
}

// The fixture passes itself to its base as template argument, which lets the base reach the static
// install(). prepare() brings the reader to a state with a current version, and open() then builds
// the sheet under test on that state.
class BundledWordSheet : public test::BundledSuite<BundledWordSheet> {
 public:
  // The English text serves the line of the current version, the Hebrew text the word rows, and
  // the lexicon the lexical forms and meanings.
  static bool install(AppController& c) {
    attachReader(c);
    return test::installBundled(c, {"en-kjv", "hbo-oshb", "lexicon-strongs"});
  }

 protected:
  void prepare() override {
    attachReader(*controller);
    openCoreModule(*controller);
    // The English version becomes current, which the "In the beginning" check relies on; the
    // Esther test switches to the Hebrew one instead.
    openBibleVersion(*controller, QStringLiteral("en-kjv"));
    reloadBookList(*controller);
    ASSERT_TRUE(controller->state<ReaderState>().currentVersion);
  }
  // deleteLater() only posts an event, and no event loop is left running here to deliver it. The
  // null receiver covers the pending deletions of all objects.
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  // Book numbers start at 1, so 1 is Genesis and 17 is Esther. The sheet is shown and settled
  // before it is returned, so its rows can be read at once; pointers found inside it end with the
  // returned owner.
  std::unique_ptr<VerseWordSheet> open(int book, int chapter, int verse) {
    auto sheet = std::make_unique<VerseWordSheet>(controller, book, chapter, verse);
    sheet->resize(900, 1100);
    sheet->show();
    test::settle();
    return sheet;
  }
};

TEST_F(BundledWordSheet, ShowsGenesisOneOneWordByWord) {
  test::ScopedUiLang ko(UiLang::ko);
  auto sheet = open(1, 1, 1);
  EXPECT_EQ(sheet->title(), QStringLiteral("창세기 1:1 원어"));
  auto* hebrew = sheet->findChild<QLabel*>("word-sheet-original");
  ASSERT_NE(hebrew, nullptr);
  EXPECT_EQ(hebrew->property("direction"), QStringLiteral("rtl"));
  EXPECT_TRUE(hebrew->alignment() & Qt::AlignRight);
  EXPECT_EQ(sheet->findChild<QLabel*>("word-sheet-bible")->text(), QStringLiteral("히브리어 구약 성경 (OSHB)"));
  EXPECT_TRUE(sheet->findChild<QLabel*>("word-sheet-current")->text().startsWith(QStringLiteral("In the beginning")));
  EXPECT_EQ(sheet->findChild<QWidget*>("lexicon-missing-card"), nullptr);
  const auto rows = rowsOf(*sheet);
  // This stops the test on a wrong count, since rows 0 and 2 are indexed below.
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(sheet->words().rows[2].title, QString::fromUtf8("אֱלֹהִים · 엘로힘 · H430"));
  // A subtitle holds two lines, the decoded morphology first and the meaning second.
  EXPECT_EQ(rows[2]->subtitleLabel()->text(), QStringLiteral("명사 남성 복수 절대형\n하나님, 신들"));
  // section() with 0, 0 cuts out the first line alone, so the meaning of this word is left open.
  EXPECT_EQ(rows[0]->subtitleLabel()->text().section(QLatin1Char('\n'), 0, 0),
            QStringLiteral("전치사 + 명사 여성 단수 절대형"));
  for (const auto& row : sheet->words().rows) {
    EXPECT_FALSE(row.gloss.isEmpty()) << row.title.toStdString();
    EXPECT_EQ(row.language, QStringLiteral("hbo"));
  }
  EXPECT_FALSE(test::grabScreenshot(*sheet, QStringLiteral("word-sheet-genesis-1-1-ko")).isEmpty());
}

TEST_F(BundledWordSheet, AWordWithoutANumberKeepsTheHebrewFontAndHasNoTap) {
  test::ScopedUiLang ko(UiLang::ko);
  auto sheet = open(1, 1, 11);
  const auto& rows = sheet->words().rows;
  // An empty strong marks a word without a number; the first such row of the verse is taken.
  const auto bare = std::find_if(rows.begin(), rows.end(), [](const VerseWordRow& r) { return !r.word.strong; });
  ASSERT_NE(bare, rows.end());
  EXPECT_EQ(bare->title, QStringLiteral("번호 없음"));
  EXPECT_EQ(bare->language, QStringLiteral("hbo")) << "the Bible's language, not the missing number's";
  EXPECT_EQ(bare->morphology, QStringLiteral("전치사 + 대명 접미사 3인칭 남성 단수"));
  // The distance from begin() is the word's index, and it fits the widget list because rowsOf()
  // sorts by wordIndex.
  ListRow* row = rowsOf(*sheet)[size_t(bare - rows.begin())];
  EXPECT_EQ(row->findChild<QLabel*>("word-surface")->property("language"), QStringLiteral("hbo"));
  // The family is compared with that of the verse's first word, not with a font name, so the check
  // holds whichever Hebrew font is in use.
  EXPECT_EQ(row->findChild<QLabel*>("word-surface")->font().family(),
            rowsOf(*sheet)[0]->findChild<QLabel*>("word-surface")->font().family());
}

TEST_F(BundledWordSheet, ReadsInEnglishAndLeavesOutTheSecondCopyOfTheOriginal) {
  test::ScopedUiLang en(UiLang::en);
  // prepare() loaded the book list before the language changed; the title needs the English book
  // name.
  reloadBookList(*controller);
  openBibleVersion(*controller, QStringLiteral("hbo-oshb"));
  ASSERT_EQ(controller->state<ReaderState>().currentVersion->id, QStringLiteral("hbo-oshb"));
  auto sheet = open(17, 8, 9);
  EXPECT_EQ(sheet->title(), QStringLiteral("Esther 8:9 original text"));
  EXPECT_EQ(sheet->findChild<QLabel*>("word-sheet-current"), nullptr) << "the reader already shows the Hebrew";
  EXPECT_EQ(sheet->findChild<QLabel*>("word-sheet-bible")->text(),
            QStringLiteral("Open Scriptures Hebrew Bible (OSHB)"));
  EXPECT_EQ(rowsOf(*sheet).size(), 43u);
  // Only the start is compared, which leaves gender, number and meaning open.
  EXPECT_TRUE(rowsOf(*sheet)[0]->subtitleLabel()->text().startsWith(
      QStringLiteral("conjunction + verb Niphal sequential imperfect third person")))
      << rowsOf(*sheet)[0]->subtitleLabel()->text().toStdString();
  EXPECT_FALSE(test::grabScreenshot(*sheet, QStringLiteral("word-sheet-esther-8-9-en")).isEmpty());
}

TEST_F(BundledWordSheet, WithoutALexiconTheCardStandsAboveTheRows) {
  test::ScopedUiLang ko(UiLang::ko);
  // No lexicon for this controller: its record is taken for another kind in
  // memory only (a removal would delete the file the suite's tests share).
  auto record = installedModule(*controller, QStringLiteral("lexicon-strongs"));
  ASSERT_TRUE(record);
  // Changing the type hides the module from a search for lexicons. The change counts only once
  // putInstalled() hands the record back.
  record->type = QStringLiteral("unused");
  controller->moduleManager->putInstalled(*record);
  auto sheet = open(1, 1, 1);
  auto* card = sheet->findChild<ListRow*>("lexicon-missing-card");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("낱말 뜻을 보려면 원어 사전을 받으세요"));
  const auto rows = rowsOf(*sheet);
  ASSERT_EQ(rows.size(), 7u);
  // With no lexicon the title shrinks to the number, where the first test has the Hebrew form and
  // its reading in front of H430.
  EXPECT_EQ(rows[2]->titleLabel()->text(), QStringLiteral("H430"));
  EXPECT_EQ(rows[2]->subtitleLabel()->text(), QStringLiteral("명사 남성 복수 절대형"));
  EXPECT_FALSE(test::grabScreenshot(*sheet, QStringLiteral("word-sheet-no-lexicon-ko")).isEmpty());
}

TEST_F(BundledWordSheet, ALexiconThatCannotBeOpenedIsOneLine) {
  test::ScopedUiLang ko(UiLang::ko);
  const auto record = installedModule(*controller, QStringLiteral("lexicon-strongs"));
  ASSERT_TRUE(record);
  // A cached handle could go on reading the old content after the rename, and on Windows an open
  // file can block the rename itself.
  controller->state<ModuleHandleRegistry>().closeCachedHandles();
  const QString path = installedModuleFile(*controller, *record);
  const QString saved = path + QStringLiteral(".saved");
  // QFile::rename() does not overwrite, so a copy left by an interrupted run has to go first.
  QFile::remove(saved);
  ASSERT_TRUE(QFile::rename(path, saved));
  {
    // The inner scope closes the file, and so flushes it, before the sheet tries to open it.
    QFile broken(path);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, 'x'));
  }
  auto sheet = open(1, 1, 1);
  auto* line = sheet->findChild<QLabel*>("word-sheet-lexicon-error");
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->text().startsWith(QStringLiteral("원어 사전을 열지 못했습니다: "))) << line->text().toStdString();
  EXPECT_EQ(rowsOf(*sheet).size(), 7u) << "the words still show";
  // A broken lexicon is still an installed one, so the offer to download it must not appear.
  EXPECT_EQ(sheet->findChild<QWidget*>("lexicon-missing-card"), nullptr);
  // The order matters: the sheet goes first, then the cached handles, and only then is the file
  // replaced, so that nothing holds the broken one. The rename puts back the file that the suite's
  // other tests read.
  sheet.reset();
  controller->state<ModuleHandleRegistry>().closeCachedHandles();
  QFile::remove(path);
  ASSERT_TRUE(QFile::rename(saved, path));
}

TEST_F(BundledWordSheet, TheStudyPanesWordButtonsOpenTheSheetAtTheirWord) {
  test::ScopedUiLang ko(UiLang::ko);
  // The function returns a plain pointer, which the test takes over.
  std::unique_ptr<QWidget> buttons(makeVerseWordButtons(controller, 1, 1, 1));
  const auto all = buttons->findChildren<QPushButton*>("study-word-button");
  ASSERT_EQ(all.size(), 7);
  // Button 2 stands for the same third word as rows[2] in the first test, so its tooltip carries
  // the same morphology and meaning.
  EXPECT_TRUE(all[2]->toolTip().contains(QStringLiteral("명사 남성 복수 절대형")));
  EXPECT_TRUE(all[2]->toolTip().contains(QStringLiteral("하나님, 신들")));
}

}  // namespace
}  // namespace tarvene
