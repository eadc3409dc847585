// Every screen of the route table, through the program's own composition on the
// bundled library: each opened as its entry points open it (a real verse, word,
// module and query), laid out at 480, 1280 and 1600 px in Korean, English and
// Chinese, once in the dark theme, and read from its widget tree: no text cut,
// no two controls over each other, no Korean left where another language
// speaks, a way back from every pushed page, and the field a screen gives the
// keyboard focus holding it. Each screenshot is kept under
// screenshots/sweep/; every finding names the route, width, language and theme.
// One case per group of routes, each on a program of its own: a route is
// composed once and only laid out again for each width.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QCursor>
#include <QElapsedTimer>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QMap>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "atlas/facts_module.h"
#include "atlas_ui/atlas_hub.h"
#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/routes.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/elided_lines.h"
#include "core/ui/list_row.h"
#include "dictionaries/wordhelp/word_popup.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme_settings.h"
#include "core/ui/verse_action_button.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/root_view.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "modules/manager/module_manager_page.h"
#include "modules/ui/module_job_dialog.h"
#include "modules/module_manager.h"
#include "original/original_links.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader/ui/display_settings.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/verse_action_sheet.h"
#include "reader/ui/version_switching.h"
#include "screen_audit.h"
#include "support/test_support.h"

namespace tarvene {
namespace sweep_journey {
namespace {

constexpr int kWidths[] = {480, 1280, 1600};
constexpr int kHeight = 860;
constexpr UiLang kLanguages[] = {UiLang::ko, UiLang::en, UiLang::zh};

const char* languageName(UiLang lang) {
  switch (lang) {
    case UiLang::ko: return "ko";
    case UiLang::en: return "en";
    case UiLang::zh: return "zh";
  }
  return "?";
}

struct SweepCase {
  const char* route;
  RouteArgs args = {};
  // The field the screen gives the keyboard focus as it opens (its object name).
  const char* focus = nullptr;
  // The field takes the focus only in the wide layout.
  bool focusWideOnly = false;
  // The screen's own words are fixed in Korean in every UI language.
  bool fixedKorean = false;
  // A section's route pushed as a page, as a card's link opens it.
  bool pushed = false;
};

RouteArgs verseArgs(int book, int chapter, int verse) {
  return {{},
          {{QStringLiteral("book"), book}, {QStringLiteral("chapter"), chapter}, {QStringLiteral("verse"), verse}}};
}

// Routes the sweep reaches in a different way, each with the reason.
const std::set<QString>& notSweptAlone() {
  static const std::set<QString> routes{
      // Embedded beside the reader's text in the wide layout, never pushed; its
      // page of its own, "study/pane", is swept.
      QStringLiteral("study/side-pane"),
      // The hover cards of the reader's verse numbers and original words: made
      // by the hover card host over the reader (the hover-card journey).
      QStringLiteral("original/verse-card"),
      QStringLiteral("original/word-card"),
      // The first run's page, shown before any Bible is installed (the first-run journey).
      QStringLiteral("home/welcome"),
      // The daily lesson block, made inside the home page: swept with "section/home".
      QStringLiteral("learning_ui/daily-lessons"),
  };
  return routes;
}

// Korean that is data in every UI language: the Korean fonts' sample verse,
// the Korean meanings of the daily sentence and of the vocabulary's words, the
// language names on the word study page (written as in Korean everywhere),
// the language picker's trilingual heading, and the lexicon's Korean meaning
// that the word study shows over its English definition. (The facts module's
// names and event titles are not: each interface shows its own.)
bool isData(const QWidget* w) {
  static const QStringList names{QStringLiteral("font-sample"),     QStringLiteral("daily-sentence-meaning"),
                                 QStringLiteral("vocab-meaning"),   QStringLiteral("extract-word-subtitle"),
                                 QStringLiteral("word-study-line"), QStringLiteral("word-study-definition")};
  if (names.contains(w->objectName())) return true;
  const auto* label = qobject_cast<const QLabel*>(w);
  return label && label->text() == QString::fromUtf8("화면 말 · Language · 语言");
}

// Faults the sweep found that are not mended yet, by route and widget (an
// object name, the start of a class and name "QLineEditIconButton#", or a kind
// of finding "Korean:"):
// each is printed as "still open" on every run until it is mended and taken off.
const QMap<QString, QStringList>& openFaults() {
  static const QMap<QString, QStringList> faults{
  };
  return faults;
}

class Sweep {
 public:
  Sweep() = default;

  // The program on empty folders, the King James Version from the welcome
  // page and then each module of `modules` from the library section.
  bool start(std::initializer_list<const char*> modules) {
    frame_ = journey::startProgram(window_, QSize(1280, kHeight));
    if (!frame_ || !journey::installFromWelcome(window_, frame_)) return false;
    if (modules.size() > 0 && !journey::downloadFromLibrary(window_, frame_, modules)) return false;
    goToChapter(c(), 43, 3, 16);
    reset();
    QDir().mkpath(shotDir());
    return true;
  }

  AppController& c() { return frame_->controller(); }
  HomeFrame* frame() { return frame_; }
  MainWindow& window() { return window_; }

  void sweep(const SweepCase& k) {
    const QString route = QString::fromLatin1(k.route);
    SCOPED_TRACE(k.route);
    swept_.insert(route);
    ASSERT_TRUE(routeTable().has(route, c())) << k.route << " is not available with the modules installed";
    QElapsedTimer clock;
    clock.start();
    resize(1280);
    const bool pushed = open(k);
    if (!pushed && !section_) {
      ADD_FAILURE() << k.route << " opened nothing";
      return;
    }
    if (k.focus) checkFocus(k, 1280);
    // Each language once, starting with the one the last route ended in, and
    // the widths there and back: no switch or layout is made twice.
    const UiLang first = uiLang();
    std::vector<UiLang> languages{first};
    for (const UiLang lang : kLanguages)
      if (lang != first) languages.push_back(lang);
    std::vector<int> widths(std::begin(kWidths), std::end(kWidths));
    for (const UiLang lang : languages) {
      setLanguage(lang);
      for (const int width : widths) {
        resize(width);
        check(k, width, lang, false);
      }
      std::reverse(widths.begin(), widths.end());
    }
    setThemeMode(c(), ThemeMode::dark);
    settle();
    check(k, window_.width(), uiLang(), true);
    setThemeMode(c(), ThemeMode::light);
    settle();
    if (pushed) checkWayBack(k);
    reset();
    std::printf("swept %s in %lld ms\n", k.route, static_cast<long long>(clock.elapsed()));
  }

  // Every registered route was swept here, or is listed with the way it is reached.
  std::set<QString> swept_;

 private:
  bool open(const SweepCase& k) {
    const QString route = QString::fromLatin1(k.route);
    section_.reset();
    for (const SectionEntry& entry : sectionEntries())
      if (!k.pushed && sectionRoute(entry.section) == route) section_ = entry.section;
    if (section_) {
      setSection(c(), *section_);
      frame_->rebuildNow();
      settle();
      return false;
    }
    const int before = frame_->pushedCount();
    if (!pushRoute(frame_, route, k.args)) return false;
    test::waitUntil([&] { return frame_->pushedCount() > before && frame_->topPage()->isVisible(); });
    settle();
    return frame_->pushedCount() > before;
  }

  void checkFocus(const SweepCase& k, int width) {
    if (k.focusWideOnly && width < kWideLayoutWidth) return;
    QWidget* top = frame_->topPage() ? frame_->topPage() : frame_->page();
    const QString name = QString::fromLatin1(k.focus);
    auto* field = top ? journey::shownChild<QWidget>(*top, name) : nullptr;
    ASSERT_NE(field, nullptr) << k.route << ": no field " << k.focus;
    const bool focused = test::waitUntil([&] { return QApplication::focusWidget() == field; }, 2000);
    EXPECT_TRUE(focused) << k.route << " at " << width << " px: the focus is on "
                         << (QApplication::focusWidget() ? journey::describeWidget(QApplication::focusWidget())
                                                                .toStdString()
                                                          : std::string("nothing"))
                         << ", not on " << k.focus;
  }

  // A pushed page shows its back control, and Escape closes it.
  void checkWayBack(const SweepCase& k) {
    QWidget* top = frame_->topPage();
    ASSERT_NE(top, nullptr);
    bool back = false;
    for (auto* button : top->findChildren<QAbstractButton*>())
      if (button->isVisible() && (button->objectName().contains(QStringLiteral("back")) ||
                                  button->objectName().contains(QStringLiteral("close")))) {
        back = true;
        // The page header's chevron, not a small glyph of the text font.
        EXPECT_FALSE(button->icon().isNull()) << k.route << ": the back control " << journey::describeWidget(button).toStdString()
                                              << " draws no icon";
      }
    EXPECT_TRUE(back) << k.route << ": the pushed page shows no back control";
    // The back control heads the page beside its title, not on a row of its own.
    for (auto* button : top->findChildren<QAbstractButton*>(QStringLiteral("page-back"))) {
      if (!button->isVisible()) continue;
      const QRect control(button->mapTo(top, QPoint(0, 0)), button->size());
      bool besideTitle = false;
      for (auto* label : top->findChildren<QLabel*>())
        if (label->isVisible() && label->objectName().contains(QStringLiteral("title")) && !label->text().isEmpty()) {
          const QRect title(label->mapTo(top, QPoint(0, 0)), label->size());
          if (title.top() < control.bottom() && title.bottom() > control.top()) besideTitle = true;
        }
      EXPECT_TRUE(besideTitle) << k.route << ": the back control stands on a row of its own, no title beside it";
    }
    const int before = frame_->pushedCount();
    QWidget* target = QApplication::focusWidget() && top->isAncestorOf(QApplication::focusWidget())
                          ? QApplication::focusWidget()
                          : top;
    QTest::keyClick(target, Qt::Key_Escape);
    settle();
    EXPECT_LT(frame_->pushedCount(), before) << k.route << ": Escape did not close the page (focus on "
                                             << journey::describeWidget(target).toStdString() << ")";
  }

  void check(const SweepCase& k, int width, UiLang lang, bool dark) {
    const QString where = QStringLiteral("%1 at %2 px, %3, %4")
                              .arg(QString::fromLatin1(k.route))
                              .arg(width)
                              .arg(QString::fromLatin1(languageName(lang)), dark ? QStringLiteral("dark")
                                                                                  : QStringLiteral("light"));
    journey::AuditOptions options;
    options.koreanAllowed = lang == UiLang::ko || k.fixedKorean;
    options.isData = isData;
    auto audit = [&] {
      QStringList found = journey::auditScreen(&window_, options);
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &window_ && top->isVisible() && !top->inherits("QMenu")) found << journey::auditScreen(top, options);
      found.removeDuplicates();
      return found;
    };
    QStringList found = audit();
    if (!found.isEmpty()) {
      // On a loaded machine a screen can be caught between two layout passes
      // (the home makes its lower cards a slice a turn): what is still wrong a
      // moment later is a fault, what went away was a frame in between.
      QTest::qWait(150);
      settle();
      found = audit();
    }
    for (const QString& name : openFaults().value(QString::fromLatin1(k.route))) {
      // A name, or a class and name ("QLabel#") for a widget without one.
      const QString marker = name.contains(QLatin1Char('#')) || name.endsWith(QLatin1Char(':'))
                                 ? name
                                 : QLatin1Char('#') + name + QLatin1Char(' ');
      for (const QString& finding : found)
        if (finding.contains(marker)) std::printf("still open: %s: %s\n", qPrintable(where), qPrintable(finding));
      found.erase(std::remove_if(found.begin(), found.end(), [&](const QString& f) { return f.contains(marker); }),
                  found.end());
    }
    // The route and the text it opens on ("learning_letters-grc"): one route swept twice keeps both shots.
    QString name = QString::fromLatin1(k.route).replace(QLatin1Char('/'), QLatin1Char('_'));
    if (!k.args.text.isEmpty() && k.args.text.size() <= 16) name += QLatin1Char('-') + k.args.text;
    const QString shot = QStringLiteral("%1/%2-%3-%4-%5.png")
                             .arg(shotDir(), name)
                             .arg(width)
                             .arg(QString::fromLatin1(languageName(lang)), dark ? QStringLiteral("dark")
                                                                                 : QStringLiteral("light"));
    test::saveShot(window_.grab(), shot);
    EXPECT_TRUE(found.isEmpty()) << where.toStdString() << " (" << shot.toStdString() << "):\n  "
                                 << found.join(QStringLiteral("\n  ")).toStdString();
  }

  void setLanguage(UiLang lang) {
    if (uiLang() == lang) return;
    setUiLanguage(c(), lang);
    settle();
  }

  void resize(int width) {
    if (window_.width() == width) return;
    window_.resize(width, kHeight);
    settle();
  }

  // A change of theme or language fades a snapshot of the old look out over
  // 200 ms: the sweep takes it away at once rather than wait for it each time.
  void settle() {
    test::settle();
    for (auto* root : window_.findChildren<RootView*>())
      for (auto* shot : root->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (shot->graphicsEffect()) delete shot;
    test::settle();
  }

  void reset() {
    for (int round = 0; round < 3; ++round) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &window_ && w->isVisible()) w->close();
      for (BottomSheet* sheet : window_.findChildren<BottomSheet*>())
        if (sheet->isVisible()) sheet->hide();
      QCoreApplication::processEvents();
    }
    while (frame_->pop()) {
    }
    setSection(c(), Section::home);
    frame_->rebuildNow();
    test::settle();
  }

  QString shotDir() const { return test::buildDir() + QStringLiteral("/screenshots/sweep"); }

  MainWindow window_;
  HomeFrame* frame_ = nullptr;
  std::optional<Section> section_;
};

// The part of a pushed page around its first widget of that name, scrolled
// into view and saved as sweep/<file>.png; the widget, or null when none shows.
QWidget* grabPart(Sweep& sweep, const QString& name, const QString& file) {
  QWidget* top = sweep.frame()->topPage();
  QWidget* part = top ? top->findChild<QWidget*>(name) : nullptr;
  if (!part) return nullptr;
  for (QWidget* up = part->parentWidget(); up; up = up->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(up)) {
      area->ensureWidgetVisible(part, 0, 0);
      break;
    }
  test::settle();
  QWidget* around = part->parentWidget() ? part->parentWidget() : part;
  test::saveShot(around->grab(),
                 test::buildDir() + QStringLiteral("/screenshots/sweep/") + file + QStringLiteral(".png"));
  return part;
}

void sweepAll(Sweep& sweep, std::initializer_list<SweepCase> cases) {
  for (const SweepCase& k : cases) {
    sweep.sweep(k);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

#define SWEEP_START(sweep, ...)                                                                  \
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built"; \
  Sweep sweep;                                                                                     \
  ASSERT_TRUE(sweep.start({__VA_ARGS__}))

}  // namespace

// Every registered route belongs to one of the groups below (or is reached another way).
TEST(JourneySweep, EveryRouteHasItsGroup) {
  static const std::set<QString> grouped{
      "section/home",        "home/settings",         "home/about",           "home/help",
      "home/bible-fonts",    "sync/settings",         "section/library",      "speech/reading-voices",
      "section/bible",       "section/stickies",      "reader/stickies",      "reader/book-page",
      "reader/bookmarks",    "reader/version-compare", "section/search",      "search/page",
      "search/topical-index", "section/notes",        "section/prayers",      "notes/list",
      "notes/editor",        "section/sermons",       "section/plan",         "plans/pane",
      "study/pane",          "commentary/pane",       "study/chapter-summaries", "articles/library",
      "atlas/hub",           "atlas/chapter-map",     "atlas/person",         "atlas/place",
      "atlas/event",         "original/word-sheet",   "original/word-study",  "original/grammar-search",
      "original/lexicon",    "section/dictionaries",  "dictionary/screen",    "dictionary/concise-lexicon",
      "section/language",    "learning/letters",      "learning/ancient-course", "learning/modern-course",
      "learning/chapter-vocabulary", "learning/my-vocabulary", "learning/blank-drill", "learning/frequent-words",
      "learning/chapter-words"};
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_NE(frame, nullptr);
  for (const QString& id : routeTable().ids())
    EXPECT_TRUE(grouped.count(id) || notSweptAlone().count(id)) << id.toStdString() << " is swept by no group";
}

TEST(JourneySweep, HomeSettingsAndLibrary) {
  SWEEP_START(sweep);
  sweepAll(sweep, {
                      {"section/home"},
                      {"home/settings"},
                      {"home/about"},
                      {"home/help"},
                      {"home/bible-fonts"},
                      {"sync/settings"},
                      {"section/library"},
                      // The module manager as the study panel's "받기" opens it: a page with its way back.
                      {"section/library", {}, nullptr, false, false, true},
                      {"speech/reading-voices"},
                  });
  // The settings keep their place while About is open over them and after it closed.
  sweep.window().resize(480, kHeight);
  ASSERT_NE(pushRoute(sweep.frame(), QStringLiteral("home/settings")), nullptr);
  test::settle();
  QWidget* settings = sweep.frame()->topPage();
  auto* area = journey::shownChild<QScrollArea>(*settings);
  ASSERT_NE(area, nullptr);
  ASSERT_GT(area->verticalScrollBar()->maximum(), 200);
  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() - 10);
  const int place = area->verticalScrollBar()->value();
  auto* about = journey::shownChild<ListRow>(*settings, QStringLiteral("settings-about"));
  ASSERT_NE(about, nullptr);
  area->ensureWidgetVisible(about);
  const int shown = area->verticalScrollBar()->value();
  QTest::mouseClick(about, Qt::LeftButton, {}, about->rect().center());
  test::settle();
  ASSERT_TRUE(test::waitUntil([&] { return sweep.frame()->topPage() != settings; }));
  sweep.frame()->pop();
  test::settle();
  area = journey::shownChild<QScrollArea>(*sweep.frame()->topPage());
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->verticalScrollBar()->value(), shown) << "it was at " << place;
  sweep.frame()->pop();
  sweep.window().resize(1280, kHeight);
  test::settle();

  // "백업·동기화" opens a page under its own name, not the About page's.
  ASSERT_NE(pushRoute(sweep.frame(), QStringLiteral("sync/settings")), nullptr);
  test::settle();
  auto* title = journey::shownChild<QLabel>(*sweep.frame()->topPage(), QStringLiteral("page-title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), localize("백업·동기화"));
  sweep.frame()->pop();
}

// The first download, from the welcome page's list (the core data, which
// leaves the list open): the row of recent updates comes in above the list,
// and the row under the pointer stays where it was.
TEST(JourneySweep, FirstDownloadKeepsTheListInPlace) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(480, kHeight));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  QPushButton* choose = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (choose = window.findChild<QPushButton*>("welcome-choose-bibles")); }, 20000));
  ASSERT_TRUE(test::waitUntil([&] { return c.moduleManager->catalogue().has_value(); }, 20000));
  choose->click();
  const QString id = QStringLiteral("core");
  const QString watched = QStringLiteral("catalogue-") + id;
  ModuleManagerPage* manager = nullptr;
  QToolButton* get = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    manager = journey::shownChild<ModuleManagerPage>(window);
    QWidget* row = manager ? manager->findChild<QWidget*>(watched) : nullptr;
    get = row && row->isVisible() ? row->findChild<QToolButton*>(QStringLiteral("catalogue-download")) : nullptr;
    return get && get->isEnabled();
  }, 20000));
  ASSERT_EQ(manager->findChild<QWidget*>(QStringLiteral("recent-updates")), nullptr) << "a first run has no history";
  test::settle();
  const auto rowTop = [&] {
    QWidget* row = manager->findChild<QWidget*>(watched);
    return row ? row->mapTo(&window, QPoint(0, 0)).y() : -1;
  };
  const int before = rowTop();
  QCursor::setPos(get->mapToGlobal(get->rect().center()));
  QTest::mouseClick(get, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return c.moduleManager->installedRecord(id) != nullptr; }, 60000));
  ASSERT_TRUE(test::waitUntil([&] {
    auto* recent = manager->findChild<QWidget*>(QStringLiteral("recent-updates"));
    return recent && recent->isVisible();
  })) << "the history row came in";
  QTest::qWait(100);
  test::settle();
  EXPECT_EQ(rowTop(), before) << "the row under the pointer moved";
}

TEST(JourneySweep, ReaderAndSearch) {
  SWEEP_START(sweep, "en-web", "topics-nave");
  sweepAll(sweep, {
                      {"section/bible"},
                      {"section/stickies"},
                      {"reader/stickies"},
                      {"reader/book-page"},
                      {"reader/bookmarks"},
                      {"reader/version-compare",
                       {{},
                        {{QStringLiteral("book"), 43},
                         {QStringLiteral("chapter"), 3},
                         {QStringLiteral("verses"), QVariantList{16}}}}},
                      {"section/search"},
                      {"search/page", {QStringLiteral("love"), {}}, "search-field"},
                      {"search/topical-index", {}, "topic-search-field", true},
                  });

  // The verse sheet of 1 Thessalonians 4:16 (a long book name) at every width and language.
  goToChapter(sweep.c(), 52, 4, 16);
  setSection(sweep.c(), Section::bible);
  sweep.frame()->rebuildNow();
  for (const UiLang lang : kLanguages) {
    setUiLanguage(sweep.c(), lang);
    test::settle();
    for (const int width : kWidths) {
      sweep.window().resize(width, kHeight);
      test::settle();
      journey::crossFadeDone(sweep.window());
      ReaderPage* reader = journey::shownReader(sweep.frame());
      ASSERT_NE(reader, nullptr);
      VerseActionSheet* sheet = journey::tapVerse(reader, 16);
      // Beside the study pane of a wide window the tap shows the verse in the pane instead.
      if (!sheet && width >= kWideLayoutWidth) continue;
      ASSERT_NE(sheet, nullptr) << width << " " << languageName(lang);
      test::settle();
      journey::AuditOptions options;
      options.koreanAllowed = lang == UiLang::ko;
      options.isData = isData;
      QStringList found = journey::auditScreen(sheet->window(), options);
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &sweep.window() && top->isVisible() && !top->inherits("QMenu")) found << journey::auditScreen(top, options);
      // The action tiles draw their labels themselves, out of the audit's sight:
      // each label whole on its one line (a little smaller at most).
      for (const VerseActionButton* tile : sheet->window()->findChildren<VerseActionButton*>())
        if (tile->isVisible() && tile->shownLabel() != tile->text())
          found << QStringLiteral("cut: action tile '%1' shows '%2'").arg(tile->text(), tile->shownLabel());
      const QString shot = QStringLiteral("%1/screenshots/sweep/verse-sheet-%2-%3.png")
                               .arg(test::buildDir())
                               .arg(width)
                               .arg(QString::fromLatin1(languageName(lang)));
      test::saveShot(sweep.window().grab(), shot);
      EXPECT_TRUE(found.isEmpty()) << "the verse sheet at " << width << " px, " << languageName(lang) << " ("
                                   << shot.toStdString() << "):\n  " << found.join(QStringLiteral("\n  ")).toStdString();
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &sweep.window() && top->isVisible()) top->close();
      for (BottomSheet* open : sweep.window().findChildren<BottomSheet*>())
        if (open->isVisible()) open->hide();
      test::settle();
    }
  }
  setUiLanguage(sweep.c(), UiLang::ko);
  sweep.window().resize(1280, kHeight);
  setSection(sweep.c(), Section::home);
  sweep.frame()->rebuildNow();
  test::settle();

  // A query typed on the search page stays through a change of the UI language.
  ASSERT_NE(pushRoute(sweep.frame(), QStringLiteral("search/page")), nullptr);
  test::settle();
  auto* field = journey::shownChild<QLineEdit>(*sweep.frame()->topPage(), QStringLiteral("search-field"));
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field, QStringLiteral("grace"));
  setUiLanguage(sweep.c(), UiLang::en);
  test::settle();
  field = journey::shownChild<QLineEdit>(*sweep.frame()->topPage(), QStringLiteral("search-field"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), QStringLiteral("grace"));
  setUiLanguage(sweep.c(), UiLang::ko);
  sweep.frame()->pop();
}

// The full word popup of "he" in Romans 13:4 (tapped in the reader's English
// text): as tall as its content within its 520 × 640 box, nothing in it cut.
TEST(JourneySweep, WordPopup) {
  SWEEP_START(sweep, "wordhelp-en");
  goToChapter(sweep.c(), 45, 13, 4);
  setSection(sweep.c(), Section::bible);
  sweep.frame()->rebuildNow();
  for (const UiLang lang : kLanguages) {
    SCOPED_TRACE(languageName(lang));
    setUiLanguage(sweep.c(), lang);
    test::settle();
    // The language switch makes the section's page anew.
    ReaderPage* reader = journey::shownReader(sweep.frame());
    ASSERT_NE(reader, nullptr);
    WordCardRequest request;
    request.word = QStringLiteral("he");
    request.language = QStringLiteral("en");
    request.book = 45;
    request.chapter = 13;
    request.verse = 4;
    spawn(showWordPopup(reader, sweep.c(), request));
    QDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QLatin1String("word-popup-dialog")) dialog = qobject_cast<QDialog*>(top);
      return dialog != nullptr;
    }));
    test::settle();
    auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("word-popup-scroll"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(dialog->height(), 640);
    EXPECT_LE(dialog->width(), 520);
    // No blank box under the content: the popup ends where its content does, or scrolls.
    const int content = scroll->widget()->height();
    EXPECT_TRUE(content >= scroll->viewport()->height() - 2 || dialog->height() < 640)
        << "content " << content << " px in a popup of " << dialog->height() << " px";
    journey::AuditOptions options;
    options.koreanAllowed = true;
    const QStringList found = journey::auditScreen(dialog, options);
    EXPECT_TRUE(found.isEmpty()) << "word popup, " << languageName(lang) << ":\n  "
                                 << found.join(QStringLiteral("\n  ")).toStdString();
    test::saveShot(
        dialog->grab(),
        test::buildDir() +
            QStringLiteral("/screenshots/sweep/word-popup-%1.png").arg(QString::fromLatin1(languageName(lang))));
    dialog->close();
    test::settle();

    // The compact card the hover shows, of "drunkenness" in Romans 13:13: its
    // long sense ends its last line in an ellipsis, no line is cut through its letters.
    request.word = QStringLiteral("drunkenness");
    request.verse = 13;
    request.showActions = true;
    ASSERT_TRUE(originalLinks().wordCard);
    std::unique_ptr<QWidget> card(originalLinks().wordCard(sweep.c(), request));
    ASSERT_NE(card, nullptr);
    card->show();
    test::settle();
    const QStringList cut = journey::auditScreen(card.get(), options);
    EXPECT_TRUE(cut.isEmpty()) << "compact word card, " << languageName(lang) << ":\n  "
                               << cut.join(QStringLiteral("\n  ")).toStdString();
    const auto lines = card->findChildren<ElidedLines*>(QStringLiteral("word-card-line"));
    EXPECT_FALSE(lines.isEmpty()) << "the card shows no sense";
    bool elided = false;
    for (const ElidedLines* line : lines) {
      EXPECT_GE(line->height(), line->heightForWidth(line->width())) << line->text().toStdString();
      if (line->shownText() != line->text()) {
        elided = true;
        EXPECT_TRUE(line->shownText().endsWith(QChar(0x2026))) << line->shownText().toStdString();
      }
    }
    EXPECT_TRUE(elided) << "a sense of \"drunkenness\" is longer than the card's lines";
    test::saveShot(
        card->grab(),
        test::buildDir() +
            QStringLiteral("/screenshots/sweep/word-card-%1.png").arg(QString::fromLatin1(languageName(lang))));
  }
  setUiLanguage(sweep.c(), UiLang::ko);
}

TEST(JourneySweep, NotesPlansAndSermons) {
  SWEEP_START(sweep, "plan-bible-365");
  sweepAll(sweep, {
                      {"section/notes"},
                      {"section/prayers"},
                      {"notes/list"},
                      {"notes/editor"},
                      {"section/sermons"},
                      {"section/plan"},
                      {"plans/pane"},
                  });
}

TEST(JourneySweep, StudyAndAtlas) {
  SWEEP_START(sweep, "facts-strongs", "commentary-mhcc", "crossref-web");
  // Ruth 1:1 names people and places: the study pane shows its people panel;
  // the person's and the place's pages open on people and places of Ruth 1.
  goToChapter(sweep.c(), 8, 1, 1);
  const auto facts = openFactsModule(sweep.c());
  ASSERT_NE(facts.value, nullptr);
  const PassageMentions ruth = mentionsInPassage(*facts.value, 8, 1).value;
  ASSERT_FALSE(ruth.people.empty());
  ASSERT_FALSE(ruth.places.empty());
  const int event = ruth.events.empty() ? searchEvents(*facts.value, {}).value.at(0).id : ruth.events.front().id;
  sweepAll(sweep, {
                      {"study/pane"},
                      {"commentary/pane"},
                      {"study/chapter-summaries"},
                      {"articles/library"},
                      {"atlas/hub"},
                      {"atlas/chapter-map"},
                      {"atlas/person", {{}, {{QStringLiteral("id"), ruth.people.front().id}}}},
                      {"atlas/place", {{}, {{QStringLiteral("id"), ruth.places.front().id}}}},
                      {"atlas/event", {{}, {{QStringLiteral("id"), event}}}},
                  });
  // Ruth 1:1's people and places, each name whole on its tag.
  ASSERT_NE(pushRoute(sweep.frame(), QStringLiteral("study/pane")), nullptr);
  test::settle();
  QWidget* tag = grabPart(sweep, QStringLiteral("verse-place"), QStringLiteral("people-panel"));
  ASSERT_NE(tag, nullptr) << "Ruth 1:1 names Bethlehem and Moab";
  for (auto* name : tag->parentWidget()->findChildren<QLabel*>(QStringLiteral("people-tag-name")))
    EXPECT_GE(name->width(), name->sizeHint().width()) << name->text().toStdString();
  sweep.frame()->pop();

  // The atlas left on its map tab at 1280 px and the window narrowed to 480:
  // its tabs and, back on a list, its search field keep their width.
  sweep.window().resize(1280, kHeight);
  test::settle();
  ASSERT_NE(pushRoute(sweep.frame(), QStringLiteral("atlas/hub")), nullptr);
  test::settle();
  auto* hub = qobject_cast<AtlasHub*>(sweep.frame()->topPage());
  if (!hub) hub = sweep.frame()->topPage()->findChild<AtlasHub*>();
  ASSERT_NE(hub, nullptr);
  hub->setCurrentTab(AtlasHub::mapTab);
  test::settle();
  sweep.window().resize(480, kHeight);
  test::settle();
  auto* tabs = journey::shownChild<QWidget>(*hub, QStringLiteral("atlas-hub-tabs"));
  ASSERT_NE(tabs, nullptr) << "the tab bar is gone at 480 px";
  EXPECT_GE(tabs->width(), tabs->minimumSizeHint().width());
  EXPECT_GE(tabs->width(), 480 / 2) << "the tab bar is squeezed into " << tabs->width() << " px";
  hub->setCurrentTab(AtlasHub::peopleTab);
  test::settle();
  auto* field = journey::shownChild<QLineEdit>(*hub, QStringLiteral("atlas-hub-search"));
  ASSERT_NE(field, nullptr);
  EXPECT_GE(field->width(), 480 / 2) << "the search field is squeezed into " << field->width() << " px";
  sweep.window().resize(1280, kHeight);
  sweep.frame()->pop();
}

TEST(JourneySweep, OriginalWordsAndDictionaries) {
  SWEEP_START(sweep, "hbo-oshb", "grc-sblgnt", "lexicon-strongs", "dict-abbott-smith");
  sweepAll(sweep, {
                      {"original/word-sheet", verseArgs(43, 3, 16)},
                      {"original/word-study", {QStringLiteral("G26"), {}}},
                      {"original/grammar-search", {QStringLiteral("G25"), {}}},
                      {"original/lexicon", {QStringLiteral("love"), {}}},
                      // The dictionary list's own texts are fixed in Korean.
                      {"section/dictionaries", {}, nullptr, false, true},
                      {"dictionary/screen", {}, "dictionary-search-field"},
                      // The concise lexicon's own texts are fixed in Korean.
                      {"dictionary/concise-lexicon", {QStringLiteral("grc"), {}}, nullptr, false, true},
                  });

  // A grammar search run from its button, in English: the summary reads as
  // English does, and Escape still closes the page once the results replaced the form.
  setUiLanguage(sweep.c(), UiLang::en);
  ASSERT_NE(pushRoute(sweep.frame(), QStringLiteral("original/grammar-search"), {QStringLiteral("G26"), {}}), nullptr);
  test::settle();
  QAbstractButton* find = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    return (find = journey::shownChild<QAbstractButton>(*sweep.frame()->topPage(), QStringLiteral("grammar-search-button")));
  }));
  QTest::mouseClick(find, Qt::LeftButton);
  QLabel* summary = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    return (summary = journey::shownChild<QLabel>(*sweep.frame()->topPage(), QStringLiteral("grammar-summary")));
  }));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ words? in \\d+\\+?.* verses?$")).match(summary->text()).hasMatch())
      << summary->text().toStdString();
  test::settle();
  const int pushed = sweep.frame()->pushedCount();
  QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : &sweep.window();
  QTest::keyClick(keys, Qt::Key_Escape);
  test::settle();
  EXPECT_LT(sweep.frame()->pushedCount(), pushed) << "Escape after a search, focus on "
                                                  << journey::describeWidget(keys).toStdString();
  while (sweep.frame()->pop()) {
  }
  setUiLanguage(sweep.c(), UiLang::ko);

  // The Greek New Testament beside the King James Version: in Genesis its title
  // says it lacks the book, and after going to John (as Ctrl+G goes) it no longer does.
  AppController& c = sweep.c();
  setParallelVersions(c, {QStringLiteral("grc-sblgnt")});
  setSection(c, Section::bible);
  sweep.frame()->rebuildNow();
  const auto missingShown = [&] {
    for (auto* notice : sweep.window().findChildren<MissingBookNotice*>())
      if (notice->isVisible() && !notice->text().isEmpty()) return true;
    return false;
  };
  goToChapter(c, 1, 1);
  ASSERT_NE(journey::shownReader(sweep.frame()), nullptr);
  EXPECT_TRUE(test::waitUntil(missingShown)) << "Genesis is not in the Greek New Testament";
  goToChapter(c, 43, 3);
  test::settle();
  EXPECT_TRUE(test::waitUntil([&] { return !missingShown(); })) << "John is in it";
  setParallelVersions(c, {});
}

TEST(JourneySweep, LanguageLearning) {
  SWEEP_START(sweep, "vocab-en-kjv", "vocab-grc-sblgnt");
  sweepAll(sweep, {
                      {"section/language"},
                      {"learning/letters", {QStringLiteral("grc"), {}}},
                      {"learning/letters", {QStringLiteral("hbo"), {}}},
                      // The ancient-language course's own texts are fixed in Korean.
                      {"learning/ancient-course", {QStringLiteral("grc"), {}}, nullptr, false, true},
                      // The modern-language course's own texts are fixed in Korean.
                      {"learning/modern-course", {{}, {{QStringLiteral("language"), QStringLiteral("es")}}},
                       nullptr, false, true},
                      {"learning/chapter-vocabulary", {QStringLiteral("vocab-en-kjv"), {}}},
                      {"learning/my-vocabulary", {QStringLiteral("en"), {}}},
                      {"learning/blank-drill"},
                      {"learning/frequent-words"},
                      {"learning/chapter-words"},
                  });
  // Word cards laid out in one language at 1600 px, then in another, then at
  // 480 px: each as tall as its lines at the narrow width, none cut.
  for (const auto& [from, to] : {std::pair{UiLang::ko, UiLang::en}, std::pair{UiLang::en, UiLang::zh}}) {
    SCOPED_TRACE(languageName(to));
    setUiLanguage(sweep.c(), from);
    sweep.window().resize(1600, kHeight);
    test::settle();
    ASSERT_NE(pushRoute(sweep.frame(), QStringLiteral("learning/chapter-vocabulary"), {QStringLiteral("vocab-en-kjv"), {}}),
              nullptr);
    test::settle();
    setUiLanguage(sweep.c(), to);
    test::settle();
    sweep.window().resize(480, kHeight);
    test::settle();
    QWidget* page = sweep.frame()->topPage();
    const auto cards = page->findChildren<QWidget*>(QStringLiteral("vocab-word-card"));
    ASSERT_FALSE(cards.isEmpty());
    for (QWidget* card : cards) {
      if (!card->isVisible() || !card->layout()) continue;
      EXPECT_GE(card->height(), card->layout()->totalHeightForWidth(card->width()) - 1)
          << card->width() << " px wide";
    }
    journey::AuditOptions options;
    options.isData = isData;
    const QStringList found = journey::auditScreen(&sweep.window(), options);
    EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n  ")).toStdString();
    while (sweep.frame()->pop()) {
    }
  }
  setUiLanguage(sweep.c(), UiLang::ko);
  sweep.window().resize(1280, kHeight);
  test::settle();

  // The course's letter cards hold glyph, name and sound on lines of their own.
  ASSERT_NE(pushRoute(sweep.frame(), QStringLiteral("learning/ancient-course"), {QStringLiteral("grc"), {}}), nullptr);
  test::settle();
  ASSERT_NE(grabPart(sweep, QStringLiteral("course-letter-card"), QStringLiteral("course-cards")), nullptr);
  for (auto* card : sweep.frame()->topPage()->findChildren<QWidget*>(QStringLiteral("course-letter-card"))) {
    ASSERT_NE(card->layout(), nullptr);
    EXPECT_GE(card->height(), card->layout()->totalHeightForWidth(card->width()) - 1)
        << card->property("glyph").toString().toStdString();
  }
  sweep.frame()->pop();
}

}  // namespace sweep_journey
}  // namespace tarvene
