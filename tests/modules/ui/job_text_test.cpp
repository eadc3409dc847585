// The words of a module job, as tables of cases.
#include <gtest/gtest.h>

#include <QDateTime>

#include "core/l10n/localize.h"
#include "modules/module_job_text.h"

namespace tarvene {
namespace {

// Checks the wording shown for module jobs: step labels, sizes, version changes, history entries,
// detail lines, titles and status lines. The tests fill plain items, jobs and history records by
// hand, pass them to the text functions and compare whole strings, so no server, manager or window
// takes part. The interface language is shared state behind these functions, so the fixture sets
// Korean around each test. Without that, the exact Korean strings would depend on which test ran
// before.
class JobTextTest : public ::testing::Test {
 protected:
  void SetUp() override { setUiLang(UiLang::ko); }
  // Needed as well as SetUp because StepLabels switches to English halfway; tests outside this
  // fixture would otherwise inherit that language.
  void TearDown() override { setUiLang(UiLang::ko); }
};

TEST_F(JobTextTest, StepLabels) {
  // The labels are UTF-8 literals, so each one goes through QString::fromUtf8 before it is
  // compared.
  const std::pair<UpdateStep, const char*> cases[] = {
      {UpdateStep::waiting, "기다리는 중"}, {UpdateStep::downloading, "받는 중"}, {UpdateStep::reading, "읽는 중"},
      {UpdateStep::verifying, "확인 중"},   {UpdateStep::replacing, "바꾸는 중"}, {UpdateStep::done, "완료"},
      {UpdateStep::failed, "실패"},         {UpdateStep::skipped, "건너뜀"},
  };
  for (const auto& [step, label] : cases) EXPECT_EQ(stepLabel(step), QString::fromUtf8(label)) << label;
  // The same function has to answer in the new language at once, so a label must be looked up per
  // call and not kept from the first use.
  setUiLang(UiLang::en);
  EXPECT_EQ(stepLabel(UpdateStep::downloading), QStringLiteral("Downloading"));
}

TEST_F(JobTextTest, ByteSizes) {
  // Zero and negative sizes give no text. Below 1048576 bytes the size is rounded up to whole KB:
  // 1025 / 1024 is just over 1 and gives 2 KB, and 1048575 still gives 1024 KB. From 1048576 on it
  // is MB with one decimal: 13107200 / 1048576 = 12.5, while 1101004 is just under 1.05 MB and
  // rounds to 1.0.
  const std::pair<qint64, const char*> cases[] = {
      {-5, ""},
      {0, ""},
      {1, "1 KB"},
      {1024, "1 KB"},
      {1025, "2 KB"},
      {870400, "850 KB"},
      {1048575, "1024 KB"},
      {1048576, "1.0 MB"},
      {13107200, "12.5 MB"},
      {1101004, "1.0 MB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(formatByteSize(bytes), QString::fromUtf8(text)) << bytes;
}

TEST_F(JobTextTest, DownloadStepTextAndProgress) {
  struct Case {
    UpdateStep step;
    qint64 received, total;
    const char* text;
    std::optional<double> progress;
  };
  // First row: 3565158 / 1048576 is about 3.4 and 3565158 / 13107200 is about 0.272, hence 27%. A
  // total of 0 leaves only the step label and no progress, since there is nothing to divide by. A
  // step other than downloading ignores the byte counts even when both are set.
  const Case cases[] = {
      {UpdateStep::downloading, 3565158, 13107200, "받는 중 · 3.4 / 12.5 MB · 27%", 3565158.0 / 13107200},
      {UpdateStep::downloading, 314572, 870400, "받는 중 · 0.3 / 850 KB · 36%", 314572.0 / 870400},
      // More than announced: stays at 100 and a full bar.
      {UpdateStep::downloading, 2000, 1000, "받는 중 · 0.0 / 1 KB · 100%", 1.0},
      {UpdateStep::downloading, 500, 0, "받는 중", std::nullopt},
      {UpdateStep::verifying, 500, 1000, "확인 중", std::nullopt},
  };
  for (const auto& c : cases) {
    ModuleJobItem item;
    item.step = c.step;
    item.receivedBytes = c.received;
    item.totalBytes = c.total;
    EXPECT_EQ(itemStepText(item), QString::fromUtf8(c.text));
    const auto progress = itemProgress(item);
    // Has to be an ASSERT: if only one side held a value, the comparison below would read an empty
    // optional.
    ASSERT_EQ(progress.has_value(), c.progress.has_value()) << c.text;
    if (progress) {
      EXPECT_DOUBLE_EQ(*progress, *c.progress);
    }
  }
}

TEST_F(JobTextTest, VersionLabels) {
  // The fourth number is dropped while the shortened versions differ. If they are equal, as for
  // 2024.3.1.1 and 2024.3.1.2, both stay in full, or the two sides would read the same. Versions
  // with fewer parts are left alone. The last row trims spaces but keeps leading zeros, so
  // 2024.03.01 and 2024.3.1 count as different texts.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"2024.3.1.1", "2024.5.2.1", "2024.3.1 → 2024.5.2"},
      {"2024.3.1.1", "2024.3.1.2", "2024.3.1.1 → 2024.3.1.2"},  // one day: in full
      {"1.2", "1.3", "1.2 → 1.3"},
      {" 2024.03.01.7 ", "2024.3.1.7", "2024.03.01 → 2024.3.1"},
  };
  for (const auto& [from, to, text] : cases)
    EXPECT_EQ(versionChangeLabel(QString::fromUtf8(from), QString::fromUtf8(to)), QString::fromUtf8(text));
  // A trailing line break is trimmed before the fourth number is cut off; a version of three parts
  // passes unchanged.
  EXPECT_EQ(versionDateLabel(QStringLiteral("2024.3.1.1\n")), QStringLiteral("2024.3.1"));
  EXPECT_EQ(versionDateLabel(QStringLiteral("2024.3.1")), QStringLiteral("2024.3.1"));
}

TEST_F(JobTextTest, UpdateResultTexts) {
  struct Case {
    const char* result;
    std::optional<QString> from, to, reason;
    const char* text;
  };
  // The result word picks the form. Failed and skipped add the reason after a dash if there is
  // one, and a failed record ignores its target version. Imported without an old version counts as
  // new and adds the date if known. Updated without an old version reads the same as installed:
  // newly received, with no version.
  const Case cases[] = {
      {"failed", std::nullopt, QStringLiteral("2"), QStringLiteral("sha256"), "실패 — sha256"},
      {"failed", std::nullopt, std::nullopt, std::nullopt, "실패"},
      {"skipped", std::nullopt, std::nullopt, QStringLiteral("같은 판"), "건너뜀 — 같은 판"},
      {"skipped", std::nullopt, std::nullopt, std::nullopt, "건너뜀"},
      {"imported", std::nullopt, QStringLiteral("2025.3.7.091502"), std::nullopt, "새로 가져옴 · 2025.3.7"},
      {"imported", std::nullopt, std::nullopt, std::nullopt, "새로 가져옴"},
      {"imported", QStringLiteral("2025.1.1.1"), std::nullopt, std::nullopt, "2025.1.1 → "},
      {"updated", QStringLiteral("2024.3.1.1"), QStringLiteral("2024.5.2.1"), std::nullopt, "2024.3.1 → 2024.5.2"},
      {"updated", std::nullopt, QStringLiteral("2024.5.2.1"), std::nullopt, "새로 받음"},
      {"installed", std::nullopt, QStringLiteral("1"), std::nullopt, "새로 받음"},
  };
  for (const auto& c : cases) {
    UpdateHistoryRecord record;
    record.result = QString::fromUtf8(c.result);
    record.from = c.from;
    record.to = c.to;
    record.reason = c.reason;
    EXPECT_EQ(updateResultText(record), QString::fromUtf8(c.text)) << c.result;
  }
}

TEST_F(JobTextTest, HistoryTimeIsZeroPadded) {
  // Month 3, day 7, hour 9 and minute 5 are all single digits, so each padded field is exercised.
  EXPECT_EQ(historyTimeText(QDateTime(QDate(2025, 3, 7), QTime(9, 5))), QStringLiteral("2025-03-07 09:05"));
}

// Builds an item whose title equals its id. It returns a shared pointer because that is what a
// job's item list holds.
std::shared_ptr<ModuleJobItem> itemAt(UpdateStep step, const QString& id = QStringLiteral("kjv")) {
  auto item = std::make_shared<ModuleJobItem>();
  item->id = id;
  item->title = id;
  item->step = step;
  return item;
}

// One item is changed step by step, so each expected line depends on all the assignments above it;
// moving a check changes its meaning.
TEST_F(JobTextTest, DetailLines) {
  ModuleJob update(UpdateKind::update, QDateTime::currentDateTime());
  ModuleJob import(UpdateKind::import, QDateTime::currentDateTime());
  ModuleJobItem item;
  // A size of 0 adds no piece to the line; the later 1048576 adds "1.0 MB".
  item.downloadSize = 0;
  EXPECT_EQ(itemDetailLine(update, item), QStringLiteral("새로 받음"));
  item.toVersion = QStringLiteral("2025.3.7.091502");
  item.detail = QStringLiteral("66권 31102절 · OSIS");
  item.downloadSize = 1048576;
  EXPECT_EQ(itemDetailLine(import, item), QStringLiteral("2025.3.7 · 새로 가져옴 · 1.0 MB · 66권 31102절 · OSIS"));
  // With both versions known, the change label replaces the separate version and "new" pieces.
  item.fromVersion = QStringLiteral("2024.3.1.1");
  item.detail.reset();
  item.downloadSize = 0;
  EXPECT_EQ(itemDetailLine(update, item), QStringLiteral("2024.3.1 → 2025.3.7"));
  // An old version without a new one gives no label at all, and with no detail or size left the
  // whole line is empty.
  item.toVersion.reset();
  EXPECT_EQ(itemDetailLine(update, item), QString());
}

TEST_F(JobTextTest, TitlesAndStatusLinesByJobState) {
  ModuleJob job(UpdateKind::update, QDateTime::currentDateTime());
  // No items exist yet, so the total comes from the planned count and the line starts at 1 of 4.
  job.plannedCount = 4;
  EXPECT_EQ(jobTitle(job), QStringLiteral("업데이트하는 중"));
  EXPECT_EQ(jobStatusLine(job), QStringLiteral("업데이트 중 1/4"));
  // With neither items nor a planned count there is no total to show, so there is no status line.
  job.plannedCount = 0;
  EXPECT_EQ(jobStatusLine(job), std::nullopt);

  // The planned count is still 0, so the 3 comes from the list. One item is done and the second is
  // active, hence 2/3.
  job.items = {itemAt(UpdateStep::done, QStringLiteral("a")), itemAt(UpdateStep::downloading, QStringLiteral("b")),
               itemAt(UpdateStep::waiting, QStringLiteral("c"))};
  EXPECT_EQ(jobStatusLine(job), QStringLiteral("업데이트 중 2/3"));
  // Two done and one failed: the texts count only the 2 done items, and the one failure is enough
  // for jobSucceeded to be false.
  job.items[1]->step = UpdateStep::failed;
  job.items[2]->step = UpdateStep::done;
  job.finished = true;
  EXPECT_EQ(jobTitle(job), QStringLiteral("업데이트를 마쳤습니다"));
  EXPECT_EQ(jobStatusLine(job), QStringLiteral("자료 2개를 받았습니다"));
  EXPECT_FALSE(jobSucceeded(job));
  EXPECT_EQ(jobCountNotice(job), QStringLiteral("✓ 2개 자료를 업데이트했습니다"));

  // Finished, no items and no error together mean that everything is up to date.
  ModuleJob nothing(UpdateKind::update, QDateTime::currentDateTime());
  nothing.finished = true;
  EXPECT_TRUE(jobFoundNothing(nothing));
  EXPECT_EQ(jobTitle(nothing), QStringLiteral("모두 최신입니다"));
  EXPECT_EQ(jobStatusLine(nothing), QStringLiteral("새로 받을 자료가 없습니다."));
  // An error on the same empty job must withdraw the up-to-date title, because an unanswered check
  // proves nothing.
  nothing.error = QStringLiteral("연결 안 됨");
  EXPECT_FALSE(jobFoundNothing(nothing));
  EXPECT_EQ(jobTitle(nothing), QStringLiteral("업데이트를 마쳤습니다"));

  ModuleJob failed(UpdateKind::update, QDateTime::currentDateTime());
  failed.items = {itemAt(UpdateStep::failed)};
  failed.finished = true;
  EXPECT_EQ(jobStatusLine(failed), QStringLiteral("실패 1개"));

  ModuleJob skipped(UpdateKind::import, QDateTime::currentDateTime());
  // A skipped item is neither received nor failed, so no count is left to report.
  skipped.items = {itemAt(UpdateStep::skipped)};
  skipped.finished = true;
  EXPECT_EQ(jobTitle(skipped), QStringLiteral("가져오기를 마쳤습니다"));
  EXPECT_EQ(jobStatusLine(skipped), std::nullopt);
}

TEST_F(JobTextTest, CurrentItemOnlyWithinTheList) {
  ModuleJob job(UpdateKind::update, QDateTime::currentDateTime());
  job.items = {itemAt(UpdateStep::downloading)};
  // With one item, -1 lies before the list, 1 is the first index past its end and 5 is well beyond
  // it.
  for (const int index : {-1, 1, 5}) {
    job.currentIndex = index;
    EXPECT_EQ(currentJobItem(job), nullptr) << index;
  }
  job.currentIndex = 0;
  // The result is a plain pointer to the job's own item; the job's shared pointer keeps ownership.
  EXPECT_EQ(currentJobItem(job), job.items[0].get());
}

}  // namespace
}  // namespace tarvene
