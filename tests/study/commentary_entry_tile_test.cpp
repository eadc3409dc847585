// A commentary entry's tile: its body cut to six lines with an ellipsis, whole
// once opened, laid out again when what the lines depend on changes (the
// tile keeps the lines it measured for each width).
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QLayout>
#include <QTextLayout>

#include "study/ui/commentary_entry_tile.h"

namespace tarvene {
namespace {

CommentaryEntry longEntryForTile() {
  CommentaryEntry entry;
  entry.verse = 16;
  entry.subject = QStringLiteral("The love of God");
  QString first;
  for (int i = 0; i < 40; ++i) first += QStringLiteral("God so loved the world that he gave his only Son %1. ").arg(i);
  entry.body = first.trimmed() + QStringLiteral("\nA second paragraph.\nA third one, short.");
  return entry;
}

// The lines of the text's first paragraph at that width, laid out afresh.
int firstParagraphLineCount(const QString& paragraph, const QFont& font, int width) {
  QTextLayout layout(paragraph, font);
  layout.beginLayout();
  int count = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    ++count;
  }
  layout.endLayout();
  return count;
}

TEST(CommentaryEntryTile, CollapsedCutsTheSixthLineOpenedShowsEveryLineAtEachWidth) {
  const CommentaryEntry entry = longEntryForTile();
  const QString paragraph = entry.body.section(QLatin1Char('\n'), 0, 0);
  for (const int width : {180, 320, 560}) {
    SCOPED_TRACE(width);
    CommentaryEntryTile tile(entry);
    tile.resize(width, 600);
    tile.layout()->activate();
    const QStringList collapsed = tile.shownLines();
    ASSERT_EQ(collapsed.size(), CommentaryEntryTile::kCollapsedLines);
    // The cut line goes on from where the fifth ended and fits the width.
    EXPECT_TRUE(collapsed.last().endsWith(QChar(0x2026))) << collapsed.last().toStdString();
    EXPECT_TRUE(paragraph.contains(collapsed.last().chopped(1).trimmed())) << collapsed.last().toStdString();
    EXPECT_LE(QFontMetricsF(tile.findChild<QWidget*>(QStringLiteral("commentary-entry-body"))->font())
                  .horizontalAdvance(collapsed.last()),
              width + 0.5);
    tile.setExpanded(true);
    const QStringList whole = tile.shownLines();
    const QFont font = tile.findChild<QWidget*>(QStringLiteral("commentary-entry-body"))->font();
    EXPECT_EQ(whole.size(), firstParagraphLineCount(paragraph, font, width) + 2);
    EXPECT_EQ(whole.last(), QStringLiteral("A third one, short."));
    tile.setExpanded(false);
    EXPECT_EQ(tile.shownLines(), collapsed);
  }
}

TEST(CommentaryEntryTile, ALargerFontLaysTheLinesOutAgain) {
  CommentaryEntryTile tile(longEntryForTile());
  tile.resize(320, 600);
  tile.setExpanded(true);
  tile.layout()->activate();
  const QStringList before = tile.shownLines();
  auto* body = tile.findChild<QWidget*>(QStringLiteral("commentary-entry-body"));
  ASSERT_TRUE(body);
  const int heightBefore = body->heightForWidth(body->width());
  QFont larger = body->font();
  larger.setPixelSize(larger.pixelSize() > 0 ? larger.pixelSize() * 2 : 28);
  body->setFont(larger);
  const QStringList after = tile.shownLines();
  EXPECT_GT(after.size(), before.size());
  EXPECT_EQ(after.size(), firstParagraphLineCount(longEntryForTile().body.section(QLatin1Char('\n'), 0, 0), larger,
                                                  body->width()) +
                              2);
  // The height the layout asks for follows the new lines, not the ones measured first.
  EXPECT_GT(body->heightForWidth(body->width()), heightBefore);
}

}  // namespace
}  // namespace tarvene
