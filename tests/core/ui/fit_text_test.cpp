// One-line labels in fixed boxes: whole when they fit, a little smaller when
// nearly, elided at the smallest legible size when far too long.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include "core/ui/fit_text.h"
#include "ui_test_support.h"

using namespace tarvene;

namespace {

class FitTextTest : public test::UiTest {};

struct FitTextCase {
  const char* text;
  double room;  // the box as a share of the text's width at the asked size
  bool shrunk, elided;
};

TEST_F(FitTextTest, ShrinksBeforeItElides) {
  QFont font;
  font.setPixelSize(15);
  const FitTextCase cases[] = {
      {"1 Thessalonians", 1.0, false, false},  // exactly as wide: unchanged
      {"1 Thessalonians", 0.92, true, false},  // nearly: a pixel or two smaller, every letter kept
      {"帖撒罗尼迦前书", 0.9, true, false},
      {"Song of Solomon", 0.5, true, true},  // far too long: the smallest size, then an ellipsis
  };
  for (const FitTextCase& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const int width = static_cast<int>(QFontMetrics(font).horizontalAdvance(text) * c.room);
    const FittedText fit = fitTextInWidth(text, font, width);
    SCOPED_TRACE(text.toStdString() + " in " + std::to_string(width));
    EXPECT_EQ(fit.shrunk, c.shrunk);
    EXPECT_EQ(fit.elided, c.elided);
    EXPECT_LE(QFontMetrics(fit.font).horizontalAdvance(fit.text), width);
    EXPECT_GE(fit.font.pixelSize(), 12) << "never below 80 % of the asked size";
    if (!c.elided) {
      EXPECT_EQ(fit.text, text);
    } else {
      EXPECT_EQ(fit.font.pixelSize(), 12);
      EXPECT_TRUE(fit.text.startsWith(text.left(2)));
      EXPECT_TRUE(fit.text.endsWith(QChar(0x2026)));
    }
  }
}

}  // namespace
