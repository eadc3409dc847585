#include <QFont>
#include <QFontMetrics>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "core/ui/elided_lines.h"
#include "support/test_support.h"
#include "ui_test_support.h"

using namespace tarvene;

class ElidedLinesTest : public test::UiTest {};

namespace {

// The height the text's own lines take at `width`, up to `maxLines`: what the
// widget must give them so no glyph is cut at the bottom.
int naturalHeight(const QString& text, const QFont& font, int width, int maxLines) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int height = 0;
  for (int i = 0; i < maxLines; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    height += std::max(QFontMetrics(font).lineSpacing(), int(std::ceil(line.height())));
  }
  layout.endLayout();
  return height;
}

}  // namespace

// Chinese and Korean lines in the Latin interface font fall back to a taller
// font: the widget is as tall as those lines, whether they fit or are elided.
TEST_F(ElidedLinesTest, LinesInATallerFallbackFontAreNotCut) {
  const struct {
    const char* what;
    QString text;
    int maxLines;
  } cases[] = {
      {"one Chinese line", QStringLiteral("亚伯拉罕 · 撒拉 · 迦南 · 希伯仑"), 1},
      {"Chinese lines, elided",
       QStringLiteral("没有串珠、备注或笔记。亚伯拉罕 · 撒拉 · 迦南 · 希伯仑 · 基列亚巴 · 撒拉去世与埋葬。"
                      "没有串珠、备注或笔记。亚伯拉罕 · 撒拉 · 迦南 · 希伯仑 · 基列亚巴"),
       2},
      {"Korean lines", QStringLiteral("아브라함 · 사라 · 가나안 · 헤브론 · 기럇 아르바 · 사라의 죽음과 장사"), 3},
      {"Latin line", QStringLiteral("Abraham · Sarah · Canaan · Hebron"), 1},
  };
  for (const auto& k : cases) {
    ElidedLines lines(k.text, k.maxLines);
    lines.ensurePolished();
    for (const int width : {120, 260, 480}) {
      EXPECT_GE(lines.heightForWidth(width), naturalHeight(k.text, lines.font(), width, k.maxLines))
          << k.what << " at " << width;
    }
  }
}
