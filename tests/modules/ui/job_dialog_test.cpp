// The job view in each state of a job, found by its element keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <array>
#include <tuple>

#include "core/background_work.h"
#include "core/l10n/localize.h"
#include "core/ui/grouped_section.h"
#include "core/ui/theme.h"
#include "module_fixtures.h"
#include "modules/module_jobs.h"
#include "modules/ui/module_job_dialog.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

using test::ModuleFixture;

class JobDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUiLang(UiLang::ko);
    applyTheme(buildAppTheme(Brightness::light));
  }
  void TearDown() override {
    // The jobs a test made itself have no worker: they end here. A job the view
    // started (a retry) runs on; it is awaited so that it never outlives the fixture.
    for (const auto& job : made) job->finished = true;
    // Waits up to 10 seconds for a retry's worker. The jobs in made were marked finished just
    // above; without that an unfinished one would hold this wait until it fails.
    EXPECT_TRUE(test::waitUntil([&] { return !isModuleJobRunning(*fx.controller); }, 10000));
    setUiLang(UiLang::ko);
    applyTheme(buildAppTheme(Brightness::light));
  }

  // Makes a job without a worker and puts it in the place of the controller's current job. The
  // test then sets steps, bytes and finished by hand, and made keeps the job reachable for
  // TearDown.
  std::shared_ptr<ModuleJob> newJob(UpdateKind kind) {
    auto job = std::make_shared<ModuleJob>(kind, QDateTime::currentDateTime());
    fx.controller->state<ModuleJobState>().moduleJob = job;
    made.push_back(job);
    return job;
  }
  // Without a title the id serves as one. The id also ends the row's key, as in "update-ok-kjv",
  // which is how tests find a row.
  static std::shared_ptr<ModuleJobItem> item(const QString& id, UpdateStep step, const QString& title = {}) {
    auto i = std::make_shared<ModuleJobItem>();
    i->id = id;
    i->title = title.isEmpty() ? id : title;
    i->step = step;
    return i;
  }
  // The view inside a window of a phone-like width, shown and laid out.
  ModuleJobDialog* open(const std::shared_ptr<ModuleJob>& job) {
    // Assigning a new host destroys the previous window together with its view, so find only sees
    // the view opened last. Pointers taken from an earlier open are dead after this.
    host = std::make_unique<QWidget>();
    host->setObjectName(QStringLiteral("host"));
    host->resize(440, 640);
    auto* column = new QVBoxLayout(host.get());
    column->setContentsMargins(0, 12, 0, 0);
    // The host owns the view as its Qt parent, so the returned raw pointer must not be deleted.
    // The callback records that the view asked to be closed.
    auto* view = new ModuleJobDialog(
        *fx.controller, job, [this] { closed = true; }, host.get());
    column->addWidget(view);
    // The stretch takes the spare height, so the view stays at the top at its own size.
    column->addStretch(1);
    host->setAutoFillBackground(true);
    host->show();
    // Lets the show and layout events run before a test reads or grabs the view.
    QApplication::processEvents();
    return view;
  }
  // Looks up by object name and type, and gives null when either does not match. Many checks rely
  // on that null to say that a part is not there.
  template <typename T = QWidget>
  T* find(const QString& key) const {
    return host->findChild<T*>(key);
  }
  QString text(const QString& key) const {
    auto* label = find<QLabel>(key);
    return label ? label->text() : QStringLiteral("<none>");
  }

  // Declared first and so destroyed last: the host and its view refer to the controller in here
  // and must go before it.
  ModuleFixture fx;
  std::vector<std::shared_ptr<ModuleJob>> made;
  std::unique_ptr<QWidget> host;
  bool closed = false;
};

TEST_F(JobDialogTest, UpdateStillFetchingTheCatalogue) {
  auto job = newJob(UpdateKind::update);
  // There are no items yet, so the total of the status comes from this planned count: "1/3" before
  // the catalogue has been read.
  job->plannedCount = 3;
  open(job);
  EXPECT_EQ(text(QStringLiteral("run-title")), QStringLiteral("업데이트하는 중"));
  EXPECT_EQ(text(QStringLiteral("run-status")), QStringLiteral("업데이트 중 1/3"));
  EXPECT_EQ(text(QStringLiteral("run-step")), QString());
  auto* bar = find<QProgressBar>(QStringLiteral("run-bar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->maximum(), 0) << "indeterminate without a current item";
  EXPECT_EQ(find(QStringLiteral("run-list")), nullptr);
  EXPECT_NE(find(QStringLiteral("run-background-note")), nullptr);
  EXPECT_EQ(find(QStringLiteral("run-success")), nullptr);
  EXPECT_EQ(find(QStringLiteral("run-retry")), nullptr);
  EXPECT_EQ(find<QPushButton>(QStringLiteral("run-close"))->text(), QStringLiteral("닫기"));
  // Opening the view on a running job does not count as having shown its result;
  // FinishedUpdateThatWorkedShowsTheCheck has the opposite case.
  EXPECT_FALSE(job->dialogShown);
}

TEST_F(JobDialogTest, RunningDownloadShowsItsBytesAndFollowsTheJob) {
  auto job = newJob(UpdateKind::update);
  job->items = {item(QStringLiteral("kjv"), UpdateStep::done), item(QStringLiteral("web"), UpdateStep::downloading),
                item(QStringLiteral("rv"), UpdateStep::waiting)};
  // 3565158 of 13107200 bytes is 3.4 of 12.5 MB, at 1048576 bytes each. The share is just under
  // 0.272, so the text says 27% and the bar, which counts in thousandths, must round to reach 272;
  // cutting off would give 271.
  job->items[1]->receivedBytes = 3565158;
  job->items[1]->totalBytes = 13107200;
  // Counts from zero, while the status counts from one: index 1 of three items reads "2/3".
  job->currentIndex = 1;
  open(job);
  EXPECT_EQ(text(QStringLiteral("run-status")), QStringLiteral("업데이트 중 2/3"));
  EXPECT_EQ(text(QStringLiteral("run-step")), QStringLiteral("받는 중 · 3.4 / 12.5 MB · 27%"));
  auto* bar = find<QProgressBar>(QStringLiteral("run-bar"));
  EXPECT_EQ(bar->maximum(), 1000);
  EXPECT_EQ(bar->value(), 272);
  EXPECT_NE(find(QStringLiteral("update-ok-kjv")), nullptr);
  EXPECT_NE(find(QStringLiteral("update-downloading-web")), nullptr);
  EXPECT_NE(find(QStringLiteral("update-waiting-rv")), nullptr);

  // A change of the job reaches the open view without anyone rebuilding it.
  job->reportItemProgress(*job->items[1], 13107200, 13107200);
  // Listeners are told here, after the bytes have changed. The text is then polled, as the view
  // may follow only once events have run.
  job->notify();
  ASSERT_TRUE(test::waitUntil([&] { return text(QStringLiteral("run-step")).endsWith(QLatin1String("100%")); }));
}

// The check needs a finished job with no failure. The bar goes, and the close button changes its
// text from "닫기" to "확인".
TEST_F(JobDialogTest, FinishedUpdateThatWorkedShowsTheCheck) {
  auto job = newJob(UpdateKind::update);
  job->items = {item(QStringLiteral("kjv"), UpdateStep::done)};
  job->finished = true;
  open(job);
  EXPECT_NE(find(QStringLiteral("run-success")), nullptr);
  EXPECT_EQ(text(QStringLiteral("run-title")), QStringLiteral("업데이트를 마쳤습니다"));
  EXPECT_EQ(text(QStringLiteral("run-status")), QStringLiteral("자료 1개를 받았습니다"));
  EXPECT_EQ(find(QStringLiteral("run-bar")), nullptr);
  EXPECT_EQ(find(QStringLiteral("run-retry")), nullptr);
  auto* close = find<QPushButton>(QStringLiteral("run-close"));
  EXPECT_EQ(close->text(), QStringLiteral("확인"));
  EXPECT_TRUE(job->dialogShown) << "a result that was on screen is not shown again";
  // The click reaches the owner through the callback given in open; the job itself stays as it
  // was.
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(job->finished);
}

// Finished with neither items nor an error means there was nothing to fetch. That counts as a
// success, with a title of its own and no list.
TEST_F(JobDialogTest, UpdateThatFoundNothing) {
  auto job = newJob(UpdateKind::update);
  job->finished = true;
  open(job);
  EXPECT_NE(find(QStringLiteral("run-success")), nullptr);
  EXPECT_EQ(text(QStringLiteral("run-title")), QStringLiteral("모두 최신입니다"));
  EXPECT_EQ(text(QStringLiteral("run-status")), QStringLiteral("새로 받을 자료가 없습니다."));
  EXPECT_EQ(find(QStringLiteral("run-list")), nullptr);
}

TEST_F(JobDialogTest, FailedItemOffersRetryThatReplacesTheJobInTheSameView) {
  const auto offered = test::offeredModule(QStringLiteral("web"), QStringLiteral("bible"), QStringLiteral("2"));
  // The fixture now has a module with the same id as the failed item, which lets the retry below
  // really finish with success.
  fx.offer(offered);
  auto job = newJob(UpdateKind::update);
  job->items = {item(QStringLiteral("kjv"), UpdateStep::done), item(QStringLiteral("web"), UpdateStep::failed)};
  job->items[1]->error = QStringLiteral("sha256이 맞지 않습니다");
  job->finished = true;
  auto* view = open(job);
  EXPECT_EQ(find(QStringLiteral("run-success")), nullptr);
  // Found as a plain QWidget by its key and cast below without a check. The cast holds only as
  // long as the widget with this key is a GroupedSection.
  auto* failedSection = find(QStringLiteral("run-failed"));
  ASSERT_NE(failedSection, nullptr);
  EXPECT_EQ(static_cast<GroupedSection*>(failedSection)->headerLabel()->text(), QStringLiteral("실패한 자료 1개"));
  EXPECT_NE(find(QStringLiteral("update-failed-web")), nullptr);
  auto* retry = find<QPushButton>(QStringLiteral("run-retry"));
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->text(), QStringLiteral("다시 받기"));

  QTest::mouseClick(retry, Qt::LeftButton);
  // The click is handled before mouseClick returns, so the new job is already the current one. The
  // copied pointer keeps it alive while the test waits.
  const auto next = fx.controller->state<ModuleJobState>().moduleJob;
  ASSERT_NE(next, job);
  EXPECT_TRUE(next->announceOutcome);
  // The view opened on the old job has moved to the new one by itself; no second window is opened.
  EXPECT_EQ(view->shownJob(), next);
  // Unlike the jobs made by newJob, this one has a real worker. It is not in made either, so
  // nothing but its own end finishes it.
  ASSERT_TRUE(test::waitUntil([&] { return next->finished; }, 10000));
  QApplication::processEvents();
  // Only the failed item is fetched again. "kjv" was done and is not part of the new job.
  ASSERT_EQ(next->items.size(), 1u);
  EXPECT_EQ(next->items[0]->id, QStringLiteral("web"));
  EXPECT_EQ(next->items[0]->step, UpdateStep::done);
  EXPECT_NE(find(QStringLiteral("run-success")), nullptr);
}

TEST_F(JobDialogTest, NoRetryWhileAnotherJobRunsOrForImports) {
  // Same failed state as the update below, but of the import kind: the kind alone decides that no
  // retry is offered.
  auto failed = newJob(UpdateKind::import);
  failed->items = {item(QStringLiteral("a.usfm"), UpdateStep::failed)};
  failed->finished = true;
  open(failed);
  EXPECT_EQ(find(QStringLiteral("run-retry")), nullptr) << "imports are repeated by importing again";

  auto update = newJob(UpdateKind::update);
  update->items = {item(QStringLiteral("web"), UpdateStep::failed)};
  update->finished = true;
  open(update);
  ASSERT_NE(find(QStringLiteral("run-retry")), nullptr);
  // An unfinished import takes the place of the finished update as the current job while the
  // update's view is still open.
  auto running = newJob(UpdateKind::import);
  fx.controller->notifyListeners();
  // The bar belongs to a running job, so its arrival proves that the view has taken in the change.
  // Checking the retry button sooner could still meet the old state.
  ASSERT_TRUE(test::waitUntil([&] { return find(QStringLiteral("run-bar")) != nullptr; }));
  EXPECT_EQ(find(QStringLiteral("run-retry")), nullptr);
  running->finished = true;
}

TEST_F(JobDialogTest, ImportResultsBySection) {
  auto job = newJob(UpdateKind::import);
  job->items = {item(QStringLiteral("my-web"), UpdateStep::done, QStringLiteral("내 성경")),
                item(QStringLiteral("notes.txt"), UpdateStep::skipped)};
  // The row shows only the first three parts of the version, "2025.3.7". With no fromVersion set
  // it reads "새로 가져옴", and the detail text follows at the end.
  job->items[0]->toVersion = QStringLiteral("2025.3.7.091502");
  job->items[0]->detail = QStringLiteral("66권 31102절 · OSIS");
  job->finished = true;
  open(job);
  EXPECT_NE(find(QStringLiteral("run-import-note")), nullptr);
  // Rows of an import carry the prefix "zip-", those of an update "update-", so the same id gives
  // different keys by the kind of job.
  auto* row = find(QStringLiteral("zip-ok-my-web"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("list-row-subtitle"))->text(),
            QStringLiteral("2025.3.7 · 새로 가져옴 · 66권 31102절 · OSIS"));
  EXPECT_NE(find(QStringLiteral("zip-skipped-notes.txt")), nullptr);
  auto* skipped = find(QStringLiteral("run-skipped"));
  ASSERT_NE(skipped, nullptr);
  EXPECT_EQ(static_cast<GroupedSection*>(skipped)->headerLabel()->text(), QStringLiteral("건너뛴 파일 1개"));

  // With nothing but skipped files there is neither a success nor a failure to report: the check
  // and the note are left out, and the status label is not even created.
  auto allSkipped = newJob(UpdateKind::import);
  allSkipped->items = {item(QStringLiteral("x.txt"), UpdateStep::skipped)};
  allSkipped->finished = true;
  open(allSkipped);
  EXPECT_EQ(find(QStringLiteral("run-import-note")), nullptr);
  EXPECT_EQ(find(QStringLiteral("run-success")), nullptr);
  EXPECT_EQ(text(QStringLiteral("run-status")), QStringLiteral("<none>"));
}

TEST_F(JobDialogTest, JobLevelErrorUnderTheHeader) {
  auto job = newJob(UpdateKind::update);
  job->finished = true;
  // Like UpdateThatFoundNothing this job is finished without items, but the error turns the
  // outcome: no check, and the title says finished instead of up to date.
  job->error = QStringLiteral("자료 서버에 연결할 수 없습니다.");
  open(job);
  EXPECT_EQ(text(QStringLiteral("run-error")), *job->error);
  EXPECT_EQ(text(QStringLiteral("run-title")), QStringLiteral("업데이트를 마쳤습니다"));
  EXPECT_EQ(find(QStringLiteral("run-success")), nullptr);
}

TEST_F(JobDialogTest, ProgressTileFollowsTheJob) {
  auto job = newJob(UpdateKind::update);
  ModuleJobProgressTile tile(*fx.controller, job);
  EXPECT_EQ(tile.objectName(), QStringLiteral("update-progress"));
  auto* title = tile.findChild<QLabel*>(QStringLiteral("update-progress-title"));
  auto* line = tile.findChild<QLabel*>(QStringLiteral("update-progress-item"));
  auto* bar = tile.findChild<QProgressBar*>(QStringLiteral("update-progress-bar"));
  EXPECT_EQ(title->text(), QStringLiteral("업데이트하는 중"));
  // The tile is never shown, so isVisible would be false in any case. isVisibleTo asks whether the
  // line would appear if the tile did.
  EXPECT_FALSE(line->isVisibleTo(&tile));
  EXPECT_EQ(bar->maximum(), 0);

  job->items = {item(QStringLiteral("web"), UpdateStep::downloading, QStringLiteral("WEB"))};
  job->items[0]->receivedBytes = 512;
  job->items[0]->totalBytes = 1024;
  job->currentIndex = 0;
  // The checks follow without waiting for events, so the tile has to take over the change within
  // this call.
  job->notify();
  EXPECT_EQ(title->text(), QStringLiteral("업데이트 중 1/1"));
  EXPECT_TRUE(line->isVisibleTo(&tile));
  EXPECT_EQ(line->toolTip(), QStringLiteral("WEB · 받는 중 · 0.0 / 1 KB · 50%"));
  // 512 of 1024 bytes is one half, and the bar counts in thousandths.
  EXPECT_EQ(bar->value(), 500);
}

// One record gives one row, whose subtitle joins the minute, the outcome and the error. A history
// without records still gets a single row that says so.
TEST_F(JobDialogTest, HistorySheetRows) {
  UpdateHistoryRecord failed{QDateTime(QDate(2025, 3, 7), QTime(9, 5)),
                             QStringLiteral("web"),
                             QStringLiteral("World English Bible"),
                             std::nullopt,
                             QStringLiteral("2"),
                             QStringLiteral("failed"),
                             QStringLiteral("연결 끊김")};
  RecentUpdatesSheet sheet({failed});
  QStringList subtitles;
  for (auto* label : sheet.findChildren<QLabel*>(QStringLiteral("list-row-subtitle"))) subtitles << label->text();
  EXPECT_EQ(subtitles, QStringList{QStringLiteral("2025-03-07 09:05 · 실패 — 연결 끊김")});
  RecentUpdatesSheet empty({});
  QStringList titles;
  for (auto* label : empty.findChildren<QLabel*>(QStringLiteral("list-row-title"))) titles << label->text();
  EXPECT_EQ(titles, QStringList{QStringLiteral("아직 기록이 없습니다.")});
}

// Three Bibles of an update, the first one an update of an installed version.
std::vector<std::shared_ptr<ModuleJobItem>> threeBibles(const std::array<UpdateStep, 3>& steps) {
  // The sizes come out as round figures in MB of 1048576 bytes: about 4.2, 12.5 and 3.8.
  const std::tuple<const char*, const char*, qint64> bibles[] = {{"kjv", "King James Version", 4404019},
                                                                 {"web", "World English Bible", 13107200},
                                                                 {"rv1909", "Reina-Valera 1909", 3984588}};
  std::vector<std::shared_ptr<ModuleJobItem>> items;
  for (size_t i = 0; i < 3; ++i) {
    auto item = std::make_shared<ModuleJobItem>();
    item->id = QString::fromLatin1(std::get<0>(bibles[i]));
    item->title = QString::fromLatin1(std::get<1>(bibles[i]));
    item->downloadSize = std::get<2>(bibles[i]);
    item->toVersion = QStringLiteral("2024.5.2.1");
    // Steps go by position: the first belongs to kjv, the second to web, the third to rv1909.
    item->step = steps[i];
    items.push_back(item);
  }
  // Only kjv has a version to come from; the other two stand for modules that were not installed
  // before.
  items[0]->fromVersion = QStringLiteral("2024.3.1.1");
  return items;
}

// Screens to look at: a running job and a finished one with one failed item,
// in both languages and both brightnesses.
TEST_F(JobDialogTest, Screenshots) {
  for (const auto lang : {UiLang::ko, UiLang::en}) {
    for (const auto brightness : {Brightness::light, Brightness::dark}) {
      // Set before the jobs and views of the round are made, so each view is built with this
      // language and theme.
      setUiLang(lang);
      applyTheme(buildAppTheme(brightness));
      const QString suffix =
          uiLangCode(lang) + (brightness == Brightness::dark ? QStringLiteral("-dark") : QStringLiteral("-light"));

      auto running = newJob(UpdateKind::update);
      running->items = threeBibles({UpdateStep::done, UpdateStep::downloading, UpdateStep::waiting});
      running->items[1]->receivedBytes = 3565158;
      running->items[1]->totalBytes = 13107200;
      running->currentIndex = 1;
      open(running);
      EXPECT_FALSE(test::grabScreenshot(*host, QStringLiteral("module-job-running-") + suffix).isEmpty());

      // Takes the place of the running job, which is never finished in this test before TearDown.
      // If that one were still current, the finished view would offer no retry, as
      // NoRetryWhileAnotherJobRunsOrForImports shows.
      auto finished = newJob(UpdateKind::update);
      finished->items = threeBibles({UpdateStep::done, UpdateStep::done, UpdateStep::failed});
      // The error is plain text carried by the item, so the test itself has to pick it in the
      // language of the round.
      finished->items[2]->error = lang == UiLang::ko ? QStringLiteral("rv1909: sha256이 맞지 않습니다")
                                                     : QStringLiteral("rv1909: the SHA-256 does not match");
      finished->finished = true;
      open(finished);
      ASSERT_NE(find(QStringLiteral("run-retry")), nullptr);
      EXPECT_FALSE(test::grabScreenshot(*host, QStringLiteral("module-job-failed-") + suffix).isEmpty());
    }
  }
}

// A running import that can stop offers its cancel; once asked, it says so
// and the worker's flag is set. Finished jobs and downloads show none.
TEST_F(JobDialogTest, ARunningImportOffersItsCancel) {
  auto job = newJob(UpdateKind::import);
  auto running = item(QStringLiteral("my-bible"), UpdateStep::reading);
  job->addJobItem(running);
  job->currentIndex = 0;
  open(job);
  EXPECT_EQ(find<QPushButton>(QStringLiteral("run-cancel")), nullptr);  // this job cannot stop early

  auto flag = makeCancelFlag();
  // The job's cancel function decides whether the button exists: none while it is empty, one after
  // the next notify. The lambda holds its own copy of the flag pointer, so the test and the job
  // look at the same flag.
  job->cancel = [flag] { flag->store(true); };
  job->notify();
  ASSERT_TRUE(test::waitUntil([&] { return find<QPushButton>(QStringLiteral("run-cancel")) != nullptr; }));
  auto* cancel = find<QPushButton>(QStringLiteral("run-cancel"));
  EXPECT_EQ(cancel->text(), localize("가져오기 취소"));
  QTest::mouseClick(cancel, Qt::LeftButton);
  // Set by the time the click returns. Cancelling only raises the flag; the job goes on until it
  // is marked finished below.
  EXPECT_TRUE(flag->load());
  ASSERT_TRUE(test::waitUntil([&] {
    // Looked up anew on every try, since the view may have replaced its widgets after the click
    // and the earlier pointer could be dead.
    auto* b = find<QPushButton>(QStringLiteral("run-cancel"));
    return b && !b->isEnabled();
  }));
  EXPECT_EQ(find<QPushButton>(QStringLiteral("run-cancel"))->text(), localize("취소하는 중…"));
  EXPECT_FALSE(test::grabScreenshot(*host, QStringLiteral("module-job-cancelling")).isEmpty());

  // No worker watches the flag in this test, so the end of the import is played by hand. Once it
  // is finished there is nothing left to cancel and the button has to go.
  job->finished = true;
  job->notify();
  ASSERT_TRUE(test::waitUntil([&] { return find<QPushButton>(QStringLiteral("run-cancel")) == nullptr; }));
  fx.controller->state<ModuleJobState>().moduleJob.reset();
}

}  // namespace
}  // namespace tarvene
