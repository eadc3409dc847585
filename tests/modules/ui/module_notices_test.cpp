// The finish notices of a job started from the module page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include "core/l10n/localize.h"
#include "core/ui/snackbar.h"
#include "module_fixtures.h"
#include "modules/module_jobs.h"
#include "modules/ui/module_notices.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Checks which notices a finished job brings up on a page, the snack bar, the result dialog or
// both, and that they are not repeated. finishedJob() puts a job into the controller's state; a
// test then calls showJobFinishNotices itself or lets ModuleJobNotices react to notifyListeners(),
// and reads the outcome through snackText() and resultDialog(). The messenger is shared by all
// tests, so SetUp attaches it to a new page and clears it. Notices may appear only once the event
// loop runs, so tests process events or wait before they judge.
class ModuleNoticesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUiLang(UiLang::ko);
    page = std::make_unique<QWidget>();
    page->resize(480, 700);
    page->show();
    appMessenger().attach(page.get());
    appMessenger().hideCurrent();
  }
  void TearDown() override {
    appMessenger().hideCurrent();
    // Open dialogs are closed while the page still exists, and the events that follow are handled
    // before it is destroyed.
    for (auto* dialog : page->findChildren<QDialog*>()) dialog->reject();
    QApplication::processEvents();
  }
  // Builds one item per step, numbered from 0, and replaces whatever job the state held. An empty
  // list of steps gives a finished job that found nothing.
  std::shared_ptr<ModuleJob> finishedJob(UpdateKind kind, std::vector<UpdateStep> steps) {
    auto job = std::make_shared<ModuleJob>(kind, QDateTime::currentDateTime());
    int n = 0;
    for (const auto step : steps) {
      auto item = std::make_shared<ModuleJobItem>();
      item->id = QStringLiteral("m%1").arg(n);
      // The number goes up only here, after the id has used it, so m0 and 자료0 belong to the same
      // item.
      item->title = QStringLiteral("자료%1").arg(n++);
      item->step = step;
      job->items.push_back(item);
    }
    job->finished = true;
    // Marks the job as one the page should announce; the listener test turns this off for a job
    // started elsewhere.
    job->announceOutcome = true;
    fx.controller->state<ModuleJobState>().moduleJob = job;
    return job;
  }
  // Gives an empty text both when there is no snack bar and when the current one has another
  // object name.
  QString snackText() const {
    auto* snack = appMessenger().current();
    return snack && snack->objectName() == QLatin1String("run-snack") ? snack->text() : QString();
  }
  QDialog* resultDialog() const { return page->findChild<QDialog*>(QStringLiteral("module-job-result")); }

  test::ModuleFixture fx;
  // Declared after fx and so destroyed first: the page goes while the controller still exists.
  std::unique_ptr<QWidget> page;
};

TEST_F(ModuleNoticesTest, SingleDownloadGetsOnlyTheSnackBar) {
  auto job = finishedJob(UpdateKind::update, {UpdateStep::done});
  showJobFinishNotices(page.get(), *fx.controller);
  // Lets pending events run first; otherwise a dialog opened a moment later would escape the check
  // for none.
  QApplication::processEvents();
  EXPECT_EQ(snackText(), QStringLiteral("✓ 자료0을 받았습니다"));
  ASSERT_NE(appMessenger().current()->actionButton(), nullptr);
  EXPECT_EQ(resultDialog(), nullptr);
  EXPECT_TRUE(job->outcomeShown);
  // Set although no dialog came up, so the result counts as dealt with and will not open by itself
  // later.
  EXPECT_TRUE(job->dialogShown);
  // "자세히" opens the result at the user's wish.
  appMessenger().current()->actionButton()->click();
  ASSERT_TRUE(test::waitUntil([&] { return resultDialog() != nullptr; }));
}

TEST_F(ModuleNoticesTest, FailedUpdateGetsOnlyTheDialog) {
  // One failure among four items is enough: the dialog takes over and the three successes get no
  // snack bar.
  finishedJob(UpdateKind::update, {UpdateStep::done, UpdateStep::done, UpdateStep::done, UpdateStep::failed});
  showJobFinishNotices(page.get(), *fx.controller);
  ASSERT_TRUE(test::waitUntil([&] { return resultDialog() != nullptr; }));
  EXPECT_EQ(snackText(), QString());
  EXPECT_NE(resultDialog()->findChild<QPushButton*>(QStringLiteral("run-retry")), nullptr);
}

TEST_F(ModuleNoticesTest, SeveralImportsGetTheCountAndTheDialog) {
  finishedJob(UpdateKind::import, {UpdateStep::done, UpdateStep::done});
  showJobFinishNotices(page.get(), *fx.controller);
  // Read before any events are processed, so the snack bar has to be there as soon as the call
  // returns.
  EXPECT_EQ(snackText(), QStringLiteral("✓ 2개 자료를 가져왔습니다"));
  ASSERT_TRUE(test::waitUntil([&] { return resultDialog() != nullptr; }));
}

TEST_F(ModuleNoticesTest, NothingFoundIsOneSnackWithoutAction) {
  finishedJob(UpdateKind::update, {});
  showJobFinishNotices(page.get(), *fx.controller);
  QApplication::processEvents();
  EXPECT_EQ(snackText(), QStringLiteral("모두 최신입니다"));
  // Accepts either no button at all or one that exists but is hidden.
  EXPECT_FALSE(appMessenger().current()->actionButton() && appMessenger().current()->actionButton()->isVisible());
  EXPECT_EQ(resultDialog(), nullptr);
}

TEST_F(ModuleNoticesTest, ListenerAnnouncesOnceAndOnlyJobsOfThePage) {
  ModuleJobNotices notices(*fx.controller, page.get());
  auto other = finishedJob(UpdateKind::update, {UpdateStep::done});
  // Turned off before the listeners are told, so the listener never sees this job as one to
  // announce.
  other->announceOutcome = false;
  fx.controller->notifyListeners();
  // Two rounds, because work queued during the first may need a second before it shows.
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_FALSE(other->outcomeShown) << "a job started elsewhere";

  auto job = finishedJob(UpdateKind::import, {UpdateStep::done});
  fx.controller->notifyListeners();
  // A second notification before any events run must not lead to a second announcement.
  fx.controller->notifyListeners();
  ASSERT_TRUE(test::waitUntil([&] { return job->outcomeShown; }));
  EXPECT_EQ(snackText(), QStringLiteral("✓ 자료0을 가져왔습니다"));
  // Hides the first snack bar, so that any text found afterwards could only come from a repeat.
  appMessenger().hideCurrent();
  fx.controller->notifyListeners();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(snackText(), QString()) << "announced at most once";
}

TEST_F(ModuleNoticesTest, SeenResultIsNotShownAgain) {
  auto job = finishedJob(UpdateKind::update, {UpdateStep::failed});
  job->dialogShown = true;  // the sheet was open when the job ended
  showJobFinishNotices(page.get(), *fx.controller);
  QApplication::processEvents();
  EXPECT_EQ(resultDialog(), nullptr);
}

}  // namespace
}  // namespace tarvene
