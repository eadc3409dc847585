// A chapter change never shows a blank window: every frame the window would
// paint while the reader moves to the next chapter is grabbed at its update
// request, and each still shows text (the old chapter or the new one).
#include <gtest/gtest.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <map>

#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_page.h"
#include "screen_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Grabs the window each time it is about to paint.
class FrameRecorder : public QObject {
 public:
  explicit FrameRecorder(QWidget* window) : window_(window) { window->installEventFilter(this); }
  ~FrameRecorder() override { window_->removeEventFilter(this); }
  std::vector<QImage> frames;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::UpdateLater))
      frames.push_back(window_->grab().toImage());
    return false;
  }

 private:
  QWidget* window_;
};

// A frame is blank when one colour covers nearly all of it (no text, no rail).
double dominantShare(const QImage& image) {
  const QImage small = image.scaled(160, 100).convertToFormat(QImage::Format_RGB32);
  std::map<QRgb, int> counts;
  for (int y = 0; y < small.height(); ++y)
    for (int x = 0; x < small.width(); ++x) ++counts[small.pixel(x, y)];
  int most = 0;
  for (const auto& [colour, n] : counts) most = std::max(most, n);
  return static_cast<double>(most) / (small.width() * small.height());
}

class ChapterSwitchFrames : public test::ScreenTest {};

TEST_F(ChapterSwitchFrames, NoBlankFrameBetweenTwoChapters) {
  openKjv();
  QWidget window;
  window.resize(1000, 700);
  auto* row = new QHBoxLayout(&window);
  row->setContentsMargins(0, 0, 0, 0);
  // A stand-in for the section rail beside the page.
  auto* rail = new QLabel(QStringLiteral("rail"), &window);
  rail->setFixedWidth(80);
  rail->setAutoFillBackground(true);
  QPalette railColours = rail->palette();
  railColours.setColor(QPalette::Window, Qt::darkCyan);
  rail->setPalette(railColours);
  row->addWidget(rail);
  auto* page = new ReaderPage(shared(), &window);
  row->addWidget(page, 1);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  test::waitUntil([&] { return false; }, 50);  // settles the first frames
  const double settled = dominantShare(window.grab().toImage());
  ASSERT_LT(settled, 0.97) << "the first chapter is not on screen";

  FrameRecorder recorder(&window);
  for (int turn = 0; turn < 2; ++turn) {
    const int before = state().chapter;
    page->findChild<QPushButton*>(QStringLiteral("next-chapter"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return state().chapter == before + 1; }));
    test::waitUntil([&] { return false; }, 100);
  }
  ASSERT_FALSE(recorder.frames.empty());
  for (size_t i = 0; i < recorder.frames.size(); ++i)
    EXPECT_LT(dominantShare(recorder.frames[i]), 0.97) << "frame " << i << " of " << recorder.frames.size();
}

}  // namespace
}  // namespace tarvene
