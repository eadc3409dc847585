/*
 * Drives the sticky note editor through its three endings, reject, save and peel, and reads the
 * in-memory user database afterwards to see what was stored. Each editor starts from a Sticky
 * value and a flag that is true for a new note and false for one already stored. Text and colour
 * are changed in the editor first, so the database shows whether the ending wrote them. The
 * fixture has John 3 open, the chapter the notes belong to.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "reader/ui/sticky_editor.h"
#include "screen_fixture.h"
#include "userdb/annotation_records.h"
#include "userdb/user_database.h"

namespace tarvene::test {
namespace {

class StickyEditorTest : public ScreenTest {
 protected:
  StickyEditorTest() { openKjv(43, 3); }
};

// Closing the editor without "붙이기" or "저장" stores nothing: not a new sticky,
// not the edits of an existing one.
TEST_F(StickyEditorTest, CancelStoresNothing) {
  StickyEditor fresh(controller, initSticky(43, 3, 2, StickyColor::yellow, {}), true);
  fresh.textField()->setPlainText(QStringLiteral("Born again"));
  fresh.chooseColor(StickyColor::blue);
  fresh.reject();
  EXPECT_TRUE(userDb().listStickies().empty());

  const Sticky stored = initSticky(43, 3, 1, StickyColor::pink, QStringLiteral("Nicodemus"));
  userDb().upsertSticky(stored);
  // The note is read back from the database, so the editor starts from the stored record.
  StickyEditor existing(controller, userDb().listStickies().front(), false);
  existing.textField()->setPlainText(QStringLiteral("changed"));
  existing.chooseColor(StickyColor::green);
  existing.reject();
  // A fresh listing: one row means no second note was added, and the old text and colour mean
  // neither edit got through.
  const auto after = userDb().listStickies();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after.front().text, QStringLiteral("Nicodemus"));
  EXPECT_EQ(after.front().color, StickyColor::pink);
}

TEST_F(StickyEditorTest, SaveStoresThenPeelRemoves) {
  StickyEditor editor(controller, initSticky(43, 3, 2, StickyColor::yellow, {}), true);
  editor.textField()->setPlainText(QStringLiteral("Born again"));
  editor.chooseColor(StickyColor::blue);
  editor.save();
  auto stored = userDb().listStickies();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored.front().text, QStringLiteral("Born again"));
  EXPECT_EQ(stored.front().color, StickyColor::blue);
  EXPECT_EQ(stored.front().verse, 2);

  StickyEditor again(controller, stored.front(), false);
  again.peel();
  EXPECT_TRUE(userDb().listStickies().empty());
}

}  // namespace
}  // namespace tarvene::test
