// The vocabulary book's spaced review: the box and due time an answer gives,
// the order the due cards come in, and taking a word out of the book.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "learning/vocab_review.h"
#include "support/test_support.h"
#include "userdb/user_database.h"
#include "userdb/vocab_store.h"

namespace tarvene {
namespace {

// A local time on the evening before the European clock change, so that an interval counted in
// calendar days would come out an hour short there.
const QDateTime kReviewNow(QDate(2026, 3, 28), QTime(21, 30));

// The entry has been due since it was created, well before kReviewNow. The uid is fixed so that a
// test can see it survive the review.
VocabEntry reviewEntry(int box) {
  VocabOptions o;
  o.box = box;
  o.book = 43;
  o.chapter = 3;
  o.verse = 16;
  o.sentence = QStringLiteral("For God so loved the world");
  o.created = QDateTime(QDate(2026, 1, 2), QTime(8, 0));
  o.due = o.created;
  o.uid = QStringLiteral("uid-love");
  return initVocabEntry(QStringLiteral("en"), QStringLiteral("love"), QStringLiteral("lʌv"),
                        QStringLiteral("사랑하다"), o);
}

TEST(VocabReview, KnownClimbsOneBoxAndComesBackAfterThatBoxsInterval) {
  struct Case {
    int before, after, days;
  };
  // The interval belongs to the box reached, not the one left: from box 2 a card moves to 3 and
  // waits 7 days. Box 6 is the top, where a known card stays and waits 60 days again.
  const Case cases[] = {{0, 1, 1}, {1, 2, 3}, {2, 3, 7}, {3, 4, 14}, {4, 5, 30}, {5, 6, 60}, {6, 6, 60}};
  for (const Case& c : cases) {
    const VocabEntry before = reviewEntry(c.before);
    const VocabEntry after = reviewVocabEntry(before, true, kReviewNow);
    EXPECT_EQ(after.box, c.after) << "from box " << c.before;
    // Whole days of 24 hours (the night of 28 to 29 March moves the clocks in Europe).
    EXPECT_EQ(kReviewNow.secsTo(after.due), qint64(c.days) * 86400) << "from box " << c.before;
    // A review changes the box, the due time and the update time; identity, creation time and
    // example are carried over.
    EXPECT_EQ(after.updated, kReviewNow);
    EXPECT_EQ(after.uid, before.uid);
    EXPECT_EQ(after.created, before.created);
    EXPECT_EQ(after.sentence, before.sentence);
    EXPECT_EQ(after.verse, 16);
  }
}

TEST(VocabReview, UnknownGoesBackToBoxZeroAndStaysDue) {
  // Even the top box falls straight to 0. Due is the moment of the answer, not a day later, so the
  // card can come up again in the same session.
  for (int box : {0, 3, 5, 6}) {
    const VocabEntry after = reviewVocabEntry(reviewEntry(box), false, kReviewNow);
    EXPECT_EQ(after.box, 0);
    EXPECT_EQ(after.due, kReviewNow);
    EXPECT_EQ(after.updated, kReviewNow);
  }
}

class VocabReviewBook : public ::testing::Test {
 protected:
  // Settings and user database live in memory, and the database reads the same fake clock as the
  // tests. The lambda captures fake by value because it outlives this function.
  void SetUp() override {
    controller.settingsStore = SettingsStore::inMemory();
    auto fake = clock.clock;
    controller.userDatabase = UserDatabase::init(db::Database::openMemory(), [fake] { return fake->now(); });
  }
  // Stores a card with a chosen due time and returns the entry it built, whose uid later calls use
  // to update or remove the card.
  VocabEntry stored(const QString& word, const QString& lang, const QDateTime& due) {
    VocabOptions o;
    o.due = due;
    o.created = clock->now();
    const VocabEntry e = initVocabEntry(lang, word, std::nullopt, word + QStringLiteral(" 뜻"), o);
    controller.userDatabase->upsertVocab(e);
    return e;
  }
  // Without a language the cards of all languages are listed.
  QStringList dueWords(const std::optional<QString>& lang = std::nullopt) {
    QStringList words;
    for (const VocabEntry& e : listDueVocab(*controller.userDatabase, lang, clock->now())) words << e.word;
    return words;
  }

  // Declared before controller, so the clock is destroyed after the database that reads it.
  test::UseFakeClock clock;
  AppController controller;
};

TEST_F(VocabReviewBook, DueCardsComeEarliestFirstThenInStoredOrder) {
  const QDateTime now = clock->now();
  // A card due exactly now is listed and one due a second later is not. "faith" and "hope" share a
  // due time, so the order they were stored in decides.
  stored("grace", "en", now.addDays(-1));
  stored("faith", "en", now);
  stored("hope", "en", now);
  stored("later", "en", now.addSecs(1));
  stored("道", "zh", now.addDays(-2));
  EXPECT_EQ(dueWords(), QStringList({"道", "grace", "faith", "hope"}));
  EXPECT_EQ(dueWords(QStringLiteral("en")), QStringList({"grace", "faith", "hope"}));
  EXPECT_EQ(dueWords(QStringLiteral("grc")), QStringList());
}

TEST_F(VocabReviewBook, AnUnknownCardComesBackAfterTheOtherDueCards) {
  const QDateTime now = clock->now();
  const VocabEntry first = stored("grace", "en", now.addSecs(-60));
  stored("faith", "en", now.addSecs(-30));
  // "grace" was due first, 60 seconds ago. Answered as unknown five seconds from now, it becomes
  // due at that moment, which is later than "faith", so it moves behind it yet stays in the list.
  clock->advance(std::chrono::seconds(5));
  vocabStore(controller).update(reviewVocabEntry(first, false, clock->now()));
  EXPECT_EQ(dueWords(), QStringList({"faith", "grace"}));
}

TEST_F(VocabReviewBook, RemovingAWordLeavesATombstoneOnceAndAnnouncesIt) {
  const VocabEntry e = stored("grace", "en", clock->now());
  // The spy must be in place before the removal, or the signal would be missed.
  QSignalSpy changed(&vocabStore(controller), &VocabStore::vocabChanged);
  EXPECT_TRUE(vocabStore(controller).remove(e.uid));
  EXPECT_FALSE(controller.userDatabase->findVocab("en", "grace"));
  // The tombstone is kept under the kind and the uid of the entry, not under its word.
  EXPECT_TRUE(controller.userDatabase->tombstoneTime(QStringLiteral("vocab"), e.uid).has_value());
  ASSERT_EQ(changed.count(), 1);
  // The signal's second argument lists the words affected.
  EXPECT_EQ(changed[0][1].toStringList(), QStringList{"grace"});
  // Removing again reports false and sends no second signal.
  EXPECT_FALSE(vocabStore(controller).remove(e.uid)) << "an entry already gone";
  EXPECT_EQ(changed.count(), 1);
}

}  // namespace
}  // namespace tarvene
