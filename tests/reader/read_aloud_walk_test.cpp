// Continuous reading aloud over the reader's own links: it walks only the
// chapters the open version holds verses of, marks each of them as heard and
// ends after the version's last one, leaving the reader there.
#include <gtest/gtest.h>

#include <QDateTime>
#include <set>
#include <utility>
#include <vector>

#include "core/composition.h"
#include "reader/data/book_list.h"
#include "reader/data/core_module.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_setup.h"
#include "reader_fixture.h"
#include "speech/speak_text.h"
#include "speech/speech_controller.h"
#include "speech/speech_links.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "userdb/plan_progress.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

// Wires the real reader links to a fake speech engine, so a test can listen to whole chapters
// without sound.
class ReadAloudWalk : public test::ReaderTest {
 protected:
  ReadAloudWalk() {
    // The core module has to be in the registry before it can be opened.
    registry->addCore(test::standardCore());
    openCoreModule(controller);
    controller.userDatabase =
        UserDatabase::init(db::Database::openMemory(), [] { return QDateTime::currentDateTime(); });
    AppComposition app;
    linkReader(app);
    tts->deviceLanguages = {QStringLiteral("en-US")};
    tts->autoFinishMs = 0;
    // The link captures this fixture, which is why the destructor must clear it.
    speechLinks().deviceSpeech = [this] { return tts.get(); };
  }
  // The speech controller goes first, while the links and the fake engine still exist, and then
  // the global links return to their defaults.
  ~ReadAloudWalk() override {
    controller.state<SpeechState>().controller.reset();
    speechLinks() = SpeechLinks{};
  }
  // Wraps the listening in a task with a result, so the test can start it and poll for its end.
  QCoro::Task<bool> listen() {
    co_await startListening(controller, ListenOptions{});
    co_return true;
  }

  std::shared_ptr<test::FakeTextToSpeech> tts = std::make_shared<test::FakeTextToSpeech>();
};

TEST_F(ReadAloudWalk, ReadsTheChaptersTheVersionHasAndStopsAfterItsLast) {
  using Place = std::pair<int, int>;
  struct Case {
    const char* name;
    std::vector<Place> chapters;  // what the version holds, three verses each
    Place start;
    std::set<int> heard;  // chart days marked "listen"
    Place end;
  };
  // A chart day is the book times 1000 plus the chapter: Malachi 4 is 39 * 1000 + 4 = 39004. In
  // the last case nothing can be read, so no day is marked and the place stays.
  const Case cases[] = {
      {"a Bible of two chapters", {{1, 1}, {1, 2}}, {1, 1}, {1001, 1002}, {1, 2}},
      {"gaps in a book and between books", {{1, 1}, {1, 3}, {2, 1}}, {1, 1}, {1001, 1003, 2001}, {2, 1}},
      {"the last book of an Old Testament", {{38, 14}, {39, 4}}, {39, 4}, {39004}, {39, 4}},
      {"a chapter the version lacks", {{1, 1}}, {40, 1}, {}, {40, 1}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::BibleFixture fixture;
    // A fresh id for each case, walk1 to walk4, keeps the versions apart in the shared registry.
    fixture.id = QStringLiteral("walk%1").arg(++n);
    fixture.info["language"] = QStringLiteral("en");
    for (const auto& [book, chapter] : c.chapters) fixture.chapter(book, chapter, 3, fixture.id);
    registry->addBible(fixture, QStringLiteral("en"));
    openBibleVersion(controller, fixture.id);
    goToChapter(controller, c.start.first, c.start.second);
    // The cases share one database, so days heard in the case before are undone before the
    // comparison.
    for (int day : planDoneDays(*controller.userDatabase, kChartPlanId))
      planProgress(controller).setDayDone(kChartPlanId, day, false, fixture.id, QStringLiteral("listen"));
    tts->spoken.clear();

    test::Started<bool> reading(listen());
    ASSERT_TRUE(test::waitUntil([&] { return reading.done(); }, 10000));
    EXPECT_EQ(planDoneDays(*controller.userDatabase, kChartPlanId), c.heard);
    // One utterance per verse, three to a chapter: two chapters heard make 6, and a missing
    // chapter makes 0.
    EXPECT_EQ(tts->spoken.size(), c.heard.size() * 3);
    EXPECT_EQ((Place{state().book, state().chapter}), c.end);
    EXPECT_FALSE(speechController(controller).current.has_value());
  }
}

}  // namespace
}  // namespace tarvene
