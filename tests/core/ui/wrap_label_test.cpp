#include <functional>

#include "core/ui/wrap_label.h"
#include "support/test_support.h"
#include "ui_test_support.h"

using namespace tarvene;

class WrapLabelTest : public test::UiTest {};

namespace {

const QString wrapLabelLongText = QStringLiteral(
    "Write down sermon preparation, meditations and study in notes. Writing \"John 3:16\" links the note to that "
    "verse. 설교 준비·묵상·공부한 것을 노트에 적어 두세요.");

// The label's remembered answers against a plain label's own measure of the
// same label in the same state.
void expectPlainLabelHeights(const WrapLabel& cached, const char* when) {
  for (const int width : {40, 120, 233, 480, 1200}) {
    const int plain = cached.QLabel::heightForWidth(width);
    // Asked twice: the second answer is the remembered one.
    EXPECT_EQ(cached.heightForWidth(width), plain) << when << " at " << width;
    EXPECT_EQ(cached.heightForWidth(width), plain) << when << " at " << width << ", again";
  }
}

}  // namespace

TEST_F(WrapLabelTest, AnswersAsAPlainLabelBeforeAndAfterEveryChange) {
  WrapLabel label(wrapLabelLongText);
  EXPECT_TRUE(label.wordWrap());
  label.ensurePolished();
  expectPlainLabelHeights(label, "as made");
  const int narrow = label.heightForWidth(120);

  // Each change that moves the height is seen on the next question.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"longer text", [&] { label.setText(wrapLabelLongText + QLatin1Char(' ') + wrapLabelLongText); }},
      {"larger font",
       [&] {
         QFont f = label.font();
         f.setPixelSize(f.pixelSize() > 0 ? f.pixelSize() * 2 : 30);
         label.setFont(f);
       }},
      {"margins", [&] { label.setContentsMargins(6, 20, 6, 20); }},
      {"indent", [&] { label.setIndent(30); }},
      {"style sheet", [&] { label.setStyleSheet(QStringLiteral("QLabel { font-size: 9px; padding: 12px; }")); }},
      {"shorter text", [&] { label.setText(QStringLiteral("짧은 글")); }},
  };
  for (const auto& [name, change] : changes) {
    change();
    label.ensurePolished();
    expectPlainLabelHeights(label, name);
  }
  EXPECT_NE(label.heightForWidth(120), narrow);
}
