#pragma once
// A reader over fixture Bibles with the standard core module, and the verse
// action sheet caught instead of opened (through textActions).
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader/ui/reader_text_actions.h"
#include "reader/ui/verse_list.h"
#include "reader/ui/verse_list_view.h"
#include "reader/ui/verse_paragraph.h"
#include "reader_fixture.h"

namespace tarvene::test {

class PanesTest : public ReaderTest {
 protected:
  PanesTest() {
    registry->addCore(standardCore());
    openCoreModule(controller);
    textActions->verseActionSheet = [this](QWidget*, AppController&, const VerseRow& row) {
      sheetVerses.push_back(row.verse);
    };
  }
  ~PanesTest() override { Clock::setInstance(nullptr); }

  // Opens a version (and parallels) at a place, loading the chapter.
  void open(const QString& id, const QStringList& parallels = {}, int book = 1, int chapter = 1) {
    openBibleVersion(controller, id);
    setParallelVersions(controller, parallels);
    goToChapter(controller, book, chapter);
  }
  void addBible(const BibleFixture& fixture, const QString& language) { registry->addBible(fixture, language); }
  std::shared_ptr<FakeClock> fakeClock() {
    auto clock = std::make_shared<FakeClock>();
    Clock::setInstance(clock);
    return clock;
  }
  static QPoint centreOf(VerseListView& view, int index) { return view.paragraphViewportRect(index).center(); }
  // A point of the paragraph away from its words: the marker column.
  static QPoint besideWords(VerseListView& view, int index) {
    const QRect r = view.paragraphViewportRect(index);
    return QPoint(r.right() - 10, r.center().y());
  }
  static void show(QWidget& w, int width, int height) {
    w.resize(width, height);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
  }

  std::vector<int> sheetVerses;
  // What the panes open, handed to the lists the tests make: the sheet is caught.
  std::shared_ptr<ReaderTextActions> textActions = std::make_shared<ReaderTextActions>();
};

}  // namespace tarvene::test
