// The commentary, the chapter summaries and the article library as a reader
// walks them through the program's own composition: Genesis 1 and the
// more-menu's "주석", Alt+→ to Genesis 2 with the pane open (and Alt+← and
// Alt+→ from inside its notes), the Treasury of
// David on Psalm 23 through the pane's switch, a module update while the pane
// shows it, the study pane's "이 장 요약" and "책 전체" (a tap opens the
// reader), the app bar's "주석" and the study pane's "장 전체", and the
// library of Matthew Henry's introductions from the home's study tools: the
// tree, a search, and a verse reference in a paragraph opening its preview.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/grouped_section.h"
#include "core/ui/page_stack.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/module_catalogue.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_layout.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/verse_action_sheet.h"
#include "reader/views/verse_link_text.h"
#include "study/ui/article_library_page.h"
#include "study/ui/article_reader_page.h"
#include "study/ui/chapter_summaries.h"
#include "study/ui/commentary_pane.h"
#include "study/ui/study_tap_row.h"
#include "study/ui/verse_study_pane.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using journey::shownChild;

QStringList shownTexts(QWidget& root, const char* name) {
  QStringList out;
  for (auto* label : root.findChildren<QLabel*>(QString::fromLatin1(name)))
    if (label->isVisible()) out << label->text();
  return out;
}

// The headings of the notes the pane's viewport shows.
QStringList shownHeadings(CommentaryPane& pane) {
  QStringList out;
  if (!pane.list()) return out;
  for (const int e : pane.list()->shownEntries()) out << commentaryEntryHeading(pane.list()->entries()[e]);
  return out;
}

CommentaryPane* shownPane(QWidget& window) {
  CommentaryPane* pane = nullptr;
  test::waitUntil([&] { return (pane = shownChild<CommentaryPane>(window)) != nullptr; });
  return pane;
}

TEST(JourneyCommentary, PaneSummariesAndLibrary) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  frame->rail()->entry(Section::library)->click();
  for (const char* id : {"commentary-mhcc", "commentary-tdavid", "summary-mhcc", "library-mhcc-introductions"})
    ASSERT_TRUE(journey::downloadFromManager(window, c, QString::fromLatin1(id))) << id;

  // Genesis 1, the more-menu's "주석".
  frame->rail()->entry(Section::bible)->click();
  goToChapter(c, 1, 1);
  ReaderPage* reader = journey::shownReader(frame);
  ASSERT_NE(reader, nullptr);
  auto* more = reader->appBar()->findChild<QToolButton*>("more");
  ASSERT_TRUE(more && more->menu());
  more->menu()->popup(more->mapToGlobal(QPoint(0, more->height())));
  QAction* entry = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (entry = more->menu()->findChild<QAction*>("menu-commentary")) != nullptr; }));
  EXPECT_EQ(entry->text(), QStringLiteral("주석"));
  entry->trigger();
  more->menu()->hide();
  CommentaryPane* pane = shownPane(window);
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(pane->module());
  EXPECT_EQ(shownTexts(*pane, "commentary-title"), QStringList{QStringLiteral("창세기 1장 주석")});
  pane->layOutAll();
  test::settle();
  EXPECT_TRUE(shownHeadings(*pane).contains(QStringLiteral("0절 · Chapter Outline")));
  test::grabScreenshot(window, QStringLiteral("journey-commentary-genesis-1-ko"));

  // Alt+→ with the pane open: Genesis 2's notes. (The closed popup menu leaves the offscreen window inactive.)
  QApplication::setActiveWindow(&window);
  pane->setFocus();
  QTest::keyClick(pane, Qt::Key_Right, Qt::AltModifier);
  ASSERT_TRUE(test::waitUntil([&] { return shownTexts(*pane, "commentary-title") == QStringList{QStringLiteral("창세기 2장 주석")}; }));
  EXPECT_EQ(c.state<ReaderState>().chapter, 2);
  EXPECT_EQ(pane->entries(), commentaryEntriesForChapter(*pane->module(), 1, 2));
  // A click into the notes (the list takes the keyboard), then Alt+← and Alt+→: Genesis 1 and back.
  ASSERT_NE(pane->list(), nullptr);
  QTest::mouseClick(pane->list()->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
  EXPECT_TRUE(pane->list()->hasFocus());
  QTest::keyClick(pane->list(), Qt::Key_Left, Qt::AltModifier);
  ASSERT_TRUE(test::waitUntil([&] { return c.state<ReaderState>().chapter == 1; }));
  QTest::keyClick(pane->list(), Qt::Key_Right, Qt::AltModifier);
  ASSERT_TRUE(test::waitUntil([&] { return shownTexts(*pane, "commentary-title") == QStringList{QStringLiteral("창세기 2장 주석")}; }));
  EXPECT_EQ(pane->entries(), commentaryEntriesForChapter(*pane->module(), 1, 2));

  // Psalm 23 in the Treasury of David, through the pane's switch.
  goToChapter(c, 19, 23);
  ASSERT_TRUE(test::waitUntil([&] { return shownTexts(*pane, "commentary-title") == QStringList{QStringLiteral("시편 23장 주석")}; }));
  auto* change = shownChild<QToolButton>(*pane, QStringLiteral("commentary-switch"));
  ASSERT_NE(change, nullptr);
  QAction* treasury = nullptr;
  for (QAction* a : change->menu()->actions())
    if (a->objectName() == "commentary-switch-commentary-tdavid") treasury = a;
  ASSERT_NE(treasury, nullptr);
  treasury->trigger();
  ASSERT_TRUE(test::waitUntil([&] { return pane->module() && pane->module()->id() == "commentary-tdavid"; }));
  test::settle();
  ASSERT_NE(pane->list(), nullptr);
  EXPECT_EQ(shownHeadings(*pane).value(0), QStringLiteral("0절 · Overview"));
  // Page Down through the overview to the first verse's exposition.
  for (int page = 0; page < 8 && !shownHeadings(*pane).contains(QStringLiteral("1절 · Exposition")); ++page)
    QTest::keyClick(pane->list(), Qt::Key_PageDown);
  EXPECT_TRUE(shownHeadings(*pane).contains(QStringLiteral("1절 · Exposition"))) << shownHeadings(*pane).join('\n').toStdString();
  test::grabScreenshot(window, QStringLiteral("journey-commentary-psalm-23-ko"));

  // A module update while the pane shows it: let go during the job, taken up after it.
  bool releasedDuringJob = false;
  const int listener = c.addModuleListener([&](const QString& id) {
    if (id == "commentary-tdavid") releasedDuringJob = pane->module() == nullptr;
  });
  const ModuleCatalogue catalogue = test::await(c.moduleManager->refreshCatalogue());
  const CatalogueEntry* record = catalogueEntryById(catalogue, QStringLiteral("commentary-tdavid"));
  ASSERT_NE(record, nullptr);
  test::await(downloadAndInstall(c, *record));
  c.removeModuleListener(listener);
  c.notifyListeners();  // the end of the job, as the module manager's job runner announces it
  EXPECT_TRUE(releasedDuringJob);
  ASSERT_TRUE(test::waitUntil([&] { return pane->module() && pane->module()->id() == "commentary-tdavid"; }));
  EXPECT_FALSE(pane->entries().empty());

  // Back to the reader; the study pane's "이 장 요약" and "책 전체".
  popPage(pane);
  goToChapter(c, 1, 1, 1);
  // The verse's sheet and its "본문 안내" tile open the study pane.
  const auto openStudyPane = [&] {
    test::settle();
    ReaderPage* shown = journey::shownReader(frame);
    if (!shown || !journey::tapVerse(shown, 1)) return false;
    QWidget* guideTile = nullptr;
    if (!test::waitUntil([&] {
          auto* verseSheet = shownChild<VerseActionSheet>(window);
          return verseSheet && (guideTile = verseSheet->findChild<QWidget*>(QStringLiteral("action-본문 안내")));
        }))
      return false;
    if (auto* button = qobject_cast<QAbstractButton*>(guideTile))
      button->click();
    else
      QTest::mouseClick(guideTile, Qt::LeftButton);
    return true;
  };
  ASSERT_TRUE(openStudyPane());
  VerseStudyPane* study = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (study = shownChild<VerseStudyPane>(window)) != nullptr; }));
  study->rebuildNow();
  test::settle();
  QWidget* summary = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (summary = shownChild<QWidget>(*study, QStringLiteral("study-summary"))) != nullptr; }));
  EXPECT_FALSE(shownTexts(*summary, "chapter-summary-title").value(0).isEmpty());
  auto* whole = shownChild<QPushButton>(*study, QStringLiteral("study-summary-book"));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->text(), QStringLiteral("책 전체"));
  whole->click();
  ChapterSummarySheet* sheet = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (sheet = shownChild<ChapterSummarySheet>(window)) != nullptr; }));
  EXPECT_EQ(shownTexts(*sheet, "chapter-summary-sheet-title"), QStringList{QStringLiteral("창세기 장 요약")});
  EXPECT_GE(sheet->summaries().size(), 40u);
  // The rows below the first view come in after it; none of them, nor those
  // shown first, is squeezed below the height of its text meanwhile.
  const QString last = QStringLiteral("chapter-summary-row-%1").arg(sheet->summaries().back().chapter);
  ASSERT_TRUE(test::waitUntil([&] { return sheet->findChild<StudyTapRow*>(last) != nullptr; }, 20000));
  test::settle();
  for (auto* body : sheet->findChildren<QLabel*>(QStringLiteral("chapter-summary-body")))
    EXPECT_GE(body->height(), body->heightForWidth(body->width())) << body->text().left(60).toStdString();
  test::grabScreenshot(window, QStringLiteral("journey-chapter-summaries-genesis-ko"));
  auto* third = sheet->findChild<StudyTapRow*>(QStringLiteral("chapter-summary-row-3"));
  ASSERT_NE(third, nullptr);
  QTest::mouseClick(third, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !shownChild<ChapterSummarySheet>(window); }));
  EXPECT_EQ(c.state<ReaderState>().chapter, 3);
  EXPECT_EQ(c.state<ReaderState>().book, 1);

  // Hebrews 7, whose outline the source sets as paragraphs, has its summary too.
  if (auto* open = shownChild<VerseStudyPane>(window)) popToFirstPage(open);
  test::settle();
  goToChapter(c, 58, 7, 1);
  ASSERT_TRUE(openStudyPane());
  ASSERT_TRUE(test::waitUntil([&] { return (study = shownChild<VerseStudyPane>(window)) != nullptr; }));
  study->rebuildNow();
  test::settle();
  ASSERT_TRUE(test::waitUntil([&] {
    summary = shownChild<QWidget>(*study, QStringLiteral("study-summary"));
    return summary && !shownTexts(*summary, "chapter-summary-title").isEmpty();
  }));
  EXPECT_EQ(shownTexts(*summary, "chapter-summary-title").value(0),
            QStringLiteral("A comparison between the priesthood of Melchizedec and that of Christ"));
  test::grabScreenshot(window, QStringLiteral("journey-chapter-summary-hebrews-7-ko"));
  popToFirstPage(study);
  test::settle();
  goToChapter(c, 1, 3, 1);
  ASSERT_TRUE(openStudyPane());

  // The study pane's "장 전체" and the app bar's "주석" open the pane on Genesis 3.
  study = shownChild<VerseStudyPane>(window);
  if (!study) {
    ASSERT_TRUE(openStudyPane()) << "the tap closed the pages: the pane is opened again";
  }
  ASSERT_TRUE(test::waitUntil([&] { return (study = shownChild<VerseStudyPane>(window)) != nullptr; }));
  QPushButton* chapterNotes = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] { return (chapterNotes = shownChild<QPushButton>(*study, QStringLiteral("study-commentary-chapter"))); }));
  chapterNotes->click();
  pane = shownPane(window);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(shownTexts(*pane, "commentary-title"), QStringList{QStringLiteral("창세기 3장 주석")});
  // Back to the reader itself (the study pane may stand as a page of its own under the notes).
  popToFirstPage(pane);
  ASSERT_TRUE(test::waitUntil([&] { return !shownChild<CommentaryPane>(window); }));
  reader = journey::shownReader(frame);
  ASSERT_NE(reader, nullptr);
  auto* barCommentary = reader->appBar()->findChild<QToolButton*>("commentary");
  ASSERT_NE(barCommentary, nullptr);
  barCommentary->click();
  pane = shownPane(window);
  ASSERT_NE(pane, nullptr);
  popPage(pane);

  // The library from the home's study tools.
  frame->rail()->entry(Section::home)->click();
  QToolButton* tool = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    return (tool = shownChild<QToolButton>(window, QStringLiteral("study-tool-library-library-mhcc-introductions")));
  }));
  tool->click();
  ArticleLibraryPage* library = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (library = shownChild<ArticleLibraryPage>(window)) && library->library(); }));
  QStringList headers;
  for (auto* s : library->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^article-category-(section|others)$"))))
    if (s->isVisible()) headers << static_cast<GroupedSection*>(s)->headerLabel()->text();
  EXPECT_EQ(headers, (QStringList{"Old Testament", "New Testament"}));
  test::grabScreenshot(window, QStringLiteral("journey-library-ko"));
  auto* search = shownChild<QLineEdit>(*library, QStringLiteral("article-search"));
  ASSERT_NE(search, nullptr);
  QTest::keyClicks(search, QStringLiteral("Nineveh"));
  ASSERT_TRUE(test::waitUntil([&] { return !library->results().empty(); }));
  EXPECT_EQ(library->results().front().title, "Nahum");  // found in the body
  search->clear();
  QTest::keyClicks(search, QStringLiteral("Jonah"));
  ASSERT_TRUE(test::waitUntil([&] { return !library->results().empty(); }));
  EXPECT_EQ(library->results().front().title, "Jonah");  // titles first

  // Jonah's introduction names the verse of 2 Kings that speaks of him; a tap on it opens its preview.
  StudyTapRow* row = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    for (auto* r : library->findChildren<StudyTapRow*>(QStringLiteral("article-row")))
      if (r->isVisible() && r->accessibleName() == QLatin1String("Jonah")) row = r;
    return row != nullptr;
  }));
  test::grabScreenshot(window, QStringLiteral("journey-library-search-ko"));
  QTest::mouseClick(row, Qt::LeftButton);
  ArticleReaderPage* article = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (article = shownChild<ArticleReaderPage>(window)) != nullptr; }));
  VerseLinkText* linked = nullptr;
  for (auto* text : article->findChildren<VerseLinkText*>())
    if (!text->references().empty()) {
      linked = text;
      break;
    }
  ASSERT_NE(linked, nullptr) << "a paragraph names a verse";
  test::grabScreenshot(window, QStringLiteral("journey-article-ko"));
  Q_EMIT linked->linkActivated(QStringLiteral("ref:0"));
  BottomSheet* preview = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (preview = shownChild<BottomSheet>(window)) != nullptr; }));
  EXPECT_TRUE(preview->findChild<QLabel*>(QStringLiteral("verse-preview-title")));
  test::grabScreenshot(window, QStringLiteral("journey-article-preview-ko"));
  QTest::keyClick(preview, Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return shownChild<BottomSheet>(window) == nullptr; }));
  popPage(article);
  ASSERT_TRUE(test::waitUntil([&] { return shownChild<ArticleReaderPage>(window) == nullptr; }));

  // 2 Kings and 2 Chronicles, which the commentary leaves without an introduction, have one written for
  // this program, and say so.
  for (const QString& book : {QStringLiteral("2 Kings"), QStringLiteral("2 Chronicles")}) {
    SCOPED_TRACE(book.toStdString());
    search = shownChild<QLineEdit>(window, QStringLiteral("article-search"));
    ASSERT_NE(search, nullptr);
    search->clear();
    QTest::keyClicks(search, book);
    ASSERT_TRUE(test::waitUntil([&] { return !library->results().empty(); }));
    EXPECT_EQ(library->results().front().title, book);
    StudyTapRow* found = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
      for (auto* r : library->findChildren<StudyTapRow*>(QStringLiteral("article-row")))
        if (r->isVisible() && r->accessibleName() == book) found = r;
      return found != nullptr;
    }));
    QTest::mouseClick(found, Qt::LeftButton);
    ArticleReaderPage* written = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (written = shownChild<ArticleReaderPage>(window)) != nullptr; }));
    auto* source = written->findChild<QLabel*>(QStringLiteral("article-source"));
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->text().contains(QLatin1String("Written for Tarvene"))) << source->text().toStdString();
    QString body;
    for (auto* text : written->findChildren<VerseLinkText*>()) body += text->text() + '\n';
    EXPECT_TRUE(body.contains(QLatin1String("Chapters 1"))) << body.left(300).toStdString();
    if (book == QLatin1String("2 Kings")) test::grabScreenshot(window, QStringLiteral("journey-article-2kings-ko"));
    popPage(written);
    ASSERT_TRUE(test::waitUntil([&] { return shownChild<ArticleReaderPage>(window) == nullptr; }));
  }
}

}  // namespace
}  // namespace tarvene
