// The prayer store through the real user database: the record's JSON, its
// checks, tombstones and the merge of export documents.
#include <gtest/gtest.h>

#include <QTimeZone>
#include <memory>

#include "core/clock.h"
#include "notes/prayer_store.h"
#include "userdb/user_database.h"
#include "userdb/user_errors.h"

namespace tarvene {
namespace {

using json = nlohmann::json;

// Gives an instant in March 2026 as microseconds since the epoch in UTC, the unit all times here
// are compared in. QDateTime stops at milliseconds, so its value is multiplied by 1000 and
// `micros` is added afterwards; utc(2, 9, 0, 1) is one microsecond past 09:00 on 2 March.
PrayerTime utc(int day, int hour, int minute = 0, int micros = 0) {
  return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch() * 1000 + micros;
}

// A prayer that passes the checks in savePrayer, created one hour before its default update time.
// Only `ko` and `en` carry text, so blanking those two is enough to leave it without any text.
Prayer samplePrayer(const QString& uid = QStringLiteral("00000000000000a1"), PrayerTime updated = utc(1, 9)) {
  Prayer p;
  p.uid = uid;
  p.title = QStringLiteral("아침 기도");
  p.group = QStringLiteral("season");
  p.category = QStringLiteral("성탄절");
  p.ko = QStringLiteral("주님, 감사합니다.");
  p.en = QStringLiteral("Lord, thank you.");
  p.created = utc(1, 8);
  p.updated = updated;
  return p;
}

// Gives each test an empty in-memory database and a clock standing still at 5 March 2026, 12:00
// UTC. Expected times such as utc(5, 12) rest on that instant, so moving the clock means changing
// them too.
class PrayerStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The instant is fixed in UTC and only then expressed in local time, so the expected values
    // hold in whatever time zone the tests run.
    clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC).toLocalTime());
    Clock::setInstance(clock);
    // Runs before init, and the assertion below checks that the database opened afterwards does
    // yield a prayer store.
    attachPrayerStore();
    // A lambda cannot capture a member by copy, so the shared pointer is copied to a local first.
    // The database's time source then keeps the clock alive by itself and does not depend on the
    // fixture.
    auto fake = clock;
    userDb = UserDatabase::init(db::Database::openMemory(), [fake] { return fake->now(); });
    store = prayerStoreOf(*userDb);
    ASSERT_NE(store, nullptr);
  }
  void TearDown() override {
    // The database goes while the fake clock is still installed, the reverse of the order in
    // SetUp. `store` was obtained from this database and is not to be used after this line.
    userDb.reset();
    Clock::setInstance(nullptr);
  }

  // Merges a document holding only the two prayer members (absent when null).
  void importPrayers(const json& prayers, const json& deleted = json()) {
    json doc = {{"format", "tarvene-user"}, {"version", 8}};
    // Only a null value leaves the member out. An empty array or an object is still written, which
    // lets a test tell an absent list from an empty or mistyped one.
    if (!prayers.is_null()) doc["prayers"] = prayers;
    if (!deleted.is_null()) doc["prayer_deleted"] = deleted;
    const std::string text = doc.dump();
    userDb->importUserData(QByteArray::fromStdString(text));
  }
  // Plain json sorts its keys, so this suits checks on content and size; tests that look at key
  // order parse with ordered_json instead.
  json exported() { return json::parse(userDb->exportUserData().toStdString()); }
  // Going through text gives the row the form it has in a real document, as a plain json value
  // whose members a test can then remove or mistype.
  json incoming(const Prayer& p) { return json::parse(prayerToJson(p).dump()); }

  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<UserDatabase> userDb;
  PrayerStore* store = nullptr;
};

TEST_F(PrayerStoreTest, WritesTheFifteenKeysInOrderWithMicrosecondsKept) {
  Prayer p = samplePrayer();
  p.updated = utc(1, 9, 30, 123456);
  p.favorite = true;
  p.answerNote = QStringLiteral("응답");
  // Comparing the whole dump pins the key order as well as the values. It also shows both time
  // forms: a whole second is written with three digits (.000), while 123456 microseconds need all
  // six.
  EXPECT_EQ(prayerToJson(p).dump(),
            R"({"uid":"00000000000000a1","title":"아침 기도","group":"season","category":"성탄절",)"
            R"("ko":"주님, 감사합니다.","en":"Lord, thank you.","zh":"","id":"","ms":"","es":"",)"
            R"("favorite":true,"answered":false,"answerNote":"응답",)"
            R"("created":"2026-03-01T08:00:00.000Z","updated":"2026-03-01T09:30:00.123456Z"})");
  const Prayer back = prayerFromJson(json::parse(prayerToJson(p).dump()));
  EXPECT_EQ(back.updated, p.updated);
  EXPECT_EQ(formatPrayerTime(parsePrayerTime(QStringLiteral("2026-03-01T09:30:00.000001Z"))),
            QStringLiteral("2026-03-01T09:30:00.000001Z"));
  // An offset is an instant like any other; the written form is always UTC.
  EXPECT_EQ(parsePrayerTime(QStringLiteral("2026-03-01T18:30:00.5+09:00")), utc(1, 9, 30, 500000));
}

TEST_F(PrayerStoreTest, ReadsDefaultsAndRejectsMissingOrMistypedMembers) {
  // The optional members are wrong in different ways and none of them raises an error: the string
  // "true" and the number 1 both read as false, null reads as empty text, a missing group becomes
  // "situation" and the unknown key is ignored.
  const json minimal = {{"uid", "u1"},
                        {"title", "t"},
                        {"created", "2026-03-01T08:00:00Z"},
                        {"updated", "2026-03-01T08:00:00Z"},
                        {"favorite", "true"},
                        {"answered", 1},
                        {"category", nullptr},
                        {"extra", 5}};
  const Prayer p = prayerFromJson(minimal);
  EXPECT_EQ(p.group, QStringLiteral("situation"));
  EXPECT_TRUE(p.category.isEmpty());
  EXPECT_FALSE(p.favorite);
  EXPECT_FALSE(p.answered);
  // Reading does not check the group against the known ones; savePrayer does that. A date without
  // a time of day is accepted here as well.
  EXPECT_EQ(
      prayerFromJson(
          json{{"uid", "u"}, {"title", "t"}, {"group", "weird"}, {"created", "2026-03-01"}, {"updated", "2026-03-01"}})
          .group,
      QStringLiteral("weird"));

  for (const char* key : {"uid", "title", "created", "updated"}) {
    // Starts from a full copy each time, so exactly one required member is missing per round.
    json row = minimal;
    row.erase(key);
    EXPECT_THROW(prayerFromJson(row), TypeError) << key;
  }
  json numberTitle = minimal;
  numberTitle["title"] = 3;
  EXPECT_THROW(prayerFromJson(numberTitle), TypeError);
  json badTime = minimal;
  // A string that is no time raises FormatError, whereas a missing member or one of the wrong type
  // raises TypeError.
  badTime["updated"] = "yesterday";
  EXPECT_THROW(prayerFromJson(badTime), FormatError);
}

TEST_F(PrayerStoreTest, SaveChecksTitleGroupAndTexts) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(Prayer&);
    const char* message;
  } cases[] = {
      {"blank title", [](Prayer& p) { p.title = QStringLiteral("  \t"); }, "Invalid prayer"},
      {"empty uid", [](Prayer& p) { p.uid.clear(); }, "Invalid prayer"},
      {"unknown group", [](Prayer& p) { p.group = QStringLiteral("daily"); }, "Invalid prayer"},
      {"blank texts",
       [](Prayer& p) {
         // prayerTextRef hands out a writable reference, so this blanks the text of every listed
         // language. Whitespace alone does not count as text.
         for (const auto& l : prayerLanguages()) prayerTextRef(p, l.code) = QStringLiteral(" \n");
       },
       "Prayer text required"},
  };
  for (const auto& c : cases) {
    Prayer p = samplePrayer();
    c.change(p);
    try {
      store->savePrayer(p);
      // Records the failure without leaving the test, so the remaining cases still run. An
      // exception of another type is not caught below and fails the test.
      ADD_FAILURE() << c.name << " was stored";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
  EXPECT_TRUE(store->listPrayers().empty());

  Prayer p = samplePrayer();
  p.title = QStringLiteral("  앞뒤 공백  ");
  store->savePrayer(p);
  p.ko = QStringLiteral("둘째 판");
  // Saving the same uid again replaces the row, even though `updated` has not moved. The rule that
  // only a later record wins belongs to the merge, not to a direct save.
  store->savePrayer(p);
  const auto list = store->listPrayers();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].ko, QStringLiteral("둘째 판"));
  EXPECT_EQ(list[0].title, QStringLiteral("  앞뒤 공백  "));  // stored exactly as given
}

TEST_F(PrayerStoreTest, ListsNewestFirstAndLeavesOutAnUnreadableRow) {
  store->savePrayer(samplePrayer(QStringLiteral("a"), utc(1, 9)));
  store->savePrayer(samplePrayer(QStringLiteral("b"), utc(3, 9)));
  // Written with SQL because savePrayer would not produce such rows. The first is cut-off JSON
  // that does not parse; the second parses but has a number as its title.
  userDb->connection().exec("INSERT INTO prayers VALUES ('broken', '{\"uid\": 5')");
  userDb->connection().exec("INSERT INTO prayers VALUES ('typed', '{\"uid\": \"typed\", \"title\": 1}')");
  const auto list = store->listPrayers();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].uid, QStringLiteral("b"));
  EXPECT_EQ(list[1].uid, QStringLiteral("a"));
  // The export carries the readable ones rather than failing as a whole.
  EXPECT_EQ(exported()["prayers"].size(), 2u);
}

TEST_F(PrayerStoreTest, AnEmptyStoreExportsTwoEmptyListsInTheirPlace) {
  EXPECT_EQ(store->exportPrayers().dump(), R"({"prayers":[],"prayer_deleted":[]})");
  const std::string text = userDb->exportUserData().toStdString();
  // ordered_json keeps the members as they stand in the text; plain json would sort them and hide
  // a change of place.
  const auto doc = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc.items()) keys.push_back(key);
  // Must be an assertion that stops the test, since the lines below index up to keys[7].
  ASSERT_GE(keys.size(), 8u);
  EXPECT_EQ(keys[5], "prayers");
  EXPECT_EQ(keys[6], "prayer_deleted");
  EXPECT_EQ(keys[7], "exported_at");
  EXPECT_NE(text.find("\"prayers\": []"), std::string::npos);
}

TEST_F(PrayerStoreTest, DeleteKeepsTheLaterTombstoneWhenTheClockWasSetBack) {
  store->savePrayer(samplePrayer());
  store->recordPrayerTombstone(QStringLiteral("00000000000000a1"), utc(9, 9));  // a clock ahead, earlier on
  // The deletion happens at 5 March 12:00 by the clock, but the recorded 9 March 09:00 is later
  // and stays. Moving it back would let a record from the days between return in a merge.
  store->deletePrayer(QStringLiteral("00000000000000a1"));
  EXPECT_TRUE(store->listPrayers().empty());
  EXPECT_EQ(store->prayerTombstoneTime(QStringLiteral("00000000000000a1")), utc(9, 9));
  // Deleting a uid that was never stored still leaves a tombstone, stamped with the current time.
  store->deletePrayer(QStringLiteral("neverstored"));
  EXPECT_EQ(store->prayerTombstoneTime(QStringLiteral("neverstored")), utc(5, 12));
  const auto deleted = nlohmann::ordered_json::parse(userDb->exportUserData().toStdString())["prayer_deleted"];
  ASSERT_EQ(deleted.size(), 2u);
  EXPECT_EQ(deleted[0].begin().key(), "uid");  // uid before at
}

TEST_F(PrayerStoreTest, MergeTakesOnlyLaterRecordsAndCapsFutureTimes) {
  store->savePrayer(samplePrayer(QStringLiteral("same"), utc(2, 9)));
  store->savePrayer(samplePrayer(QStringLiteral("older"), utc(2, 9)));
  // Same uid and same update time but different text: on a tie the stored version stays.
  Prayer same = samplePrayer(QStringLiteral("same"), utc(2, 9));
  same.ko = QStringLiteral("같은 시각의 다른 판");
  Prayer newer = samplePrayer(QStringLiteral("older"), utc(2, 9, 0, 1));  // one microsecond later
  newer.ko = QStringLiteral("나중 판");
  Prayer future = samplePrayer(QStringLiteral("future"), utc(20, 9));
  future.created = utc(19, 9);
  json favoriteText = incoming(samplePrayer(QStringLiteral("fav")));
  // A mistyped flag does not cost the record; it is merged with `favorite` read as false.
  favoriteText["favorite"] = "true";
  importPrayers(json::array({incoming(same), incoming(newer), incoming(future), favoriteText}));

  EXPECT_EQ(store->getPrayer(QStringLiteral("same"))->ko, QStringLiteral("주님, 감사합니다."));
  EXPECT_EQ(store->getPrayer(QStringLiteral("older"))->ko, QStringLiteral("나중 판"));
  // Ten minutes past the fixture's clock is the latest time a merge accepts. The record's 19 and
  // 20 March are both cut to 5 March 12:10, so `created` and `updated` end up equal.
  const PrayerTime limit = utc(5, 12, 10);
  EXPECT_EQ(store->getPrayer(QStringLiteral("future"))->updated, limit);
  EXPECT_EQ(store->getPrayer(QStringLiteral("future"))->created, limit);
  EXPECT_FALSE(store->getPrayer(QStringLiteral("fav"))->favorite);
}

TEST_F(PrayerStoreTest, MergeAppliesTombstonesBeforeRecords) {
  store->savePrayer(samplePrayer(QStringLiteral("equal"), utc(2, 9)));
  store->savePrayer(samplePrayer(QStringLiteral("edited"), utc(4, 9)));
  // No records come with these tombstones, so the outcome depends on the stored prayers alone. The
  // entry with an empty uid is skipped, and "late" is recorded although no such prayer exists.
  importPrayers(json::array(), json::array({{{"uid", "equal"}, {"at", "2026-03-02T09:00:00.000Z"}},
                                            {{"uid", "edited"}, {"at", "2026-03-03T09:00:00.000Z"}},
                                            {{"uid", ""}, {"at", "2026-03-03T09:00:00.000Z"}},
                                            {{"uid", "late"}, {"at", "2026-04-30T09:00:00.000Z"}}}));
  EXPECT_FALSE(store->getPrayer(QStringLiteral("equal")));  // a tombstone at the same time deletes
  EXPECT_TRUE(store->getPrayer(QStringLiteral("edited")));  // edited after the deletion: stays
  EXPECT_EQ(store->prayerTombstoneTime(QStringLiteral("edited")), utc(3, 9));
  EXPECT_FALSE(store->prayerTombstoneTime(QString()));
  EXPECT_EQ(store->prayerTombstoneTime(QStringLiteral("late")), utc(5, 12, 10));  // capped like any time

  // In one document the tombstone comes first, so a record not later than it stays deleted.
  importPrayers(json::array({incoming(samplePrayer(QStringLiteral("gone"), utc(3, 9)))}),
                json::array({{{"uid", "gone"}, {"at", "2026-03-03T09:00:00.000Z"}}}));
  EXPECT_FALSE(store->getPrayer(QStringLiteral("gone")));
}

TEST_F(PrayerStoreTest, ARestoreAfterATombstoneKeepsTheTombstoneAndTravelsOn) {
  store->savePrayer(samplePrayer(QStringLiteral("back"), utc(1, 9)));
  store->deletePrayer(QStringLiteral("back"));  // tombstone at 5 March 12:00
  // The record carries exactly the tombstone's time and is refused; the next import, one
  // microsecond later, is accepted. A restored prayer therefore needs a strictly later `updated`.
  importPrayers(json::array({incoming(samplePrayer(QStringLiteral("back"), utc(5, 12)))}));
  EXPECT_FALSE(store->getPrayer(QStringLiteral("back")));
  importPrayers(json::array({incoming(samplePrayer(QStringLiteral("back"), utc(5, 12, 0, 1)))}));
  EXPECT_TRUE(store->getPrayer(QStringLiteral("back")));
  EXPECT_EQ(store->prayerTombstoneTime(QStringLiteral("back")), utc(5, 12));

  // Both travel to the next device, which ends up with the restored prayer too.
  const std::string document = userDb->exportUserData().toStdString();
  auto other = UserDatabase::init(db::Database::openMemory());
  other->importUserData(QByteArray::fromStdString(document));
  // Here tombstone and record arrive in the same document. The record survives by a single
  // microsecond, so this also fails if the export rounds times to milliseconds.
  EXPECT_TRUE(prayerStoreOf(*other)->getPrayer(QStringLiteral("back")));
  EXPECT_EQ(prayerStoreOf(*other)->prayerTombstoneTime(QStringLiteral("back")), utc(5, 12));
}

TEST_F(PrayerStoreTest, OneBadRowNeverAbortsTheMerge) {
  json good = incoming(samplePrayer(QStringLiteral("good")));
  json noCreated = incoming(samplePrayer(QStringLiteral("nc")));
  noCreated.erase("created");
  json noTitle = incoming(samplePrayer(QStringLiteral("nt")));
  noTitle.erase("title");
  json noUid = incoming(samplePrayer());
  noUid.erase("uid");
  json badUpdated = incoming(samplePrayer(QStringLiteral("bu")));
  badUpdated["updated"] = "soon";
  json badGroup = incoming(samplePrayer(QStringLiteral("bg")));
  // This row and the blank one below can be read as prayers; they fall to the checks on group and
  // texts instead.
  badGroup["group"] = "daily";
  json blankTexts = incoming(samplePrayer(QStringLiteral("bt")));
  blankTexts["ko"] = " ";
  blankTexts["en"] = "";
  // The good row stands last, so it is stored only if the merge carries on past each bad one,
  // including the bare number.
  importPrayers(json::array({noCreated, noTitle, noUid, badUpdated, badGroup, blankTexts, 7, good}),
                json::array({{{"uid", 5}, {"at", "2026-03-01T00:00:00Z"}}, {{"uid", "x"}, {"at", "later"}}, "x"}));
  const auto list = store->listPrayers();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].uid, QStringLiteral("good"));
  EXPECT_EQ(exported()["prayer_deleted"].size(), 0u);

  // A document without the members merges nothing and raises nothing; one
  // whose member is no list is no document the program wrote, and is refused
  // whole.
  EXPECT_NO_THROW(importPrayers(json(), json()));
  EXPECT_THROW(importPrayers(json::object(), "x"), NotBackupError);
  EXPECT_EQ(store->listPrayers().size(), 1u);
}

TEST_F(PrayerStoreTest, AStoredPrayerThatCannotBeReadIsReplacedByAMerge) {
  userDb->connection().exec("INSERT INTO prayers VALUES ('00000000000000a1', 'not json')");
  // The stored text yields no update time to compare with, so the incoming record is taken instead
  // of being blocked by an unreadable row.
  importPrayers(json::array({incoming(samplePrayer())}));
  ASSERT_TRUE(store->getPrayer(QStringLiteral("00000000000000a1")));
}

TEST_F(PrayerStoreTest, WithFavoriteStampsNow) {
  // withFavorite is given no database, so its time comes from the Clock installed in SetUp. The
  // new `updated` is what lets the change win over older copies in a merge; `created` stays.
  const Prayer p = withFavorite(samplePrayer(), true);
  EXPECT_TRUE(p.favorite);
  EXPECT_EQ(p.updated, utc(5, 12));
  EXPECT_EQ(p.created, utc(1, 8));
}

// A prayer nested 200,000 deep once overflowed the stack while the merge copied
// the row; it is refused with the whole document, and rows that cannot be read
// are counted, not dropped silently.
TEST_F(PrayerStoreTest, HostileRowsAreRefusedOrCounted) {
  const Prayer kept = samplePrayer();
  importPrayers(json::array({incoming(kept)}));
  ASSERT_EQ(store->listPrayers().size(), 1u);
  // The fake clock stands still, so two exports of the same content match byte for byte,
  // exported_at included.
  const QByteArray before = userDb->exportUserData();
  // The brackets balance and the text is well-formed JSON, so its depth is the only reason to
  // refuse it.
  const QByteArray deep = QByteArray(R"({"format": "tarvene-user", "prayers": [{"uid": "p", "texts": )") +
                          QByteArray(200000, '[') + QByteArray(200000, ']') + "}]}";
  EXPECT_THROW(userDb->importUserData(deep), TooDeepJsonError);
  EXPECT_EQ(userDb->exportUserData(), before);

  json doc = {{"format", "tarvene-user"},
              {"prayers", json::array({{{"uid", 5}}, {{"uid", "x"}, {"created", 3}}})},
              {"prayer_deleted", json::array({{{"uid", json::array()}}})}};
  // Two prayers and one tombstone make three skipped rows. Unlike the document nested too deep,
  // this one is accepted, and the store still ends up unchanged.
  EXPECT_EQ(userDb->importUserData(QByteArray::fromStdString(doc.dump())).skipped, 3);
  EXPECT_EQ(userDb->exportUserData(), before);
}

}  // namespace
}  // namespace tarvene
