/*
 * Exercises the route and action tables, which are reached through global functions and so are
 * shared by all tests in the process. A route joins an id to a widget factory and an optional
 * availability condition; the tests ask for it with has(), build it with make() or push it with
 * open(). Actions follow the same pattern with a trigger in place of the factory. The fixture
 * empties both tables around each test, and RecordingStack takes the pages that open() pushes.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app_actions.h"
#include "core/app_controller.h"
#include "core/composition.h"
#include "core/routes.h"
#include "core/ui/page_stack.h"

namespace tarvene {
namespace {

// A page stack that only keeps what is pushed.
class RecordingStack : public QWidget, public PageStack {
 public:
  RecordingStack() { becomeCurrent(); }
  // Reparenting hands the page to the stack, which deletes it when the stack itself is destroyed.
  QWidget* pushPage(QWidget* page) override {
    page->setParent(this);
    pages.push_back(page);
    return page;
  }
  bool popPage() override { return false; }
  int pageAreaWidth(const QWidget*) const override { return width(); }
  // QPointer turns null when its widget is deleted, so an entry never dangles.
  std::vector<QPointer<QWidget>> pages;
};

class RouteTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    routeTable().clear();
    actionTable().clear();
  }
  // Routes and actions added by a test may hold pointers or references to its local variables,
  // which are gone by now; clearing drops them before another test could call them.
  void TearDown() override {
    routeTable().clear();
    actionTable().clear();
  }
  std::shared_ptr<AppController> controller = std::make_shared<AppController>();
};

// Builds a route whose label shows what arguments reached the factory. `open` is read anew at each
// availability check, so a test can flip it after registering, and the flag must live as long as
// the route is in use. Without it the condition is an empty function, which leaves the route
// available.
Route labelRoute(const QString& id, bool* open = nullptr) {
  return {id,
          [](const std::shared_ptr<AppController>&, const RouteArgs& args) -> QWidget* {
            auto* label = new QLabel(args.text);
            // A missing "verse" gives an invalid QVariant, which leaves the property unset.
            label->setProperty("value", args.values.value(QStringLiteral("verse")));
            return label;
          },
          open ? std::function<bool(const AppController&)>([open](const AppController&) { return *open; })
               : std::function<bool(const AppController&)>{}};
}

TEST_F(RouteTableTest, AnswersOnlyForRegisteredAvailableRoutes) {
  bool open = false;
  routeTable().add(labelRoute(QStringLiteral("study/pane")));
  routeTable().add(labelRoute(QStringLiteral("atlas/hub"), &open));
  routeTable().add({QStringLiteral("notes/editor"), {}, {}});  // no factory: nothing to open

  EXPECT_TRUE(routeTable().has(QStringLiteral("study/pane"), *controller));
  EXPECT_FALSE(routeTable().has(QStringLiteral("atlas/hub"), *controller));
  // registered() ignores the condition, so a closed route is still known although has() denies it
  // and make() returns null.
  EXPECT_TRUE(routeTable().registered(QStringLiteral("atlas/hub")));
  EXPECT_FALSE(routeTable().has(QStringLiteral("notes/editor"), *controller));
  EXPECT_FALSE(routeTable().has(QStringLiteral("dictionary/screen"), *controller));
  EXPECT_EQ(routeTable().make(QStringLiteral("atlas/hub"), controller), nullptr);
  EXPECT_EQ(routeTable().make(QStringLiteral("dictionary/screen"), controller), nullptr);

  // Flipping the flag without registering again shows that the condition is not remembered from
  // the first query.
  open = true;
  EXPECT_TRUE(routeTable().has(QStringLiteral("atlas/hub"), *controller));
  // The factory gives the label no parent, so the caller of make() has to own it.
  std::unique_ptr<QWidget> page(routeTable().make(QStringLiteral("atlas/hub"), controller, {QStringLiteral("x"), {}}));
  ASSERT_NE(page, nullptr);
  // The cast holds because make() returns the factory's own widget, not a page around it.
  EXPECT_EQ(static_cast<QLabel*>(page.get())->text(), QStringLiteral("x"));
}

TEST_F(RouteTableTest, ReRegisteringAnIdReplacesItsRoute) {
  routeTable().add(labelRoute(QStringLiteral("study/pane")));
  routeTable().add({QStringLiteral("study/pane"),
                    [](const std::shared_ptr<AppController>&, const RouteArgs&) -> QWidget* {
                      return new QLabel(QStringLiteral("second"));
                    },
                    {}});
  // A single id shows that the second add() took the first one's place and did not append.
  EXPECT_EQ(routeTable().ids(), QStringList{QStringLiteral("study/pane")});
  std::unique_ptr<QWidget> page(routeTable().make(QStringLiteral("study/pane"), controller));
  EXPECT_EQ(static_cast<QLabel*>(page.get())->text(), QStringLiteral("second"));
  routeTable().remove(QStringLiteral("study/pane"));
  EXPECT_FALSE(routeTable().registered(QStringLiteral("study/pane")));
}

TEST_F(RouteTableTest, OpenPushesThePageWithItsArguments) {
  RecordingStack stack;
  QVariantMap values{{QStringLiteral("verse"), 16}};
  routeTable().add(labelRoute(QStringLiteral("search/page")));
  QWidget* page =
      routeTable().open(&stack, QStringLiteral("search/page"), controller, {QStringLiteral("사랑"), values});
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(stack.pages.size(), 1u);
  EXPECT_EQ(stack.pages.front(), page);
  // The pushed page holds the screen, so that a new UI language makes it again.
  auto* label = page->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("사랑"));
  EXPECT_EQ(label->property("value").toInt(), 16);
  // An unregistered id returns null before anything is pushed, so the stack still holds one page.
  EXPECT_EQ(routeTable().open(&stack, QStringLiteral("atlas/hub"), controller), nullptr);
  EXPECT_EQ(stack.pages.size(), 1u);
}

TEST_F(RouteTableTest, SectionRoutesAreNamedBySection) {
  EXPECT_EQ(sectionRoute(Section::plan), QStringLiteral("section/plan"));
  EXPECT_EQ(sectionRoute(Section::dictionaries), QStringLiteral("section/dictionaries"));
  EXPECT_EQ(sectionRoute(Section::home), QStringLiteral("section/home"));
}

TEST_F(RouteTableTest, ActionsListInOrderAndRunOnlyWhileAvailable) {
  bool available = false;
  int runs = 0;
  // The empty fifth field means no availability condition; the last field is the trigger.
  actionTable().add({QStringLiteral("action-help"),
                     QStringLiteral("도움말"),
                     {},
                     {QKeySequence(Qt::Key_F1)},
                     {},
                     [&runs](QWidget*, const std::shared_ptr<AppController>&) { ++runs; }});
  // This action adds 10 where the other adds 1, so the total tells which ones ran.
  actionTable().add({QStringLiteral("action-atlas"),
                     QStringLiteral("인물·지명·지도"),
                     {},
                     {QKeySequence(Qt::CTRL | Qt::Key_M)},
                     [&available](const AppController&) { return available; },
                     [&runs](QWidget*, const std::shared_ptr<AppController>&) { runs += 10; }});
  actionTable().add({QStringLiteral("action-listen"), QStringLiteral("소리 내어 읽기"), {}, {}, {}, {}});

  // ASSERT, because the next line indexes into the list. It holds unavailable actions too, in the
  // order they were added.
  ASSERT_EQ(actionTable().list().size(), 3u);
  EXPECT_EQ(actionTable().list()[1].id, QStringLiteral("action-atlas"));
  // Asks the table again on each call, so the same lambda serves before and after the flag
  // changes.
  const auto ids = [this] {
    QStringList out;
    for (const AppAction* action : actionTable().available(*controller)) out << action->id;
    return out;
  };
  // The one without a trigger is never available.
  EXPECT_EQ(ids(), QStringList{QStringLiteral("action-help")});
  // The refused trigger must leave `runs` alone: the end value is 1 + 10 = 11, and would be 21 had
  // it run.
  EXPECT_FALSE(actionTable().trigger(QStringLiteral("action-atlas"), nullptr, controller));
  EXPECT_TRUE(actionTable().trigger(QStringLiteral("action-help"), nullptr, controller));
  available = true;
  EXPECT_EQ(ids(), (QStringList{QStringLiteral("action-help"), QStringLiteral("action-atlas")}));
  EXPECT_TRUE(actionTable().trigger(QStringLiteral("action-atlas"), nullptr, controller));
  EXPECT_EQ(runs, 11);
  // find() returns null for an unknown id, so the pointer is checked before its shortcut is read.
  ASSERT_NE(actionTable().find(QStringLiteral("action-atlas")), nullptr);
  EXPECT_EQ(actionTable().find(QStringLiteral("action-atlas"))->shortcuts.first(), QKeySequence(Qt::CTRL | Qt::Key_M));
  EXPECT_EQ(actionTable().find(QStringLiteral("action-gone")), nullptr);
}

TEST_F(RouteTableTest, ComposingStartsFromEmptyTables) {
  // SetUp has already emptied the tables, so both get an entry first; otherwise the checks below
  // would pass without any clearing.
  routeTable().add(labelRoute(QStringLiteral("study/pane")));
  actionTable().add({QStringLiteral("action-help"),
                     QStringLiteral("도움말"),
                     {},
                     {},
                     {},
                     [](QWidget*, const std::shared_ptr<AppController>&) {}});
  AppComposition app;
  app.resetSeams();
  EXPECT_TRUE(routeTable().ids().isEmpty());
  EXPECT_TRUE(actionTable().list().empty());
}

}  // namespace
}  // namespace tarvene
