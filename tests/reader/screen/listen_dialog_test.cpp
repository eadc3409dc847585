// The listen dialog's state: the reader's selection opens it on a verse
// range, another Bible of the chosen language resets the range to its whole
// chapter, a Bible without the chapter offers nothing to start, and a Bible
// that cannot be opened leaves the dialog as it was.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "reader/reader_state.h"
#include "reader/ui/listen_dialog.h"
#include "screen_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

class ListenDialogTest : public test::ScreenTest {};

TEST_F(ListenDialogTest, SelectionRangeOtherBiblesAndAFailedOpen) {
  openKjv(43, 2);
  install("cuv", "zh-Hans", {1}, 3);  // no John
  install("web", "en", {43}, 3);
  auto& reader = controller.state<ReaderState>();
  reader.selectedVerses = {3, 2};
  auto state = ListenDialogState::fromReader(controller);
  EXPECT_TRUE(state.rangeMode);
  EXPECT_EQ(state.fromVerse, 2);
  EXPECT_EQ(state.toVerse, 3);
  EXPECT_EQ(state.languages(), (QStringList{QStringLiteral("en"), QStringLiteral("zh-Hans")}));
  EXPECT_EQ(state.request(), (ListenRequest{QStringLiteral("kjv"), 1, 2, 3}));

  // Another Bible: its whole chapter, the range mode kept.
  state.loadListenChapter(controller, QStringLiteral("web"));
  EXPECT_EQ(state.bibleId, QStringLiteral("web"));
  EXPECT_EQ(state.fromVerse, 1);
  EXPECT_EQ(state.toVerse, 3);
  EXPECT_TRUE(state.rangeMode);

  // A Bible without John: nothing to read.
  state.loadListenChapter(controller, QStringLiteral("cuv"));
  EXPECT_TRUE(state.rows.empty());

  // A Bible whose file is gone: the dialog keeps what it had.
  state.loadListenChapter(controller, QStringLiteral("web"));
  const auto before = state.rows;
  QFile::remove(controller.moduleManager->moduleFilePath(*controller.moduleManager->installedRecord(QStringLiteral("cuv"))));
  EXPECT_ANY_THROW(state.loadListenChapter(controller, QStringLiteral("cuv")));
  EXPECT_EQ(state.bibleId, QStringLiteral("web"));
  EXPECT_EQ(state.rows, before);

  // Nothing selected: the whole chapter.
  reader.selectedVerses.clear();
  const auto whole = ListenDialogState::fromReader(controller);
  EXPECT_FALSE(whole.rangeMode);
  EXPECT_EQ(whole.request(), (ListenRequest{QStringLiteral("kjv"), 1, std::nullopt, std::nullopt}));
}

// The end verse chosen from its list as a person does (the list opened with a
// click, an entry taken with the keys), then "듣기 시작" pressed once: the
// dialog starts on that range at once.
TEST_F(ListenDialogTest, StartRightAfterTheEndVerseWasChosen) {
  openKjv(43, 2);
  controller.state<ReaderState>().selectedVerses = {1, 2};
  ListenDialog dialog(controller);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* to = dialog.findChild<QComboBox*>(QStringLiteral("listen-to"));
  ASSERT_NE(to, nullptr);
  QTest::mouseClick(to, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return to->view()->isVisible(); }));
  QTest::keyClick(to->view(), Qt::Key_Down);
  QTest::keyClick(to->view(), Qt::Key_Return);
  test::settle();
  auto* start = dialog.findChild<QPushButton*>(QStringLiteral("listen-start"));
  ASSERT_NE(start, nullptr);
  QTest::mouseClick(start, Qt::LeftButton);
  test::settle();
  ASSERT_TRUE(dialog.result().has_value()) << "the first press did nothing";
  EXPECT_EQ(dialog.result()->toVerse, std::optional<int>(3));
}

}  // namespace
}  // namespace tarvene
