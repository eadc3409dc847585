// Every kind of page the program pushes, open on top of the stack while the UI
// language is switched, through the program's own composition: afterwards its
// title and buttons speak the new language. A page built once with its texts
// would keep Korean words under an English switch.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>
#include <functional>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/page_stack.h"
#include "home/app_update.h"
#include "home/home_frame.h"
#include "home/home_links.h"
#include "journey_steps.h"
#include "main_window.h"
#include "notes/note_links.h"
#include "notes/note_store.h"
#include "notes/prayer_editor_page.h"
#include "notes/sermons/sermon_archive.h"
#include "notes/sermons/sermon_detail_page.h"
#include "notes/sermons/sermon_store.h"
#include "home/reader_host_links.h"
#include "modules/manager/module_manager_page.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_more_menu.h"
#include "reader/ui/reader_screens.h"
#include "search/ui/topic_views.h"
#include "search/ui/topical_index_page.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace retranslate_journey {

// The three ranges are the precomposed syllables, the conjoining jamo and the compatibility jamo.
// For example 말 is U+B9D0 and falls in the first, while the Chinese 语 is U+8BED and falls in none,
// so Chinese text is not taken for Korean. All three lie below U+10000, so testing single UTF-16
// units is enough. Empty text gives false.
bool hasHangul(const QString& text) {
  for (const QChar c : text)
    if ((c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3) || (c.unicode() >= 0x1100 && c.unicode() <= 0x11FF) ||
        (c.unicode() >= 0x3130 && c.unicode() <= 0x318F))
      return true;
  return false;
}

// The visible texts of the page that are the program's own: labels, buttons,
// field hints and tooltips. Korean stays where it is meant for every language:
// the language picker's names, its trilingual heading and the Korean fonts' sample.
QStringList koreanLeft(QWidget* page) {
  QStringList left;
  // A text that contains this label anywhere is passed over whole, so other Korean words in the
  // same text go unreported too.
  const QString own = uiLangLabel(UiLang::ko);
  const QString heading = QString::fromUtf8("화면 말 · Language · 语言");
  // isVisibleTo(page) asks whether the widget would show if the page did, so texts on a hidden tab
  // or a collapsed part are not counted.
  auto check = [&](QWidget* w, const QString& text) {
    if (w->objectName() == QLatin1String("font-sample") || text == heading) return;
    if (w->isVisibleTo(page) && hasHangul(text) && !text.contains(own))
      left << QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
  };
  for (auto* label : page->findChildren<QLabel*>()) check(label, label->text());
  // Text and tooltip are checked apart, so one button can give two entries.
  for (auto* button : page->findChildren<QAbstractButton*>()) {
    check(button, button->text());
    check(button, button->toolTip());
  }
  for (auto* field : page->findChildren<QLineEdit*>()) check(field, field->placeholderText());
  return left;
}

// Opens the page on the frame; false when this build has no such page.
struct PageKind {
  const char* name;
  std::function<bool(HomeFrame*, AppController&)> open;
};

// One running program serves all the kinds, so each round has to leave the frame with nothing
// pushed and start again in Korean. A failed ASSERT ends the whole test, while a failed EXPECT
// records the page and lets the next kind run.
TEST(JourneyRetranslate, EveryPushedPageFollowsTheLanguageSwitch) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  AppController& c = frame->controller();
  ASSERT_TRUE(c.userDatabase);
  Note draft;
  draft.uid = QStringLiteral("journey-retranslate");
  draft.title = QStringLiteral("Journey");
  draft.body = QStringLiteral("John 3:16");
  draft.created = draft.updated = QDateTime::currentDateTime();
  // The note is stored before the table is built, because the note editor's route below is given
  // the uid of the stored copy.
  const auto stored = saveNoteWithRefs(c, draft);
  ASSERT_TRUE(stored);
  const Note note = *stored;

  // A screen opened through its route, as the frame's entries open it.
  const auto route = [](const char* id, RouteArgs args = {}) {
    // The lambda keeps the bare id pointer, which holds only because the callers pass string
    // literals; the arguments are copied into it.
    return [id, args](HomeFrame* f, AppController&) { return pushRoute(f, QString::fromLatin1(id), args) != nullptr; };
  };
  // The reader's more-menu entries, as a tap on them runs them.
  const auto menu = [](ReaderMenu entry) {
    return [entry](HomeFrame* f, AppController&) {
      // Success is read from the stack: an entry that leaves the pushed count where it was counts
      // as not opened.
      const int before = f->pushedCount();
      runReaderMenuEntry(f, f->sharedController(), entry);
      return f->pushedCount() > before;
    };
  };
  const auto page = [](QWidget* made) { return made != nullptr; };
  const PageKind kinds[] = {
      {"settings", route("home/settings")},
      {"help", route("home/help")},
      {"search", route("search/page")},
      {"book page", route("reader/book-page")},
      {"topical index", route("search/topical-index")},
      {"bookmarks", route("reader/bookmarks")},
      {"atlas", route("atlas/hub")},
      {"commentary", menu(ReaderMenu::commentary)},
      {"stickies", menu(ReaderMenu::stickies)},
      {"marks", menu(ReaderMenu::marks)},
      {"about", menu(ReaderMenu::about)},
      {"module manager",
       [](HomeFrame* f, AppController&) { return openModuleManagerPage(f, f->sharedController()) != nullptr; }},
      {"bible fonts", route("home/bible-fonts")},
      {"study pane", route("study/pane")},
      {"version compare",
       route("reader/version-compare",
             {{}, {{QStringLiteral("book"), 43}, {QStringLiteral("chapter"), 3}, {QStringLiteral("verses"), QVariantList{16}}}})},
      {"word sheet",
       route("original/word-sheet",
             {{}, {{QStringLiteral("book"), 43}, {QStringLiteral("chapter"), 3}, {QStringLiteral("verse"), 16}}})},
      {"chapter map", route("atlas/chapter-map")},
      {"topic", [page](HomeFrame* f, AppController& app) { return page(openTopicPage(f, app, 1)); }},
      {"note editor", route("notes/editor", {note.uid, {}})},
      {"prayer editor",
       [page](HomeFrame* f, AppController& app) { return page(pushPage(f, new PrayerEditorPage(app, std::nullopt))); }},
      {"sermon detail",
       [page](HomeFrame* f, AppController& app) {
         // The detail page is handed only a uid, so the sermon has to be in the store before the
         // page is made. Without a store the kind is skipped like one that did not open.
         SermonStore* store = sermonStoreOf(app.userDatabase.get());
         if (!store) return false;
         Sermon sermon;
         sermon.uid = QStringLiteral("journey-sermon");
         sermon.title = QStringLiteral("Grace");
         sermon.date = QStringLiteral("2024-05-01");
         sermon.created = sermon.updated = QDateTime::currentDateTime();
         store->saveSermon(sermon);
         return page(pushPage(f, new SermonDetailPage(f->sharedController(), sermon.uid)));
       }},
      {"notes", route("notes/list")},
  };
  for (const PageKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // The page has to be built while Korean is the language, and the round before this one ended
    // in English.
    setUiLanguage(c, UiLang::ko);
    frame->rebuildNow();
    if (!kind.open(frame, c)) {
      std::printf("not part of this build: %s\n", kind.name);
      // Nothing is popped on this path, as the opener reported no page.
      continue;
    }
    // A QPointer turns null when its widget is destroyed, so the checks after the switch can tell
    // a page that was closed from one that stayed, without touching freed memory.
    QPointer<QWidget> shown(frame->topPage());
    ASSERT_TRUE(test::waitUntil([&] { return shown && shown->isVisible(); }));
    test::settle();
    // Without this a page showing no Korean at all, say one still empty, would pass the check
    // after the switch and prove nothing.
    ASSERT_FALSE(koreanLeft(shown).isEmpty()) << "the page shows no Korean text to begin with";

    setUiLanguage(c, UiLang::en);
    frame->rebuildNow();
    test::settle();
    ASSERT_TRUE(shown) << "the page was closed by the switch";
    // The page has to be the same object and still on top; a replacement pushed over it would not
    // show that the open page changed its own texts.
    EXPECT_EQ(frame->topPage(), shown.data());
    const QStringList left = koreanLeft(shown);
    EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral("\n")).toStdString();
    test::grabScreenshot(window, QStringLiteral("journey-retranslate-%1").arg(QString::fromLatin1(kind.name)));
    while (frame->pushedCount() > 0) frame->pop();
    // Lets the popped pages finish closing before the next kind is opened on the same frame.
    test::settle();
  }
  // Reached only when no ASSERT returned early; it puts the language back to Korean after the last
  // round's English.
  setUiLanguage(c, UiLang::ko);
}

}  // namespace retranslate_journey
}  // namespace tarvene
