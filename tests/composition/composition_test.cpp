// The composition root on the real set-ups: every seam the program needs is
// filled, leaving any one set-up out leaves a seam empty, and the composed
// program starts into its home frame with the reader, search and library pages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/composition.h"
#include "core/db/sqlite.h"
#include "core/section.h"
#include "core/settings_store.h"
#include "home/home_frame.h"
#include "home/root_view.h"
#include "home/startup.h"
#include "modules/module_file_import.h"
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

TEST(Composition, LeavingOutASetUpLeavesEmptyWhatItFills) {
  ASSERT_FALSE(appSetUps().empty());
  AppComposition all;
  composeApp(all);
  int filling = 0;
  for (const AppSetUp& step : appSetUps()) {
    SCOPED_TRACE(step.subsystem);
    const QStringList filled = all.filledBy(step.subsystem);
    if (!filled.isEmpty()) ++filling;
    AppComposition app;
    composeApp(app, step.subsystem);
    // Only what this set-up fills goes missing, and all of it unless another fills it too.
    EXPECT_EQ(app.missing().isEmpty(), filled.isEmpty()) << filled.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : app.missing()) EXPECT_TRUE(filled.contains(name)) << name.toStdString();
  }
  EXPECT_GT(filling, 5);
  AppComposition whole;
  composeApp(whole);  // composing again starts from empty seams and fills them all
  EXPECT_EQ(whole.missing(), QStringList());
}

// Every library has one set-up, app/<library>/<library>_setup.h, and the
// composition root runs them in the order of app/CMakeLists.txt.
TEST(Composition, EveryLibraryHasOneSetUpRunInDependencyOrder) {
  const QString app = test::sourceDir() + QStringLiteral("/app");
  QFile list(app + QStringLiteral("/CMakeLists.txt"));
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  static const QRegularExpression subsystems(QStringLiteral(R"(set\(TARVENE_SUBSYSTEMS([^)]*)\))"));
  const QStringList order = subsystems.match(QString::fromUtf8(list.readAll()))
                                .captured(1)
                                .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  QStringList built;
  for (const QString& name : order)
    if (QFile::exists(app + QLatin1Char('/') + name + QStringLiteral("/CMakeLists.txt"))) built << name;
  ASSERT_GT(built.size(), 10);
  QStringList steps;
  for (const AppSetUp& step : appSetUps()) steps << QString::fromLatin1(step.subsystem);
  qsizetype last = -1;
  for (const QString& name : built) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(QFile::exists(QStringLiteral("%1/%2/%2_setup.h").arg(app, name)));
    EXPECT_TRUE(QFile::exists(QStringLiteral("%1/%2/%2_setup.cpp").arg(app, name)));
    const qsizetype at = steps.indexOf(name);
    ASSERT_GE(at, 0) << "no set-up step";
    EXPECT_GT(at, last) << "out of the dependency order";
    last = at;
  }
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
// them may be missing its page.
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
    EXPECT_EQ(frame->findChildren<QWidget*>(QStringLiteral("home-empty-section")).size(), 0);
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

// A font module imported into the running program has its faces loaded at once:
// the import asks the start's font loader, which the program leaves in place.
TEST(Composition, AFontModuleImportedIntoTheComposedProgramIsLoaded) {
  clearSupportFolder();
  WindowHost host;
  AppComposition app;
  composeApp(app);
  test::await(startApp(host));
  auto* root = qobject_cast<RootView*>(host.view());
  ASSERT_NE(root, nullptr);
  AppController& controller = root->controller();

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("font.sqlite"));
  {
    auto db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT)");
    db.exec("CREATE TABLE files (weight INTEGER, data BLOB)");
    auto info = db.prepare("INSERT INTO module_info VALUES (?, ?)");
    for (const auto& [key, value] :
         {std::pair{"id", "font-composed"}, std::pair{"type", "font"}, std::pair{"version", "1"},
          std::pair{"title", R"({"ko":"시험 글꼴"})"}, std::pair{"family", "Tarvene Composed Test"}}) {
      info.bindAll(QString::fromLatin1(key), QString::fromUtf8(value)).run();
      info.reset();
    }
    auto file = db.prepare("INSERT INTO files VALUES (?, ?)");
    file.bind(1, 400);
    file.bind(2, test::readFile(QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansNabataean-Regular.ttf")));
    file.run();
  }
  test::await(importModuleFileJob(controller, path));
  ASSERT_EQ(controller.fontFamilies.count(QStringLiteral("font-composed")), 1u);
  EXPECT_EQ(controller.fontFamilies.at(QStringLiteral("font-composed")), QStringLiteral("Tarvene Composed Test"));
  clearSupportFolder();
}

}  // namespace
}  // namespace tarvene
