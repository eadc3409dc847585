// The prayers list and the prayer editor, driven as the user drives them, on a
// real user database with the prayer store attached.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "core/app_controller.h"
#include "core/notices.h"
#include "core/clock.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/chip.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "notes/prayer_editor_page.h"
#include "notes/prayer_forms.h"
#include "notes/prayers_page.h"
#include "support/fake_plugins.h"
#include "support/stacked_page_stack.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

using TestStack = test::StackedPageStack;

// Prayer times count microseconds since the epoch, hence the factor of 1000 on Qt's milliseconds.
// The hour is in UTC, so the values do not depend on the time zone of the machine.
PrayerTime dayAt(int day, int hour) {
  return QDateTime(QDate(2026, 3, day), QTime(hour, 0), Qt::UTC).toMSecsSinceEpoch() * 1000;
}

// The prayer comes with Korean text, so it has something to show in one language. Tests about
// other languages clear ko first. The group is left at its default, which the listing tests treat
// as "situation", and the category is left unset.
Prayer makePrayer(const QString& uid, const QString& title, PrayerTime updated) {
  Prayer p;
  p.uid = uid;
  p.title = title;
  p.ko = QStringLiteral("주님께 감사드립니다.");
  p.created = dayAt(1, 8);
  p.updated = updated;
  return p;
}

// Gives each test a controller with settings and user database in memory, and a shown page stack
// to push pages on. Tests reach the data both through the pages and straight through store(),
// which lets them check what a click has really written.
class PrayerScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Noon in UTC turned into local time: the instant is the same in each time zone and comes
    // after the early March times that dayAt gives the prayers.
    clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC).toLocalTime());
    Clock::setInstance(clock);
    // Attached before the database is made, since store() later asks that database for its prayer
    // store.
    attachPrayerStore();
    controller = std::make_shared<AppController>();
    controller->settingsStore = SettingsStore::inMemory();
    controller->setClock(clock);
    auto fake = clock;
    controller->userDatabase = UserDatabase::init(db::Database::openMemory(), [fake] { return fake->now(); });
    stack = std::make_unique<TestStack>();
    stack->show();
  }
  void TearDown() override {
    // The stack goes first, and settling lets pending deletions run while the controller the pages
    // were built on still exists. A page holding unsaved text stores it when it goes, so the
    // database has to be there too.
    stack.reset();
    test::settle();
    controller.reset();
    Clock::setInstance(nullptr);
    // Language and theme are shared by the whole program. Putting them back here lets the tests
    // change them without cleaning up, even when they end early.
    setUiLang(UiLang::ko);
    applyTheme(buildAppTheme(Brightness::light));
  }

  PrayerStore& store() { return *prayerStoreOf(*controller->userDatabase); }
  PrayersPage* listPage() {
    auto* page = new PrayersPage(*controller);
    stack->pushPage(page);
    return page;
  }
  // Without a prayer the page opens on a new one, which has a uid from the start but is not stored
  // yet.
  PrayerEditorPage* editor(std::optional<Prayer> prayer = std::nullopt) {
    auto* page = new PrayerEditorPage(*controller, std::move(prayer));
    stack->addWidget(new QWidget);  // something to go back to
    stack->pushPage(page);
    return page;
  }
  // Finds a child by object name and puts that name in the failure message. It uses EXPECT because
  // ASSERT cannot be used in a function that returns a value; the caller gets null when the widget
  // is missing.
  template <typename T>
  T* find(QWidget* in, const QString& name) {
    T* w = in->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  QString status(PrayerEditorPage* page) { return find<QLabel>(page, QStringLiteral("prayer-save-status"))->text(); }
  // Backs out through the leave dialog, answering with the named button (none: the dialog is not expected).
  void backOut(PrayerEditorPage* page, const char* answer) {
    QPointer<PrayerEditorPage> alive(page);
    find<QToolButton>(page, QStringLiteral("prayer-back"))->click();
    if (answer) {
      // The dialog appears under the stack, possibly on a later turn of the event loop, so it is
      // waited for before its button is looked up.
      ASSERT_TRUE(test::waitUntil([&] { return stack->findChild<QDialog*>(QStringLiteral("prayer-leave-dialog")); }));
      auto* dialog = stack->findChild<QDialog*>(QStringLiteral("prayer-leave-dialog"));
      find<QPushButton>(dialog, QString::fromLatin1(answer))->click();
    }
    // Gives the page time to close. It may be deleted by now, so the callers hold it in a QPointer
    // and check that.
    test::settle();
  }

  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<AppController> controller;
  std::unique_ptr<TestStack> stack;
};

TEST(PrayerListing, FiltersSearchAndOrder) {
  std::vector<Prayer> all;
  auto add = [&](const char* uid, const char* title, auto&& edit) {
    // The five prayers share one time, so that cannot decide their order. With no order chosen
    // they are expected as added, a to e: favourites are not pulled up by this function.
    Prayer p = makePrayer(QString::fromLatin1(uid), QString::fromUtf8(title), dayAt(1, 0));
    edit(p);
    all.push_back(p);
  };
  add("a", "가정 예배", [](Prayer& p) {
    p.category = QStringLiteral("가정");
    p.favorite = true;
  });
  add("b", "Morning", [](Prayer& p) {
    p.category = QStringLiteral("가정");
    p.en = QStringLiteral("Give us Grace");
  });
  add("c", "evening", [](Prayer& p) {
    p.answered = true;
    p.favorite = true;
    p.answerNote = QStringLiteral("healed");
  });
  add("d", "Advent", [](Prayer& p) {
    p.group = QStringLiteral("season");
    p.category = QStringLiteral("성탄절");
    p.es = QStringLiteral("  ");
  });
  add("e", "Pascua", [](Prayer& p) {
    p.group = QStringLiteral("season");
    p.es = QStringLiteral("Señor");
  });

  // Each case sets its filters on a fresh PrayerFilters and lists the uids expected, in order.
  // Title order goes by character code: Advent, Morning and Pascua come before evening, because
  // capitals have lower codes, and 가정 comes last. That gives d, b, e, c, a.
  struct Case {
    const char* name;
    void (*set)(PrayerFilters&);
    std::vector<const char*> shown;
  } cases[] = {
      {"nothing set", [](PrayerFilters&) {}, {"a", "b", "c", "d", "e"}},
      {"query in capitals, blanks around", [](PrayerFilters& f) { f.query = QStringLiteral("  GRACE "); }, {"b"}},
      {"answer note only", [](PrayerFilters& f) { f.query = QStringLiteral("Heal"); }, {"c"}},
      {"category only", [](PrayerFilters& f) { f.query = QStringLiteral("성탄"); }, {"d"}},
      {"blank query", [](PrayerFilters& f) { f.query = QStringLiteral("   "); }, {"a", "b", "c", "d", "e"}},
      {"Spanish ignores blanks", [](PrayerFilters& f) { f.language = QStringLiteral("es"); }, {"e"}},
      {"praying favourites",
       [](PrayerFilters& f) {
         f.answer = QStringLiteral("praying");
         f.favoritesOnly = true;
       },
       {"a"}},
      {"answered", [](PrayerFilters& f) { f.answer = QStringLiteral("answered"); }, {"c"}},
      {"season group", [](PrayerFilters& f) { f.group = QStringLiteral("season"); }, {"d", "e"}},
      {"category", [](PrayerFilters& f) { f.category = QStringLiteral("가정"); }, {"a", "b"}},
      {"by title: capitals, lower case, Hangul",
       [](PrayerFilters& f) { f.order = QStringLiteral("title"); },
       {"d", "b", "e", "c", "a"}},
  };
  for (const auto& c : cases) {
    PrayerFilters f;
    c.set(f);
    const auto listing = buildPrayerListing(all, f);
    // Both lists are made of std::string, since comparing const char pointers would compare
    // addresses and not the text.
    std::vector<std::string> uids, expected(c.shown.begin(), c.shown.end());
    for (const Prayer& p : listing.shown) uids.push_back(p.uid.toStdString());
    EXPECT_EQ(uids, expected) << c.name;
  }

  // 가정 is set on a and b but offered once, and c and e, which have no category, add no empty
  // choice.
  EXPECT_EQ(prayerCategoryChoices(all, QStringLiteral("all")),
            (QStringList{QStringLiteral("가정"), QStringLiteral("성탄절")}));
  EXPECT_EQ(prayerCategoryChoices(all, QStringLiteral("situation")), QStringList{QStringLiteral("가정")});
  // A group that no prayer belongs to has no categories to offer.
  EXPECT_TRUE(prayerCategoryChoices(all, QStringLiteral("other")).isEmpty());
  // A category no longer offered for the group is cleared by the build.
  PrayerFilters stale;
  stale.group = QStringLiteral("season");
  stale.category = QStringLiteral("가정");
  // The build clears the category in the caller's own filters, and does so before filtering. Kept
  // in place, 가정 would match neither d nor e, and the result would be empty instead of 2.
  EXPECT_EQ(buildPrayerListing(all, stale).shown.size(), 2u);
  EXPECT_FALSE(stale.category);

  Prayer two = makePrayer(QStringLiteral("x"), QStringLiteral("t"), dayAt(4, 12));
  two.es = QStringLiteral("Señor");
  // The second line names the languages that have text and then the day of the last change. That
  // day is worked out in local time, so the test computes it instead of writing it down; the
  // division by 1000 turns microseconds back into milliseconds.
  EXPECT_EQ(prayerCardSubtitle(two),
            QStringLiteral("기도 중 · 상황별 기도문\n한국어 · Español · ") +
                QDateTime::fromMSecsSinceEpoch(dayAt(4, 12) / 1000).toString(QStringLiteral("yyyy-MM-dd")));
}

TEST(PrayerForms, PrintTableHasTheColumnsOfTheLanguagesWithText) {
  Prayer form = makePrayer(QStringLiteral("p"), QStringLiteral("저녁 기도"), 0);
  form.en = QStringLiteral("Lord, keep us.");
  // Text made of blanks alone counts as no text, so Chinese gets no column.
  form.zh = QStringLiteral("   ");
  form.answerNote = QStringLiteral("응답");
  const PrintTable table = prayerPrintTable(form);
  EXPECT_EQ(table.headers, (QStringList{QStringLiteral("한국어"), QStringLiteral("English")}));
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.rows[0], (QStringList{form.ko, form.en}));
  // The description joins group and category. No category is set here, which leaves the separator
  // with nothing after it.
  EXPECT_EQ(table.description, QStringLiteral("상황별 기도문 · "));
  EXPECT_EQ(table.title, QStringLiteral("저녁 기도"));
  EXPECT_EQ(table.footer, QStringLiteral("응답"));
  // With Korean and English emptied only the blank Chinese text is left, so the table has neither
  // columns nor a row.
  Prayer empty = form;
  empty.ko.clear();
  empty.en.clear();
  EXPECT_TRUE(prayerPrintTable(empty).headers.isEmpty());
  EXPECT_TRUE(prayerPrintTable(empty).rows.empty());
}

TEST_F(PrayerScreensTest, EmptyAndFilteredOutListsSayWhichItIs) {
  PrayersPage* page = listPage();
  EXPECT_EQ(find<QLabel>(page, QStringLiteral("prayer-count"))->text(), QStringLiteral("기도문 0개"));
  EXPECT_EQ(find<QLabel>(page, QStringLiteral("prayer-empty"))->text(),
            QStringLiteral("아직 기도문이 없습니다. 새 기도문을 작성해 보세요."));
  // With a prayer stored, an empty list can come only from the search, and the message has to say
  // so.
  store().savePrayer(makePrayer(QStringLiteral("a"), QStringLiteral("감사"), dayAt(1, 9)));
  find<QLineEdit>(page, QStringLiteral("prayer-search"))->setText(QStringLiteral("없는 말"));
  EXPECT_EQ(find<QLabel>(page, QStringLiteral("prayer-empty"))->text(),
            QStringLiteral("조건에 맞는 기도문이 없습니다."));
}

// Like every other search field, the hint is text only and the magnifier is the
// symbol set's search icon before it, in the theme's secondary ink.
TEST_F(PrayerScreensTest, TheSearchFieldTakesTheSearchIcon) {
  PrayersPage* page = listPage();
  auto* search = find<QLineEdit>(page, QStringLiteral("prayer-search"));
  EXPECT_EQ(search->placeholderText(), QStringLiteral("기도문 제목·분류·언어별 본문 검색"));
  ASSERT_EQ(search->actions().size(), 1);
  QAction* icon = search->actions().front();
  ASSERT_FALSE(icon->icon().isNull());
  // The colour of the icon's most opaque pixel.
  const auto inkOf = [](const QIcon& icon) {
    // Drawn at twice the size, so 18 by 18 gives up to 36 by 36 pixels. In this format the colour
    // is not multiplied by the alpha, so a half-transparent pixel does not read darker than its
    // ink.
    const QImage image = icon.pixmap(QSize(18, 18), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
    // The search starts from a fully transparent colour, so the first pixel with any ink replaces
    // it. Pixels at the edge of a stroke are partly transparent, which is why the most opaque one
    // is taken.
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y).alpha() > best.alpha()) best = image.pixelColor(x, y);
    // rgb() leaves the alpha out, so the comparison with the theme is about colour alone.
    return best.rgb();
  };
  EXPECT_EQ(inkOf(icon->icon()), currentTheme().secondaryInk().rgb());
  // A theme change tints it anew.
  applyTheme(buildAppTheme(Brightness::dark));
  // The action is fetched again, because the page may have replaced it along with its icon.
  EXPECT_EQ(inkOf(search->actions().front()->icon()), currentTheme().secondaryInk().rgb());
}

// A prayer written anywhere is announced; the list changes its card where it
// stands while the cards keep their order, and builds anew when one moves or goes.
TEST_F(PrayerScreensTest, StoredPrayersChangeTheirCardsInPlace) {
  for (const Prayer& p : {makePrayer(QStringLiteral("a"), QStringLiteral("가"), dayAt(1, 9)),
                          makePrayer(QStringLiteral("b"), QStringLiteral("나"), dayAt(2, 9))})
    store().savePrayer(p);
  QStringList announced;
  // Connected after the two prayers are stored, so the list holds just the notices of the changes
  // below.
  QObject::connect(&notices(*controller), &Notices::prayerChanged, [&](const QString& uid) { announced << uid; });
  PrayersPage* page = listPage();
  test::settle();
  // In the stored order a new favourite would jump to the top. Sorted by title, 가 stays before 나
  // when b gets its star, so the card can be changed where it stands.
  auto* order = find<QComboBox>(page, QStringLiteral("prayer-order"));
  order->setCurrentIndex(order->findData(QStringLiteral("title")));
  // Setting the index from code does not send activated, which QComboBox reserves for a choice by
  // the user, so it is sent by hand.
  Q_EMIT order->activated(order->currentIndex());
  const auto card = [&](const char* uid) { return page->findChild<QWidget*>(QStringLiteral("prayer-") + uid); };
  // A QPointer turns null when its widget is deleted. This tells a replaced card from one that was
  // kept.
  QPointer<QWidget> a = card("a"), b = card("b");
  ASSERT_TRUE(a && b);

  savePrayer(*controller, withFavorite(*store().getPrayer(QStringLiteral("b")), true));
  EXPECT_EQ(announced, QStringList{"b"});
  // The old card of b has to be gone before the lookup by name below, which could otherwise return
  // it instead of the new one.
  ASSERT_TRUE(test::waitUntil([&] { return !b; }));
  EXPECT_EQ(card("a"), a.data()) << "a card that did not change was made again";
  EXPECT_EQ(card("b")->findChild<QToolButton*>(QStringLiteral("prayer-star"))->text(), QStringLiteral("★"));

  deletePrayer(*controller, QStringLiteral("a"));
  EXPECT_EQ(announced, (QStringList{"b", "a"}));
  // A deletion changes the set of cards, so the lookup by name is repeated until the card of a is
  // no longer found.
  ASSERT_TRUE(test::waitUntil([&] { return !card("a"); }));
  EXPECT_EQ(find<QLabel>(page, QStringLiteral("prayer-count"))->text(), QStringLiteral("기도문 1개"));
}

TEST_F(PrayerScreensTest, AGroupChipResetsTheCategory) {
  Prayer a = makePrayer(QStringLiteral("a"), QStringLiteral("가정 기도"), dayAt(1, 9));
  a.category = QStringLiteral("가정");
  Prayer b = makePrayer(QStringLiteral("b"), QStringLiteral("가정 기도 2"), dayAt(2, 9));
  b.category = QStringLiteral("가정");
  Prayer c = makePrayer(QStringLiteral("c"), QStringLiteral("성탄"), dayAt(3, 9));
  c.group = QStringLiteral("season");
  c.category = QStringLiteral("성탄절");
  for (const Prayer& p : {a, b, c}) store().savePrayer(p);
  PrayersPage* page = listPage();

  // The name of the box carries the group and the chosen category, here "all" and none, which is
  // why it ends in a dash. A new choice therefore shows up as a box under a new name, and the old
  // pointer is not used again.
  auto* category = find<QComboBox>(page, QStringLiteral("prayer-category-all-"));
  ASSERT_EQ(category->count(), 3);  // 모든 분류, 가정 once, 성탄절
  EXPECT_EQ(category->itemText(1), QStringLiteral("가정"));
  // This sends the signal with index 1 without moving the box itself, so the page has to take the
  // choice from the signal's argument.
  category->activated(1);
  EXPECT_EQ(page->filters().category, QStringLiteral("가정"));
  EXPECT_EQ(find<QLabel>(page, QStringLiteral("prayer-count"))->text(), QStringLiteral("기도문 2개"));
  ASSERT_NE(page->findChild<QComboBox*>(QStringLiteral("prayer-category-all-가정")), nullptr);

  find<Chip>(page, QStringLiteral("prayer-group-situation"))->click();
  EXPECT_FALSE(page->filters().category);
  auto* fresh = find<QComboBox>(page, QStringLiteral("prayer-category-situation-"));
  EXPECT_EQ(fresh->currentText(), QStringLiteral("모든 분류"));
  // The two entries are "all categories" and 가정; 성탄절 belongs to the season group and is no longer
  // offered.
  EXPECT_EQ(fresh->count(), 2);
  // Prayers a and b are both in the situation group. The count stays 2, now because of the group
  // and no longer because of the category.
  EXPECT_EQ(find<QLabel>(page, QStringLiteral("prayer-count"))->text(), QStringLiteral("기도문 2개"));
}

TEST_F(PrayerScreensTest, TheStarMovesACardToTheTop) {
  store().savePrayer(makePrayer(QStringLiteral("old"), QStringLiteral("오래된"), dayAt(1, 9)));
  store().savePrayer(makePrayer(QStringLiteral("new"), QStringLiteral("새"), dayAt(2, 9)));
  PrayersPage* page = listPage();
  // The star has the same name on each card, so it is looked up inside the card of the older
  // prayer.
  find<QToolButton>(find<QWidget>(page, QStringLiteral("prayer-old")), QStringLiteral("prayer-star"))->click();
  EXPECT_TRUE(store().getPrayer(QStringLiteral("old"))->favorite);
  // The store itself lists a favourite before a newer prayer that is not one: day 1 now comes
  // ahead of day 2.
  EXPECT_EQ(store().listPrayers().front().uid, QStringLiteral("old"));
  // The list follows the store's notice on a later turn, with a card made anew.
  EXPECT_TRUE(test::waitUntil([&] {
    // Replaced cards wait for a deferred deletion. Carrying it out here keeps the lookup below
    // from finding the old card, whose star is still empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* card = page->findChild<QWidget*>(QStringLiteral("prayer-old"));
    auto* star = card ? card->findChild<QToolButton*>(QStringLiteral("prayer-star")) : nullptr;
    return star && star->text() == QStringLiteral("★");
  }));
}

TEST_F(PrayerScreensTest, CardsAreBuiltAsTheyScrollIntoView) {
  // The uids run from p00 to p59. Adding i to the time sets the prayers one microsecond apart, so
  // no two share a time.
  for (int i = 0; i < 60; ++i)
    store().savePrayer(makePrayer(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')),
                                  QStringLiteral("기도 %1").arg(i), dayAt(1, 0) + i));
  PrayersPage* page = listPage();
  test::settle();
  // Other widgets on the page also have names that start with "prayer-", such as the count and the
  // search field. The pattern asks for p and digits up to the end, so just the cards are counted.
  auto cards = [&] { return page->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^prayer-p\\d+$"))).size(); };
  const auto first = cards();
  EXPECT_LT(first, 60);
  EXPECT_EQ(find<QLabel>(page, QStringLiteral("prayer-count"))->text(), QStringLiteral("기도문 60개"));
  auto* bar = page->findChild<QScrollArea*>()->verticalScrollBar();
  // Each jump to the bottom makes more cards and lengthens the list, so it takes several. The
  // limit of ten ends the loop when no more cards appear, and the check after it then fails
  // instead of the test hanging.
  for (int i = 0; i < 10 && cards() < 60; ++i) {
    bar->setValue(bar->maximum());
    test::settle();
  }
  EXPECT_EQ(cards(), 60);
}

TEST_F(PrayerScreensTest, TheEditorOpensOnTheFirstLanguageWithText) {
  Prayer english = makePrayer(QStringLiteral("e"), QStringLiteral("t"), dayAt(1, 9));
  // Korean comes first when it has text, so it is emptied to let the choice fall on English.
  english.ko.clear();
  english.en = QStringLiteral("Lord");
  EXPECT_EQ(editor(english)->currentLanguage(), QStringLiteral("en"));
  Prayer malay = makePrayer(QStringLiteral("m"), QStringLiteral("t"), dayAt(1, 9));
  malay.ko.clear();
  malay.ms = QStringLiteral("Tuhan");
  PrayerEditorPage* page = editor(malay);
  EXPECT_EQ(page->currentLanguage(), QStringLiteral("ms"));
  EXPECT_EQ(find<QComboBox>(page, QStringLiteral("prayer-language-dropdown"))->currentText(),
            QStringLiteral("Bahasa Melayu"));
  // Opening on a language other than Korean is not an edit.
  EXPECT_FALSE(page->isDirty());
  // A new prayer has no text in any language, so the page falls back to Korean.
  EXPECT_EQ(editor()->currentLanguage(), QStringLiteral("ko"));
}

TEST_F(PrayerScreensTest, TypingMarksDirtyButALanguageSwitchDoesNot) {
  PrayerEditorPage* page = editor();
  EXPECT_EQ(status(page), QStringLiteral("세 언어의 원고를 한 번에 저장합니다."));
  // There is nothing to delete before the first save, so the button exists but is hidden.
  EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("delete-prayer"))->isVisible());
  find<Chip>(page, QStringLiteral("prayer-lang-en"))->click();
  auto* dropdown = find<QComboBox>(page, QStringLiteral("prayer-language-dropdown"));
  // Sends the user's choice of entry 2, which is Spanish, as the check that follows shows.
  dropdown->activated(2);
  EXPECT_EQ(page->currentLanguage(), QStringLiteral("es"));
  EXPECT_FALSE(page->isDirty());
  // Typed as single key presses, so the page has to notice the edit through the field itself.
  QTest::keyClicks(page->languageField(QStringLiteral("es")), QStringLiteral("Dios"));
  EXPECT_TRUE(page->isDirty());
  EXPECT_EQ(status(page), QStringLiteral("저장하지 않은 변경 사항이 있습니다."));
  find<Chip>(page, QStringLiteral("prayer-lang-ko"))->click();
  dropdown->activated(2);
  // Spanish was left and chosen again; its field still holds the word that was typed.
  EXPECT_EQ(page->languageField(QStringLiteral("es"))->toPlainText(), QStringLiteral("Dios"));
  EXPECT_EQ(dropdown->currentText(), QStringLiteral("Español"));
  find<Chip>(page, QStringLiteral("prayer-lang-zh"))->click();
  // Chinese is reached by its chip, and the dropdown then has no current entry. Leaving Español on
  // display there would name the wrong language.
  EXPECT_EQ(dropdown->currentIndex(), -1);
}

TEST_F(PrayerScreensTest, SavingChecksTrimsAndKeepsOnePrayer) {
  PrayerEditorPage* page = editor();
  // The uid is read before the first save, so the later lookups prove that saving keeps it.
  const QString uid = page->formPrayer().uid;
  find<QLineEdit>(page, QStringLiteral("prayer-title"))->setText(QStringLiteral("   "));
  page->languageField(QStringLiteral("ko"))->setPlainText(QStringLiteral("본문"));
  // The title consists of blanks and is refused although the text is good. The next attempt turns
  // this around: a good title with a text of blanks and a line break.
  EXPECT_FALSE(page->savePrayerForm());
  EXPECT_EQ(status(page), QStringLiteral("제목과 한 언어 이상의 기도문을 입력해 주세요."));
  EXPECT_TRUE(page->isDirty());
  find<QLineEdit>(page, QStringLiteral("prayer-title"))->setText(QStringLiteral("  제목  "));
  page->languageField(QStringLiteral("ko"))->setPlainText(QStringLiteral(" \n "));
  EXPECT_FALSE(page->savePrayerForm());
  // Neither of the two refused attempts has left anything in the store.
  EXPECT_TRUE(store().listPrayers().empty());

  page->languageField(QStringLiteral("ko"))->setPlainText(QStringLiteral("  본문  "));
  find<QLineEdit>(page, QStringLiteral("prayer-category"))->setText(QStringLiteral(" 가정 "));
  ASSERT_TRUE(page->savePrayerForm());
  EXPECT_EQ(status(page), QStringLiteral("저장했습니다."));
  EXPECT_FALSE(page->isDirty());
  EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("delete-prayer"))->isVisible());
  auto stored = store().getPrayer(uid);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->title, QStringLiteral("제목"));
  EXPECT_EQ(stored->category, QStringLiteral("가정"));
  // Title and category lose the blanks around them, but the prayer text is stored as it was typed.
  EXPECT_EQ(stored->ko, QStringLiteral("  본문  "));
  const PrayerTime created = stored->created;

  // The fake clock stands still on its own. Without this step the second save would carry the same
  // time, and the check that it is later would fail.
  clock->advance(std::chrono::minutes(5));
  page->languageField(QStringLiteral("ko"))->setPlainText(QStringLiteral("둘째"));
  ASSERT_TRUE(page->savePrayerForm());
  // The second save overwrites the first under the same uid: there is still one prayer, its
  // created time is kept and only its updated time moves on.
  ASSERT_EQ(store().listPrayers().size(), 1u);
  EXPECT_EQ(store().getPrayer(uid)->created, created);
  EXPECT_GT(store().getPrayer(uid)->updated, stored->updated);
}

TEST_F(PrayerScreensTest, TheLeaveDialogKeepsDiscardsOrSaves) {
  // Untouched: closes without a dialog.
  QPointer<PrayerEditorPage> page = editor();
  backOut(page, nullptr);
  EXPECT_TRUE(test::waitUntil([&] { return !page; }));

  // Keep writing: stays, the edits on screen.
  page = editor();
  find<QLineEdit>(page, QStringLiteral("prayer-title"))->setText(QStringLiteral("기도"));
  // The same page goes through three answers in a row: it has to survive the cancel and the
  // refused save before the discard closes it.
  backOut(page, "prayer-leave-cancel");
  ASSERT_TRUE(page);
  EXPECT_EQ(find<QLineEdit>(page, QStringLiteral("prayer-title"))->text(), QStringLiteral("기도"));
  // Save that fails the checks: stays, with the reason.
  backOut(page, "prayer-leave-save");
  ASSERT_TRUE(page);
  EXPECT_EQ(status(page), QStringLiteral("제목과 한 언어 이상의 기도문을 입력해 주세요."));
  // Leave without saving: gone, nothing stored.
  backOut(page, "prayer-leave-discard");
  EXPECT_TRUE(test::waitUntil([&] { return !page; }));
  EXPECT_TRUE(store().listPrayers().empty());

  // Save: stored, then gone.
  page = editor();
  find<QLineEdit>(page, QStringLiteral("prayer-title"))->setText(QStringLiteral("기도"));
  page->languageField(QStringLiteral("ko"))->setPlainText(QStringLiteral("본문"));
  backOut(page, "prayer-leave-save");
  EXPECT_TRUE(test::waitUntil([&] { return !page; }));
  EXPECT_EQ(store().listPrayers().size(), 1u);
}

TEST_F(PrayerScreensTest, WhatWasTypedIsStoredWhenTheWindowClosesOrThePageIsTakenAway) {
  // Three ways for the page to go that do not pass through the leave dialog. In each of them the
  // unsaved text has to reach the store without a question.
  struct Case {
    const char* name;
    std::function<void(PrayerEditorPage*)> leave;
  } cases[] = {
      {"the window closes", [&](PrayerEditorPage*) { stack->close(); }},
      {"the page is taken off the stack from elsewhere", [&](PrayerEditorPage*) { popToFirstPage(stack.get()); }},
      {"the window goes with the page on it", [&](PrayerEditorPage*) { stack.reset(); }},
  };
  for (const auto& c : cases) {
    // The case that destroys the window leaves no stack, so one is made whenever it is missing.
    if (!stack) {
      stack = std::make_unique<TestStack>();
      stack->show();
    }
    // The store is emptied first, so the single prayer found afterwards must come from this case.
    for (const Prayer& p : store().listPrayers()) store().deletePrayer(p.uid);
    QPointer<PrayerEditorPage> page = editor();
    find<QLineEdit>(page, QStringLiteral("prayer-title"))->setText(QStringLiteral("저녁 기도"));
    page->languageField(QStringLiteral("en"))->setPlainText(QStringLiteral("Keep us this night."));
    ASSERT_TRUE(page->isDirty());
    c.leave(page);
    // Lets closing and deferred deletion finish before the store is read.
    test::settle();
    const auto stored = store().listPrayers();
    ASSERT_EQ(stored.size(), 1u) << c.name;
    EXPECT_EQ(stored[0].title, QStringLiteral("저녁 기도")) << c.name;
    EXPECT_EQ(stored[0].en, QStringLiteral("Keep us this night.")) << c.name;
    // Where the page has outlived the leaving, as it can when a window is closed without being
    // destroyed, it must know that its text was stored. The window is then shown again for the
    // next case.
    if (page) {
      EXPECT_FALSE(page->isDirty()) << c.name;
      stack->show();
    }
  }
  // What the user chose to drop stays dropped; an untouched page stores nothing.
  stack = std::make_unique<TestStack>();
  stack->show();
  for (const Prayer& p : store().listPrayers()) store().deletePrayer(p.uid);
  QPointer<PrayerEditorPage> page = editor();
  find<QLineEdit>(page, QStringLiteral("prayer-title"))->setText(QStringLiteral("버릴 기도"));
  page->languageField(QStringLiteral("ko"))->setPlainText(QStringLiteral("본문"));
  // This page also goes away with text in it, but the user chose to drop that text, so the storing
  // on the way out must not happen.
  backOut(page, "prayer-leave-discard");
  EXPECT_TRUE(test::waitUntil([&] { return !page; }));
  page = editor();
  // The second page was never edited. Closing and then destroying its window must not store an
  // empty prayer.
  stack->close();
  stack.reset();
  test::settle();
  EXPECT_TRUE(store().listPrayers().empty());
}

TEST_F(PrayerScreensTest, DeleteAsksThenRemovesAndLeavesATombstone) {
  Prayer p = makePrayer(QStringLiteral("gone"), QStringLiteral("t"), dayAt(1, 9));
  store().savePrayer(p);
  QPointer<PrayerEditorPage> page = editor(p);
  find<QToolButton>(page, QStringLiteral("delete-prayer"))->click();
  // The click only asks; the prayer is removed once the button in this dialog is pressed.
  ASSERT_TRUE(test::waitUntil([&] { return stack->findChild<QDialog*>(QStringLiteral("prayer-delete-dialog")); }));
  find<QPushButton>(stack->findChild<QDialog*>(QStringLiteral("prayer-delete-dialog")),
                    QStringLiteral("prayer-delete-confirm"))
      ->click();
  EXPECT_TRUE(test::waitUntil([&] { return !page; }));
  EXPECT_FALSE(store().getPrayer(QStringLiteral("gone")));
  // The prayer is gone, but the time of its deletion stays on record under its uid.
  EXPECT_TRUE(store().prayerTombstoneTime(QStringLiteral("gone")));
}

TEST_F(PrayerScreensTest, ImportReplacesTheTextAndRefusesBadFiles) {
  QTemporaryDir dir;
  auto write = [&](const char* name, const QByteArray& bytes) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is closed when the lambda returns, which writes out the buffered bytes before the
    // caller passes the path on.
    f.write(bytes);
    return f.fileName();
  };
  // The fake file dialog takes its answers from a list, so one path is added before each click on
  // the import button.
  auto fakes = test::installFakePlugins();
  PrayerEditorPage* page = editor();
  find<Chip>(page, QStringLiteral("prayer-lang-en"))->click();
  page->languageField(QStringLiteral("en"))->setPlainText(QStringLiteral("old text"));

  // The text starts with a UTF-8 byte order mark, which must not end up in the field. The line
  // break at the end is kept.
  fakes.fileDialogs->openAnswers.push_back(write("good.txt", QByteArray("\xEF\xBB\xBFLord, hear us.\n")));
  find<QPushButton>(page, QStringLiteral("prayer-import-text"))->click();
  QPlainTextEdit* field = page->languageField(QStringLiteral("en"));
  EXPECT_EQ(field->toPlainText(), QStringLiteral("Lord, hear us.\n"));
  // The cursor is left behind the last character, so typing goes on after the imported text.
  EXPECT_EQ(field->textCursor().position(), field->toPlainText().size());
  EXPECT_TRUE(page->isDirty());

  // The byte 0xF1 opens a four-byte sequence in UTF-8 and cannot be followed by the letter o. The
  // whole file is refused, and no half-read text reaches the field.
  fakes.fileDialogs->openAnswers.push_back(write("latin1.txt", QByteArray("Se\xF1or")));
  find<QPushButton>(page, QStringLiteral("prayer-import-text"))->click();
  EXPECT_EQ(status(page), QStringLiteral("파일을 읽지 못했습니다: UTF-8 텍스트 파일이 아닙니다"));
  EXPECT_EQ(field->toPlainText(), QStringLiteral("Lord, hear us.\n"));  // nothing lost

  // One byte over the limit, filled with plain letters, so the size is the only reason to refuse
  // it.
  fakes.fileDialogs->openAnswers.push_back(write("huge.txt", QByteArray(kPrayerTextFileLimit + 1, 'a')));
  find<QPushButton>(page, QStringLiteral("prayer-import-text"))->click();
  EXPECT_EQ(status(page), QStringLiteral("파일을 읽지 못했습니다: 파일이 너무 큽니다 (최대 4MB)"));
  EXPECT_EQ(field->toPlainText(), QStringLiteral("Lord, hear us.\n"));

  // A FIFO would block the window waiting for a writer, and /dev/zero behind a
  // link reports size 0 and never ends: both are refused unread.
  const QString fifo = dir.filePath(QStringLiteral("fifo.txt"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = dir.filePath(QStringLiteral("zero.txt"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  // Both paths get the same message, that this is no regular file. The text imported first has to
  // stay in the field through each refusal.
  for (const QString& path : {fifo, zero}) {
    fakes.fileDialogs->openAnswers.push_back(path);
    find<QPushButton>(page, QStringLiteral("prayer-import-text"))->click();
    EXPECT_EQ(status(page), QStringLiteral("파일을 읽지 못했습니다: 일반 파일이 아닙니다")) << path.toStdString();
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Lord, hear us.\n"));
  }

  // Cancelling the dialog changes nothing.
  find<QPushButton>(page, QStringLiteral("prayer-import-text"))->click();
  // No answer was added before this click, which the fake dialog treats as the user cancelling.
  EXPECT_EQ(field->toPlainText(), QStringLiteral("Lord, hear us.\n"));
}

TEST_F(PrayerScreensTest, TheSeasonChipFillsTheLocalisedCategory) {
  // Set before the page is built, so its suggestions come out in English.
  setUiLang(UiLang::en);
  PrayerEditorPage* page = editor();
  find<Chip>(page, QStringLiteral("prayer-group-season"))->click();
  auto chips = page->findChildren<Chip*>(QStringLiteral("prayer-suggestion"));
  ASSERT_FALSE(chips.isEmpty());
  // The chip puts its own text into the category field. This counts as an edit even though nothing
  // was typed.
  chips.front()->click();
  EXPECT_EQ(find<QLineEdit>(page, QStringLiteral("prayer-category"))->text(), QStringLiteral("Christmas"));
  EXPECT_TRUE(page->isDirty());
}

TEST_F(PrayerScreensTest, Screenshots) {
  Prayer a = makePrayer(QStringLiteral("a"), QStringLiteral("가정을 위한 기도"), dayAt(4, 9));
  a.category = QStringLiteral("가정");
  a.en = QStringLiteral("Lord, bless our home and keep us in your peace.");
  a.favorite = true;
  Prayer b = makePrayer(QStringLiteral("b"), QStringLiteral("성탄절 감사 기도"), dayAt(3, 9));
  b.group = QStringLiteral("season");
  b.category = QStringLiteral("성탄절");
  b.answered = true;
  b.es = QStringLiteral("Señor, gracias por tu Hijo.");
  Prayer c = makePrayer(QStringLiteral("c"), QStringLiteral("Prayer for healing"), dayAt(2, 9));
  // The third prayer has no Korean text, so the list also shows a card with other languages only.
  c.ko.clear();
  c.en = QStringLiteral("Heal us, O Lord.");
  c.zh = QStringLiteral("主啊，求你医治我们。");
  for (const Prayer& p : {a, b, c}) store().savePrayer(p);
  // Two languages and two themes make four rounds, with one picture of the list and one of the
  // editor in each. The suffix keeps their names apart.
  for (auto lang : {UiLang::ko, UiLang::en}) {
    setUiLang(lang);
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      applyTheme(buildAppTheme(brightness));
      const QString suffix =
          QStringLiteral("%1_%2").arg(uiLangCode(lang)).arg(brightness == Brightness::dark ? "dark" : "light");
      PrayersPage* list = listPage();
      EXPECT_FALSE(test::grabScreenshot(*stack, "prayers-list-" + suffix).isEmpty());
      // The editor is opened on the local copy, so each round starts from the same text whatever
      // was stored before.
      PrayerEditorPage* page = editor(a);
      // Adds text without saving, so the picture shows the editor with unsaved changes.
      page->languageField(QStringLiteral("ko"))->insertPlainText(QStringLiteral(" 아멘."));
      EXPECT_FALSE(test::grabScreenshot(*stack, "prayer-editor-" + suffix).isEmpty());
      // Both pages are taken off the stack before they are deleted, so the next round builds new
      // ones in its own language and theme.
      stack->removeWidget(page);
      stack->removeWidget(list);
      delete page;
      delete list;
    }
  }
}

}  // namespace
}  // namespace tarvene
