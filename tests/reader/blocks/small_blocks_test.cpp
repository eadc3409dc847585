// The star picker, the sticky card and the presentation view.
#include <gtest/gtest.h>

#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "block_support.h"
#include "reader/ui/presentation_view.h"
#include "reader/ui/star_picker.h"
#include "reader/ui/sticky_card.h"

namespace tarvene::test {
namespace {

// ---- Star picker -----------------------------------------------------------

struct StarCase {
  // The importance the picker starts with, from 0 (no star filled) to 3.
  int stars;
  int pressed;
  // The number the callback must receive: the pressed star, or 0 when that star already equals the
  // current importance.
  int reported;
  // True in the rows where pressed equals stars, since pressing that star clears the importance
  // and its tooltip says so in advance.
  bool clearTooltip;
};

TEST(StarPicker, ReportsTheChosenImportanceAndClearsOnTheSameStar) {
  // The rows are grouped by the starting importance. With 2 stars, pressing 1 reports 1, pressing
  // 2 reports 0 and pressing 3 reports 3.
  const StarCase cases[] = {
      {0, 1, 1, false}, {0, 2, 2, false}, {0, 3, 3, false},  //
      {2, 1, 1, false}, {2, 2, 0, true},  {2, 3, 3, false},  //
      {3, 3, 0, true},  {3, 1, 1, false}, {1, 1, 0, true},
  };
  for (const StarCase& c : cases) {
    // Declared before the picker, whose callback holds a reference to it, so the vector is
    // destroyed after the picker.
    std::vector<int> reports;
    StarPicker picker(c.stars, [&](int s) { reports.push_back(s); });
    QToolButton* star = picker.findChild<QToolButton*>(QStringLiteral("star-%1").arg(c.pressed));
    ASSERT_NE(star, nullptr);
    // The tooltip is read before the click because it announces what the click is going to do.
    EXPECT_EQ(star->toolTip(), c.clearTooltip ? QStringLiteral("별 지우기") : QStringLiteral("별 %1개").arg(c.pressed));
    QTest::mouseClick(star, Qt::LeftButton);
    // Has to stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(reports.size(), 1u) << c.stars << " " << c.pressed;
    EXPECT_EQ(reports[0], c.reported) << c.stars << " " << c.pressed;
    // It keeps no state: the caller gives the new number.
    EXPECT_EQ(picker.stars(), c.stars);
  }
}

// Filling is cumulative: importance 2 fills stars 1 and 2, not just star 2. Setting 0 must empty
// all three.
TEST(StarPicker, FillsTheStarsUpToTheImportance) {
  StarPicker picker(2, {});
  EXPECT_TRUE(picker.starButton(1)->property("filled").toBool());
  EXPECT_TRUE(picker.starButton(2)->property("filled").toBool());
  EXPECT_FALSE(picker.starButton(3)->property("filled").toBool());
  picker.setStars(0);
  for (int d = 1; d <= 3; ++d) {
    EXPECT_FALSE(picker.starButton(d)->property("filled").toBool());
    // Star 2 offered to clear while the importance was 2. With importance 0 no star matches, so
    // all three go back to the plain tooltip.
    EXPECT_EQ(picker.starButton(d)->toolTip(), QStringLiteral("별 %1개").arg(d));
  }
}

TEST(StarPicker, Screenshots) {
  shootLooks(
      QStringLiteral("star-picker"),
      [] {
        // The layout is installed on the box and addWidget makes each picker a child of it, so
        // whoever deletes the returned box deletes the whole tree.
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        for (int s = 0; s <= 3; ++s) column->addWidget(new StarPicker(s, {}));
        column->addStretch();
        return box;
      },
      QSize(260, 180));
}

// ---- Sticky card -----------------------------------------------------------

Sticky sticky(const QString& uid, const QString& text, StickyColor color = StickyColor::yellow) {
  Sticky s;
  s.uid = uid;
  // The place is the same for all test cards. Tests vary the uid, the text and the colour, which
  // are what the card's tilt and look are checked against.
  s.book = 43;
  s.chapter = 3;
  s.verse = 16;
  s.color = color;
  s.text = text;
  return s;
}

TEST(StickyCard, TiltComesFromAHashThatIsTheSameOnEveryRun) {
  // FNV-1a of the UTF-8 bytes: fixed values, not a per-process seed.
  EXPECT_EQ(stableTextHash(QString()), 2166136261u);
  // One round by hand: the start value 0x811C9DC5 xor 0x61 is 0x811C9DA4, and that times 16777619,
  // kept to 32 bits, is 0xE40C292C.
  EXPECT_EQ(stableTextHash(QStringLiteral("a")), 0xE40C292Cu);
  EXPECT_EQ(stableTextHash(QStringLiteral("foobar")), 0xBF9CF968u);
  const QString uid = QStringLiteral("0123456789abcdef");
  // The remainder 0 to 4 becomes -2 to 2 steps of 0.0105, so the tilt runs from -0.021 to 0.021.
  // The cast to int comes before the subtraction to keep the arithmetic signed.
  EXPECT_DOUBLE_EQ(stickyTiltAngle(uid), (int(stableTextHash(uid) % 5) - 2) * 0.0105);
  // Same uid, different text: the tilt must hang on the uid alone, or a card would shift while its
  // text is edited.
  StickyCard a(sticky(uid, "x")), b(sticky(uid, "other text"));
  EXPECT_DOUBLE_EQ(a.tilt(), b.tilt());

  QSet<int> seen;
  for (int i = 0; i < 200; ++i) {
    // Builds uid-like strings of 16 hex digits padded with zeros; i = 1 gives 7919, which is
    // 0000000000001eef.
    const double t = stickyTiltAngle(QStringLiteral("%1").arg(i * 7919, 16, 16, QLatin1Char('0')));
    // Turns the angle back into its step number. Rounding rather than truncating absorbs the error
    // of the division, and the check below then proves that the angle is a whole multiple.
    const int m = static_cast<int>(std::lround(t / 0.0105));
    EXPECT_GE(m, -2);
    EXPECT_LE(m, 2);
    EXPECT_NEAR(t, m * 0.0105, 1e-12);
    seen.insert(m);
  }
  // The bounds above allow five values at most, so five distinct ones mean that no step is left
  // out.
  EXPECT_EQ(seen.size(), 5);
}

TEST(StickyCard, LineLimitCutsTheThirdLineWithAnEllipsis) {
  QStringList ten;
  for (int i = 1; i <= 10; ++i) ten << QStringLiteral("줄 %1").arg(i);
  // The two empty arguments are the caption and the tap callback; the last one limits the card to
  // three lines.
  StickyCard limited(sticky("u1", ten.join('\n')), {}, {}, 3);
  const QStringList shown = limited.shownLines();
  // Guards the indexing below, which reads up to the third line.
  ASSERT_EQ(shown.size(), 3);
  EXPECT_EQ(shown[0], QStringLiteral("줄 1"));
  EXPECT_TRUE(shown[2].endsWith(QStringLiteral("…"))) << shown[2].toStdString();
  EXPECT_TRUE(limited.elided());

  // Without a limit argument the same ten lines are all shown and nothing counts as elided.
  StickyCard whole(sticky("u1", ten.join('\n')));
  EXPECT_EQ(whole.shownLines(), ten);
  EXPECT_FALSE(whole.elided());
  EXPECT_GT(whole.sizeHint().height(), limited.sizeHint().height());
}

TEST(StickyCard, WidthStaysBetween120And300) {
  StickyCard longWord(sticky("u2", QString(400, QLatin1Char('W'))));
  // The card is given the size it asks for, so the checks on cardRect below judge its own size
  // hint and not an arbitrary widget size.
  longWord.resize(longWord.sizeHint());
  EXPECT_LE(longWord.cardRect().width(), StickyCard::kMaxWidth);
  EXPECT_GT(longWord.shownLines().size(), 1);  // the word wraps rather than widening the card

  StickyCard empty(sticky("u3", QString()));
  empty.resize(empty.sizeHint());
  EXPECT_GE(empty.cardRect().width(), StickyCard::kMinWidth);
  // A memo without text still keeps more than 10 px of paper below the strip, so it does not
  // collapse to the strip alone.
  EXPECT_GT(empty.cardRect().height(), StickyCard::kStripHeight + 10);
}

TEST(StickyCard, ColoursFollowTheTheme) {
  EXPECT_EQ(stickyTextColor(false), QColor(0, 0, 0, 0xDD));
  EXPECT_EQ(stickyTextColor(true).alpha(), 235);
  EXPECT_EQ(stickyTextColor(true).red(), 255);
  EXPECT_EQ(stickyCaptionColor(true).alpha(), 179);
  // Checks just that the two themes differ for yellow; the exact shades can change without
  // touching this test.
  EXPECT_NE(stickyCardColor(StickyColor::yellow, true), stickyCardColor(StickyColor::yellow, false));
}

TEST(StickyCard, TapInsideTheCardRunsTheCallbackOnce) {
  int taps = 0;
  StickyCard card(sticky("u4", "memo"), QStringLiteral("요 3:16"), [&] { ++taps; });
  card.resize(card.sizeHint());
  card.show();
  // The point comes from cardRect because the paper is inset from the widget's edges, and a tap
  // counts on the paper alone.
  QTest::mouseClick(&card, Qt::LeftButton, {}, card.cardRect().center().toPoint());
  EXPECT_EQ(taps, 1);
  QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(1, 1));  // the margin outside the paper
  EXPECT_EQ(taps, 1);
}

// The four cards cover a caption with two lines, one long word that must wrap, six lines cut to
// three, and an empty memo.
TEST(StickyCard, Screenshots) {
  shootLooks(
      QStringLiteral("sticky-card"),
      [] {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->addWidget(new StickyCard(sticky("a1", "하나님이 세상을 이처럼 사랑하사\n독생자를 주셨으니"),
                                         QStringLiteral("요한복음 3:16")));
        column->addWidget(new StickyCard(sticky("b2", QString(60, QLatin1Char('W')), StickyColor::pink)));
        column->addWidget(new StickyCard(sticky("c3", "1\n2\n3\n4\n5\n6", StickyColor::blue), {}, {}, 3));
        column->addWidget(new StickyCard(sticky("d4", "", StickyColor::green)));
        column->addStretch();
        return box;
      },
      QSize(360, 460));
}

// ---- Presentation ----------------------------------------------------------

std::vector<Slide> numberedSlides(int n) {
  std::vector<Slide> slides;
  // The texts count from 0, so the slide at index 2 reads "slide 2". Caption and heading stay
  // empty.
  for (int i = 0; i < n; ++i) slides.push_back({QStringLiteral("slide %1").arg(i), {}, {}});
  return slides;
}

TEST(PresentationDeck, KeysStepAndHoldAtBothEnds) {
  struct KeyCase {
    int key;
    int delta;  // 0: not handled
  };
  const KeyCase forward[] = {{Qt::Key_Right, 1}, {Qt::Key_Down, 1}, {Qt::Key_Space, 1}, {Qt::Key_PageDown, 1}};
  const KeyCase back[] = {{Qt::Key_Left, -1}, {Qt::Key_Up, -1}, {Qt::Key_PageUp, -1}};
  for (const KeyCase& k : forward) {
    // Starts on the last of three slides. The key still counts as handled there, so it is not
    // passed on, but the index stays at 2.
    PresentationDeck deck(numberedSlides(3), 2);
    EXPECT_EQ(deck.handleKey(k.key, false), PresentationDeck::KeyResult::handled);
    EXPECT_EQ(deck.current(), 2) << "past the last slide";
    // A second deck from the other end shows that the same key does move by one where there is
    // room.
    PresentationDeck first(numberedSlides(3), 0);
    first.handleKey(k.key, false);
    EXPECT_EQ(first.current(), 1);
  }
  for (const KeyCase& k : back) {
    PresentationDeck deck(numberedSlides(3), 0);
    EXPECT_EQ(deck.handleKey(k.key, false), PresentationDeck::KeyResult::handled);
    EXPECT_EQ(deck.current(), 0) << "before the first slide";
    PresentationDeck last(numberedSlides(3), 2);
    last.handleKey(k.key, false);
    EXPECT_EQ(last.current(), 1);
  }
  PresentationDeck deck(numberedSlides(3), 1);
  // The second argument marks an auto-repeat. Ignoring it keeps a held key from racing through the
  // slides.
  EXPECT_EQ(deck.handleKey(Qt::Key_Right, true), PresentationDeck::KeyResult::ignored);  // a held key
  EXPECT_EQ(deck.current(), 1);
  EXPECT_EQ(deck.handleKey(Qt::Key_A, false), PresentationDeck::KeyResult::ignored);
  // The deck just reports that it should be closed; acting on the result is left to its caller.
  EXPECT_EQ(deck.handleKey(Qt::Key_Escape, false), PresentationDeck::KeyResult::close);
}

TEST(PresentationDeck, StartIndexAndTapsAreClamped) {
  EXPECT_EQ(PresentationDeck(numberedSlides(3), 7).current(), 2);
  EXPECT_EQ(PresentationDeck(numberedSlides(3), -4).current(), 0);
  // An empty deck also reports 0, so a caller has to check that there are slides before using
  // current() as an index.
  EXPECT_EQ(PresentationDeck({}, 5).current(), 0);

  PresentationDeck deck(numberedSlides(3), 1);
  deck.handleTapRelease(300, 900);  // exactly a third: forward
  EXPECT_EQ(deck.current(), 2);
  // The border is a third of the width, here 300 of 900. Half a pixel to its left steps back, from
  // 2 to 1.
  deck.handleTapRelease(299.5, 900);
  EXPECT_EQ(deck.current(), 1);
  // Two taps from index 1 go to 0 and then stay there.
  deck.handleTapRelease(0, 900);
  deck.handleTapRelease(0, 900);
  EXPECT_EQ(deck.current(), 0);

  PresentationDeck one(numberedSlides(1), 0);
  one.stepSlide(1);
  one.stepSlide(-1);
  EXPECT_EQ(one.current(), 0);
  EXPECT_EQ(one.counterText(), QStringLiteral("1 / 1"));
}

TEST(PresentationDeck, VerseSlidesAreCaptionedInTheInterfaceLanguage) {
  const std::vector<VerseRow> rows{{16, QStringLiteral("하나님이 세상을"), {}}, {17, QStringLiteral("둘째"), {}}};
  // The language is a global setting that shapes the captions, so it is set before the slides are
  // built and put back to Korean below.
  setUiLang(UiLang::ko);
  auto slides = slidesFromVerses(QStringLiteral("요한복음 3장"), QStringLiteral("개역개정"), rows);
  ASSERT_EQ(slides.size(), 2u);
  EXPECT_EQ(slides[0].caption, QStringLiteral("요한복음 3장 16절 · 개역개정"));
  EXPECT_EQ(slides[0].text, QStringLiteral("하나님이 세상을"));
  EXPECT_FALSE(slides[0].heading);
  setUiLang(UiLang::en);
  EXPECT_EQ(slidesFromVerses("John 3", "KJV", rows)[1].caption, QStringLiteral("John 3:17 · KJV"));
  setUiLang(UiLang::ko);

  // Ready-made slides win over verses.
  PresentationInput input;
  input.verseRows = rows;
  input.slides = numberedSlides(4);
  // The rows would give two slides, so a count of four can only come from the ready-made ones.
  EXPECT_EQ(PresentationDeck(input).slides().size(), 4u);
}

// The border belongs to the narrow layout: 900 still has the small sizes, and 901 jumps to 36 and
// 56 with nothing in between.
TEST(PresentationMetrics, WideStartsAbove900) {
  EXPECT_FALSE(presentationMetrics(900).wide);
  EXPECT_EQ(presentationMetrics(900).headingSize, 24);
  EXPECT_EQ(presentationMetrics(900).bodySize, 34);
  EXPECT_TRUE(presentationMetrics(901).wide);
  EXPECT_EQ(presentationMetrics(901).headingSize, 36);
  EXPECT_EQ(presentationMetrics(901).bodySize, 56);
}

TEST(PresentationView, KeysOnTheWidgetAndEscapeCloses) {
  PresentationInput input;
  input.slides = numberedSlides(3);
  PresentationView view(input);
  view.resize(800, 600);
  int closes = 0;
  QObject::connect(&view, &PresentationView::closeRequested, [&] { ++closes; });
  view.show();
  QTest::keyClick(&view, Qt::Key_Right);
  QTest::keyClick(&view, Qt::Key_Right);
  QTest::keyClick(&view, Qt::Key_Right);
  // Three presses from slide 0 give 1, 2 and again 2.
  EXPECT_EQ(view.deck().current(), 2);
  // At a width of 800 the back zone ends at about 266.7, so x = 100 steps back.
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(100, 300));
  EXPECT_EQ(view.deck().current(), 1);
  // Escape emits the signal and leaves the view standing, which is why the close button can still
  // be clicked afterwards.
  QTest::keyClick(&view, Qt::Key_Escape);
  EXPECT_EQ(closes, 1);
  QTest::mouseClick(view.closeButton(), Qt::LeftButton);
  EXPECT_EQ(closes, 2);
  // Expects the Korean tooltip, so a test that leaves another interface language set would break
  // this one.
  EXPECT_EQ(view.closeButton()->toolTip(), QStringLiteral("나가기 (Esc)"));
}

TEST(PresentationView, GoesFullScreenAndGivesTheWindowStateBack) {
  QWidget window;
  window.resize(1000, 700);
  window.show();
  // If the window were full screen from the start, the two checks below would prove nothing.
  ASSERT_FALSE(window.windowState() & Qt::WindowFullScreen);
  PresentationInput input;
  input.slides = numberedSlides(2);
  auto* view = new PresentationView(input, &window);
  view->setGeometry(window.rect());
  view->show();
  EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
  // The view is on the heap although the window is its parent, so that it can be destroyed here
  // while the window lives on; its destruction is what restores the window state.
  delete view;
  EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
}

TEST(PresentationView, OpensOverTheWholeScreenOfItsOpener) {
  QWidget window;
  window.resize(600, 400);
  window.show();
  PresentationInput input;
  input.slides = numberedSlides(2);
  // A QPointer turns null when the view is destroyed, and the last check relies on that.
  QPointer<PresentationView> view = openPresentationView(&window, input);
  ASSERT_TRUE(view);
  const QRect screen = window.screen()->geometry();
  EXPECT_TRUE(view->isFullScreen());
  EXPECT_EQ(view->geometry(), screen);
  // Without a window manager the full-screen state is not applied and the window
  // shows at its normal geometry, which is the screen as well.
  view->setWindowState(Qt::WindowNoState);
  EXPECT_EQ(view->geometry(), screen);
  view->close();
  // Deferred deletions are not carried out by plain event processing outside an event loop, so
  // they are delivered by name. The null pointer then shows that closing deletes the view.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(view);
}

TEST(PresentationView, LongVerseShrinksToFitAndEmptyShowsTheNotice) {
  PresentationInput input;
  // Replaces nine letters by eight and a space, so the length stays 3000: 333 words and three
  // letters left over. The spaces give the text places to wrap.
  input.slides = std::vector<Slide>{{QString(3000, QLatin1Char('x')).replace(QRegularExpression("x{9}"), "xxxxxxxx "),
                                     QStringLiteral("caption"),
                                     {}}};
  PresentationView view(input);
  view.resize(800, 600);
  EXPECT_LT(view.blockScale(), 1.0);
  input.slides = numberedSlides(1);
  PresentationView shortOne(input);
  shortOne.resize(800, 600);
  EXPECT_DOUBLE_EQ(shortOne.blockScale(), 1.0);

  PresentationInput none;
  PresentationView empty(none);
  empty.resize(800, 600);
  // With no slides there is no close button. The notice brings its own back button, which emits
  // the same closeRequested signal.
  EXPECT_EQ(empty.closeButton(), nullptr);
  auto* notice = empty.findChild<QWidget*>(QStringLiteral("presentation-empty"));
  ASSERT_NE(notice, nullptr);
  int closes = 0;
  QObject::connect(&empty, &PresentationView::closeRequested, [&] { ++closes; });
  QTest::mouseClick(empty.findChild<QToolButton*>(QStringLiteral("presentation-back")), Qt::LeftButton);
  EXPECT_EQ(closes, 1);
}

TEST(PresentationView, Screenshots) {
  const std::vector<VerseRow> rows{
      {16,
       QStringLiteral("하나님이 세상을 이처럼 사랑하사 독생자를 주셨으니 이는 그를 믿는 자마다 멸망하지 않고 "
                      "영생을 얻게 하려 하심이라"),
       {}}};
  // One width on each side of the 900 border, so both the wide and the narrow sizes are pictured.
  for (const int width : {1280, 700}) {
    shootLooks(
        QStringLiteral("presentation-%1").arg(width),
        [&] {
          PresentationInput input;
          input.title = localize("{0} {1}장", {QStringLiteral("요한복음"), QStringLiteral("3")});
          input.versionTitle = QStringLiteral("개역한글");
          input.verseRows = rows;
          // The narrow picture uses a ready-made slide with a heading. It wins over the verse
          // rows, which stay set.
          if (width == 700)
            input.slides = std::vector<Slide>{{QStringLiteral("Grace and peace"), "", QStringLiteral("Heading")}};
          return new PresentationView(input);
        },
        QSize(width, width * 9 / 16), false);
  }
  shootLooks(
      QStringLiteral("presentation-empty"), [] { return new PresentationView(PresentationInput{}); }, QSize(700, 400),
      false);
}

}  // namespace
}  // namespace tarvene::test
