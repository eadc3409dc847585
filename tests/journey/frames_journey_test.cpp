// No blank page between two sections or two chapters, as the screen shows it:
// the program's own composition over the bundled King James Version, and every
// frame the window puts on screen read back from its backing store (what was
// flushed, not a fresh render of the widgets, which would always look whole).
// A frame whose page area beside the rail is one flat colour is a blank frame.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QEvent>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <unordered_map>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/settings_store.h"
#include "home/home_dashboard.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "main_window.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/reader_text_area.h"
#include "reader/ui/verse_list.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace frames_journey {

// The window's backing store before each repaint of the window (the frame on
// screen until then), and on request.
class ShownFrames : public QObject {
 public:
  explicit ShownFrames(QWidget& window) : window_(window) { window.installEventFilter(this); }
  ~ShownFrames() override { window_.removeEventFilter(this); }

  void grabNow(const char* moment) {
    const QPixmap shown = window_.screen()->grabWindow(window_.winId());
    if (shown.isNull()) return;
    frames.push_back({shown.toImage().convertToFormat(QImage::Format_RGB32), QString::fromLatin1(moment)});
  }
  void setMoment(const char* moment) { moment_ = moment; }

  struct Frame {
    QImage image;
    QString moment;
  };
  std::vector<Frame> frames;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::UpdateRequest) grabNow(moment_);
    return false;
  }

 private:
  QWidget& window_;
  const char* moment_ = "";
};

// The share of the area's pixels that have its most common colour (1 = flat).
double flatShare(const QImage& image, const QRect& area) {
  std::unordered_map<QRgb, int> counts;
  int most = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = inside.left(); x <= inside.right(); ++x) most = std::max(most, ++counts[line[x]]);
  }
  return inside.isEmpty() ? 1.0 : static_cast<double>(most) / (inside.width() * inside.height());
}

// A blank page area: no text, no card, no bar, nearly every pixel one colour.
constexpr double kBlank = 0.995;

bool readerShowsText(HomeFrame* frame) {
  auto* page = frame->findChild<ReaderPage*>();
  if (!page || !page->isVisible() || page->showsWelcome() || !page->currentTextArea()) return false;
  VerseList* list = page->currentTextArea()->currentList();
  return list && list->isVisible() && list->paragraphIndexForVerse(1) >= 0;
}

TEST(JourneyFrames, NoBlankPageBetweenSectionsOrChapters) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  {
    // Installed before the start, as a returning reader has it.
    QNetworkAccessManager http;
    auto controller = test::bundledController(http, applicationSupportFolder());
    ASSERT_TRUE(controller);
    ASSERT_TRUE(test::installBundled(*controller, {"core", "en-kjv"}));
    controller->moduleManager->saveInstalled();
  }
  MainWindow window;
  window.resize(1280, 800);
  appMain(window, {});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  HomeFrame* frame = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (frame = window.findChild<HomeFrame*>()) && frame->rail(); }, 20000));
  AppController& c = frame->controller();
  // The area beside the rail (made anew when the frame rebuilds its shell).
  const auto pageArea = [&]() -> QWidget* {
    for (QWidget* area : frame->findChildren<QWidget*>(QStringLiteral("home-page-area")))
      if (area->isVisible()) return area;
    return nullptr;
  };
  const auto shownCards = [&] {
    auto* dashboard = frame->findChild<HomeDashboard*>();
    return dashboard && dashboard->isVisible() && dashboard->shownCards().size() > 4;
  };
  ASSERT_TRUE(test::waitUntil(shownCards, 20000));
  test::settle();

  ShownFrames recorder(window);
  const auto toSection = [&](Section section, const char* moment, const std::function<bool()>& shown) {
    recorder.setMoment(moment);
    RailEntry* entry = frame->rail()->entry(section);
    ASSERT_NE(entry, nullptr) << moment;
    entry->click();
    ASSERT_TRUE(test::waitUntil([&] { return c.section == section && shown(); }, 20000)) << moment;
    test::settle();
    recorder.grabNow(moment);
  };
  const auto sectionPageShown = [&](Section section) {
    return [&, section] {
      QWidget* area = pageArea();
      if (!area) return false;
      for (QWidget* page : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (page->isVisible() && page->property("homeSection").toInt() == static_cast<int>(section)) return true;
      return false;
    };
  };
  toSection(Section::bible, "home to the Bible", [&] { return readerShowsText(frame); });
  toSection(Section::notes, "the Bible to notes", sectionPageShown(Section::notes));
  toSection(Section::home, "notes to home", shownCards);
  toSection(Section::bible, "home to the Bible again", [&] { return readerShowsText(frame); });

  for (const char* moment : {"Genesis 1 to 2", "Genesis 2 to 3"}) {
    recorder.setMoment(moment);
    const int before = c.state<ReaderState>().chapter;
    QPushButton* next = nullptr;
    for (auto* b : frame->findChildren<QPushButton*>(QStringLiteral("next-chapter")))
      if (b->isVisible()) next = b;
    ASSERT_NE(next, nullptr) << moment;
    next->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return c.state<ReaderState>().chapter == before + 1 && readerShowsText(frame); }, 20000))
        << moment;
    test::settle();
    recorder.grabNow(moment);
  }

  // Each switch put frames on screen, and none of them shows a blank page.
  QWidget* area = pageArea();
  ASSERT_NE(area, nullptr);
  const QRect page(area->mapTo(&window, QPoint(0, 0)), area->size());
  ASSERT_GE(recorder.frames.size(), 6u);
  for (size_t i = 0; i < recorder.frames.size(); ++i) {
    const auto& shown = recorder.frames[i];
    const double share = flatShare(shown.image, page);
    EXPECT_LT(share, kBlank) << "frame " << i << " of " << recorder.frames.size() << " (" << shown.moment.toStdString()
                             << ") shows a blank page";
    if (share >= kBlank) shown.image.save(test::buildDir() + QStringLiteral("/blank-frame-%1.png").arg(i));
  }
}

}  // namespace frames_journey
}  // namespace tarvene
