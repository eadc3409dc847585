// The composition root on the real set-ups: every seam the program needs is
// filled, leaving any one set-up out leaves a seam empty, and the composed
// program starts into its home frame with the reader, search and library pages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QVBoxLayout>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/composition.h"
#include "core/section.h"
#include "core/settings_store.h"
#include "home/home_frame.h"
#include "home/root_view.h"
#include "home/startup.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

class WindowHost : public AppHost {
 public:
  WindowHost() {
    window.resize(1000, 700);
    new QVBoxLayout(&window);
    window.show();
  }
  void setView(QWidget* v) override {
    if (v == current) return;
    if (current) current->deleteLater();
    current = v;
    window.layout()->addWidget(v);
    v->show();
  }
  QWidget* view() const override { return current; }

  QWidget window;
  QPointer<QWidget> current;
};

TEST(Composition, EverySeamTheProgramNeedsIsFilled) {
  AppComposition app;
  composeApp(app);
  EXPECT_EQ(app.missing(), QStringList());
  EXPECT_TRUE(app.report());
}

TEST(Composition, LeavingOutAnySetUpLeavesASeamEmpty) {
  ASSERT_FALSE(appSetUps().empty());
  for (const AppSetUp& step : appSetUps()) {
    SCOPED_TRACE(step.subsystem);
    AppComposition app;
    composeApp(app, step.subsystem);
    EXPECT_FALSE(app.missing().isEmpty());
  }
  AppComposition whole;
  composeApp(whole);  // composing again starts from empty seams and fills them all
  EXPECT_EQ(whole.missing(), QStringList());
}

TEST(Composition, AnEmptyNeedIsNamedInTheReport) {
  std::function<void()> entry;
  AppComposition app;
  app.need("Example.entry", entry);
  EXPECT_EQ(app.missing(), QStringList{QStringLiteral("Example.entry")});
  entry = [] {};
  EXPECT_TRUE(app.missing().isEmpty());
}

void clearSupportFolder() {
  QDir support(applicationSupportFolder());
  for (const QString& f : support.entryList(QDir::Files)) support.remove(f);
  QDir(support.filePath(QStringLiteral("modules"))).removeRecursively();
}

// Starts the composed program on the host and visits the sections; none of
// them may fall back to a placeholder page.
void startAndVisitSections(WindowHost& host, bool withBible) {
  AppComposition app;
  composeApp(app);
  test::await(startApp(host));
  auto* root = qobject_cast<RootView*>(host.view());
  ASSERT_NE(root, nullptr);
  root->rebuildNow();
  ASSERT_NE(root->findChild<HomeFrame*>(), nullptr);
  if (!withBible) return;  // the reader alone stands in for the frame's sections
  AppController& controller = root->controller();
  for (const auto& [section, name] :
       {std::pair{Section::bible, "reader"}, std::pair{Section::search, "search"},
        std::pair{Section::library, "module manager"}, std::pair{Section::home, "home"}}) {
    SCOPED_TRACE(name);
    setSection(controller, section);
    root->rebuildNow();
    HomeFrame* frame = root->findChild<HomeFrame*>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->findChildren<QWidget*>(QStringLiteral("placeholder-page")).size(), 0);
  }
}

TEST(Composition, TheComposedProgramStartsIntoItsHomeFrame) {
  clearSupportFolder();
  WindowHost host;
  startAndVisitSections(host, false);
}

TEST(Composition, TheComposedProgramWithABibleOpensTheReaderSearchAndLibrary) {
  clearSupportFolder();
  {
    QNetworkAccessManager http;
    auto installer = test::bundledController(http, applicationSupportFolder());
    if (!installer) GTEST_SKIP() << "the bundled module library was not built";
    ASSERT_TRUE(test::installBundled(*installer, {"core", "en-kjv"}));
  }
  WindowHost host;
  startAndVisitSections(host, true);
  clearSupportFolder();
}

}  // namespace
}  // namespace tarvene
