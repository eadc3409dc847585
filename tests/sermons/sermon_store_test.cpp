// The sermon store through the user database's real export and merge.
#include "notes/sermons/sermon_store.h"

#include <nlohmann/json.hpp>

#include "notes/attached_store_links.h"
#include "userdb/user_errors.h"
#include "userdb/userdb_fixture.h"

namespace tarvene::test {
namespace {

using json = nlohmann::json;

// Two user databases stand for two devices: userDb from the base fixture and a second one opened
// on its own file. A test saves sermons, files and tombstones on one side, exports that side as a
// JSON document and imports it into the other, then reads the outcome through the store or by
// plain SQL. The derived fixture hands written documents to the second database, for rows and
// times an ordinary export would not hold. Timestamps decide the merges, so tests choose them by
// hand.
class SermonStoreTest : public UserDbTest {
 protected:
  void SetUp() override {
    // Attached first, so the link is in place when the base fixture sets up and when the second
    // database is opened.
    attachSermonStore();
    UserDbTest::SetUp();
    other = open(path("other.sqlite"));
  }
  void TearDown() override {
    // Teardown runs backwards from SetUp, and the sermon link is cleared last so that it does not
    // stay set for tests that follow.
    other.reset();
    UserDbTest::TearDown();
    attachedStoreLinks().sermons = nullptr;
  }
  static SermonStore& store(const std::shared_ptr<UserDatabase>& db) {
    // The cast reaches the concrete store's methods. Its shared pointer is gone when this returns,
    // so the reference relies on the database keeping the store alive.
    return *std::dynamic_pointer_cast<SermonStore>(db->sermonStore());
  }
  // The creation time is fixed at 08:00, which leaves the updated time as the value a test varies
  // to decide a merge.
  static Sermon sermon(const QString& uid, const QDateTime& updated, const QString& title = QStringLiteral("은혜")) {
    Sermon s;
    s.uid = uid;
    s.title = title;
    s.date = QStringLiteral("2026-01-04");
    s.created = at(8);
    s.updated = updated;
    return s;
  }
  // Writes the row by SQL, past any check in the store. The INSERT names no columns, so the values
  // must follow the table's order: uid, parent sermon, name, bytes, creation time.
  static void attach(const std::shared_ptr<UserDatabase>& db, const QString& uid, const QString& parent,
                     const QDateTime& created, const QByteArray& bytes = "%PDF-1.4") {
    db->execute("INSERT INTO sermon_files VALUES (?, ?, ?, ?, ?)", uid, parent, QStringLiteral("outline.pdf"), bytes,
                formatDateTime(created));
  }
  // The document `from` exports, merged into `into`.
  static void sync(const std::shared_ptr<UserDatabase>& from, const std::shared_ptr<UserDatabase>& into) {
    // One way only: a test that needs both directions calls this twice with the arguments swapped.
    into->importUserData(from->exportUserData());
  }
  // Sorted by uid, so a test can compare with a literal list whatever order the rows were inserted
  // in.
  static std::vector<QString> fileUids(const std::shared_ptr<UserDatabase>& db) {
    std::vector<QString> uids;
    auto st = db->connection().prepare("SELECT uid FROM sermon_files ORDER BY uid");
    while (st.step()) uids.push_back(st.text(0));
    return uids;
  }
  std::shared_ptr<UserDatabase> other;
};

TEST_F(SermonStoreTest, ExportedSermonMergesIntoAnotherDatabaseWithItsFiles) {
  Sermon s = sermon("a1", at(9));
  s.note = QStringLiteral("n1");
  s.favorite = true;
  s.reference = QStringLiteral("요 3:16");
  store(userDb).saveSermon(s);
  attach(userDb, "f1", "a1", at(9), QByteArray(1536, 'x'));
  sync(userDb, other);

  const auto merged = store(other).getSermon("a1");
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->note, QStringLiteral("n1"));
  EXPECT_TRUE(merged->favorite);
  EXPECT_EQ(merged->reference, QStringLiteral("요 3:16"));
  EXPECT_EQ(merged->updated, at(9));
  EXPECT_EQ(fileUids(other), std::vector<QString>{"f1"});
  auto st = other->connection().prepare("SELECT data FROM sermon_files WHERE uid='f1'");
  ASSERT_TRUE(st.step());
  // The blob is compared byte for byte, because it has travelled through the JSON document as text
  // and been decoded again.
  EXPECT_EQ(st.blob(0), QByteArray(1536, 'x'));
}

TEST_F(SermonStoreTest, ExportKeepsTheMemberOrderAndNewestFirst) {
  // Saved oldest first, so an export in saving order would put "old" at index 0 and fail below.
  store(userDb).saveSermon(sermon("old", at(9)));
  store(userDb).saveSermon(sermon("new", at(11)));
  const json doc = json::parse(userDb->exportUserData().toStdString());
  // The parsed object sorts its keys; the order is read off the text.
  const std::string text = userDb->exportUserData().toStdString();
  EXPECT_LT(text.find("\"version\""), text.find("\"sermons\""));
  EXPECT_LT(text.find("\"sermons\""), text.find("\"sermon_files\""));
  EXPECT_LT(text.find("\"sermon_files\""), text.find("\"sermon_deleted\""));
  ASSERT_EQ(doc["sermons"].size(), 2u);
  EXPECT_EQ(doc["sermons"][0]["uid"], "new");
  EXPECT_EQ(doc["sermons"][1]["uid"], "old");
}

TEST_F(SermonStoreTest, LaterUpdatedWinsAndEqualTimesKeepTheLocalCopy) {
  store(userDb).saveSermon(sermon("a1", at(10), "원격"));
  store(other).saveSermon(sermon("a1", at(10), "로컬"));
  sync(userDb, other);
  EXPECT_EQ(store(other).getSermon("a1")->title, QStringLiteral("로컬"));

  // Only the last argument of at() differs from the tie above. A comparison that dropped so small
  // a step would see equal times again and keep the local title.
  store(userDb).saveSermon(sermon("a1", at(10, 0, 0, 1), "원격"));
  sync(userDb, other);
  EXPECT_EQ(store(other).getSermon("a1")->title, QStringLiteral("원격"));

  // Now the local copy is the later one, 11:00 against the incoming 10:00, so the import must
  // leave it alone.
  store(other).saveSermon(sermon("a1", at(11), "더 새것"));
  sync(userDb, other);
  EXPECT_EQ(store(other).getSermon("a1")->title, QStringLiteral("더 새것"));
}

TEST_F(SermonStoreTest, SermonTombstoneDeletesOlderSermonAndOnlyOlderFiles) {
  store(other).saveSermon(sermon("a1", at(9)));
  attach(other, "old", "a1", at(9));
  attach(other, "late", "a1", at(11));
  // The tombstone at 10:00 is later than the sermon and the file "old", both from 09:00, and
  // earlier than the file "late" from 11:00. That file survives even though its sermon is gone.
  store(userDb).addSermonTombstone("sermon", "a1", at(10));
  sync(userDb, other);
  EXPECT_FALSE(store(other).getSermon("a1"));
  EXPECT_EQ(fileUids(other), std::vector<QString>{"late"});
  EXPECT_EQ(store(other).sermonTombstoneTime("sermon", "a1"), at(10));
}

TEST_F(SermonStoreTest, SermonChangedAfterTheTombstoneStaysWithItsFiles) {
  store(other).saveSermon(sermon("a1", at(11)));
  // The file from 09:00 is older than the tombstone from 10:00, yet it stays: the sermon was
  // updated at 11:00 and survives, and its files stay with it. The tombstone itself is still
  // recorded.
  attach(other, "f1", "a1", at(9));
  store(userDb).addSermonTombstone("sermon", "a1", at(10));
  sync(userDb, other);
  EXPECT_TRUE(store(other).getSermon("a1"));
  EXPECT_EQ(fileUids(other), std::vector<QString>{"f1"});
  EXPECT_TRUE(store(other).sermonTombstoneTime("sermon", "a1"));
}

TEST_F(SermonStoreTest, IncomingSermonNotLaterThanTheTombstoneIsSkipped) {
  // A tie goes to the deletion here, unlike a tie between two copies of a sermon, which goes to
  // the local one. One minute later, at 10:01, the sermon gets in.
  store(userDb).saveSermon(sermon("a1", at(10)));
  store(other).addSermonTombstone("sermon", "a1", at(10));
  sync(userDb, other);
  EXPECT_FALSE(store(other).getSermon("a1"));
  store(userDb).saveSermon(sermon("a1", at(10, 1)));
  sync(userDb, other);
  EXPECT_TRUE(store(other).getSermon("a1"));
}

TEST_F(SermonStoreTest, FileTombstoneDeletesTheFileAndBlocksItsReturn) {
  store(userDb).saveSermon(sermon("a1", at(9)));
  attach(userDb, "f1", "a1", at(9));
  sync(userDb, other);
  ASSERT_EQ(fileUids(other).size(), 1u);
  // Deleted on the other device; the first device still sends it.
  store(other).addSermonTombstone("file", "f1", at(10));
  other->execute("DELETE FROM sermon_files WHERE uid='f1'");
  sync(userDb, other);
  EXPECT_TRUE(fileUids(other).empty());
  // The other direction: the tombstone travels back and removes the row on the device that kept
  // sending the file.
  sync(other, userDb);
  EXPECT_TRUE(fileUids(userDb).empty());
  EXPECT_EQ(store(userDb).sermonTombstoneTime("file", "f1"), at(10));
}

TEST_F(SermonStoreTest, TombstoneTimeOnlyGrows) {
  store(userDb).addSermonTombstone("sermon", "a1", at(10));
  // An earlier time must not pull the tombstone back from 10:00 to 09:00, or a sermon updated
  // between the two could return.
  store(userDb).addSermonTombstone("sermon", "a1", at(9));
  EXPECT_EQ(store(userDb).sermonTombstoneTime("sermon", "a1"), at(10));
  store(userDb).addSermonTombstone("sermon", "a1", at(11));
  EXPECT_EQ(store(userDb).sermonTombstoneTime("sermon", "a1"), at(11));
}

// A document written by hand, merged through the user database's import.
class SermonMergeRowsTest : public SermonStoreTest {
 protected:
  // Adds the format and version that the document needs, then copies in the given members. A
  // member with the same key would replace those two.
  void merge(const json& members) {
    json doc = {{"format", "tarvene-user"}, {"version", 8}};
    for (auto& [k, v] : members.items()) doc[k] = v;
    other->importUserData(QByteArray::fromStdString(doc.dump()));
  }
  // The updated time is taken as text, so a test can pass something that is no time at all.
  static json row(const char* uid, const std::string& updated) {
    return {{"uid", uid}, {"title", "t"}, {"date", "2026-01-04"}, {"created", iso(at(8))}, {"updated", updated}};
  }
  // The data argument is the base64 text as it stands in the document, not the bytes, so a test
  // can pass text that does not decode.
  static json file(const char* uid, const char* parent, const std::string& name, const std::string& data) {
    return {{"uid", uid}, {"sermon", parent}, {"name", name}, {"data", data}, {"created", iso(at(9))}};
  }
};

// A sermon row nested 200,000 deep once overflowed the stack while the merge
// copied it: the document is refused whole. Rows that cannot be read are
// counted in the result.
TEST_F(SermonMergeRowsTest, HostileRowsAreRefusedOrCounted) {
  // The brackets balance and the text is well-formed JSON, so the depth alone is the ground for
  // refusing it.
  const QByteArray deep = QByteArray(R"({"format": "tarvene-user", "sermons": [{"uid": "s", "outline": )") +
                          QByteArray(200000, '[') + QByteArray(200000, ']') + "}]}";
  EXPECT_THROW(other->importUserData(deep), TooDeepJsonError);
  EXPECT_TRUE(store(other).listSermons().empty());

  json numberTitle = row("d", iso(at(9)));
  numberTitle["title"] = 5;
  json doc = {{"format", "tarvene-user"},
              {"sermons", {row("a", iso(at(9))), numberTitle}},
              {"sermon_files", {file("f1", "a", "outline.pdf", "!!!!"), file("f2", "a", "outline.pdf", "JVBERg==")}}};
  // The two are the sermon with a number for a title and the file f1, whose data is not base64.
  // File f2 decodes to "%PDF" and is not counted.
  EXPECT_EQ(other->importUserData(QByteArray::fromStdString(doc.dump())).skipped, 2);
  ASSERT_EQ(store(other).listSermons().size(), 1u);
}

TEST_F(SermonMergeRowsTest, BadRowsAreSkippedOneByOne) {
  json titleless = row("c", iso(at(9)));
  titleless["title"] = "  ";
  json numberTitle = row("d", iso(at(9)));
  numberTitle["title"] = 5;
  // Besides "a" the list holds a bad time, a blank title, a numeric title and a bare 7 that is not
  // even an object. None of them may stop the others from being read.
  merge({{"sermons", {row("a", iso(at(9))), row("b", "not a time"), titleless, numberTitle, 7}}});
  const auto list = store(other).listSermons();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].uid, QStringLiteral("a"));
}

TEST_F(SermonMergeRowsTest, FlagsAreTrueOnlyForJsonTrue) {
  json a = row("a", iso(at(9)));
  a["favorite"] = "true";
  a["external"] = 1;
  json b = row("b", iso(at(9)));
  b["favorite"] = true;
  b["external"] = true;
  merge({{"sermons", {a, b}}});
  EXPECT_FALSE(store(other).getSermon("a")->favorite);
  EXPECT_FALSE(store(other).getSermon("a")->external);
  EXPECT_TRUE(store(other).getSermon("b")->favorite);
  EXPECT_TRUE(store(other).getSermon("b")->external);
}

TEST_F(SermonMergeRowsTest, FutureTimesAreCutToTenMinutesAhead) {
  merge({{"sermons", {row("a", "2030-01-01T00:00:00")}}});
  // Without the cut, a time in 2030 would win against each ordinary edit made before then.
  EXPECT_EQ(store(other).getSermon("a")->updated, at(12, 10));
}

TEST_F(SermonMergeRowsTest, TimesCompareAsInstantsWhateverTheirForm) {
  // 10:00 local written as UTC: the same instant, so the local copy stays.
  store(other).saveSermon(sermon("a", at(10), "로컬"));
  // The text differs from the local form although the instant is the same, so comparing strings
  // would give a wrong order.
  json same = row("a", at(10).toUTC().toString(Qt::ISODateWithMs).toStdString());
  same["title"] = "원격";
  merge({{"sermons", {same}}});
  EXPECT_EQ(store(other).getSermon("a")->title, QStringLiteral("로컬"));
  // A file tombstone in UTC form removes a file attached at that very instant.
  attach(other, "f1", "a", at(10));
  merge({{"sermon_deleted", {{{"kind", "file"}, {"uid", "f1"}, {"at", same["updated"]}}}}});
  EXPECT_TRUE(fileUids(other).empty());
}

TEST_F(SermonMergeRowsTest, FileRowsNeedTheirSermonAnAllowedNameAndRealBytes) {
  const std::string pdf = "JVBERi0xLjQ=";  // "%PDF-1.4"
  merge({{"sermons", {row("a", iso(at(9)))}},
         {"sermon_files",
          {file("f1", "a", "folder/sub\\outline.PDF", pdf), file("f2", "missing", "x.pdf", pdf),
           file("f3", "a", "run.exe", pdf), file("f4", "a", "x.pdf", "not base64!"), file("f5", "a", "x.pdf", ""),
           file("", "a", "x.pdf", pdf)}}});
  // The others fail one by one: f2 has no sermon, f3 a refused extension, f4 bad base64, f5 no
  // bytes, and the last no uid.
  EXPECT_EQ(fileUids(other), std::vector<QString>{"f1"});
  auto st = other->connection().prepare("SELECT name FROM sermon_files");
  ASSERT_TRUE(st.step());
  // Both kinds of slash are cut away, the extension is matched without regard to case, and the
  // name keeps its capitals.
  EXPECT_EQ(st.text(0), QStringLiteral("outline.PDF"));
  // An attachment is never replaced.
  merge({{"sermon_files", {file("f1", "a", "other.pdf", "QUJD")}}});
  auto again = other->connection().prepare("SELECT name, data FROM sermon_files");
  ASSERT_TRUE(again.step());
  EXPECT_EQ(again.text(0), QStringLiteral("outline.PDF"));
  EXPECT_EQ(again.blob(1), QByteArray("%PDF-1.4"));
}

TEST_F(SermonMergeRowsTest, UnknownTombstoneKindsAreIgnored) {
  merge({{"sermon_deleted", {{{"kind", "prayer"}, {"uid", "x"}, {"at", iso(at(9))}}}}});
  EXPECT_EQ(*other->connection().scalarInt("SELECT COUNT(*) FROM sermon_deleted"), 0);
}

TEST_F(SermonStoreTest, UnreadableStoredSermonIsSkippedAndExportGoesOn) {
  store(userDb).saveSermon(sermon("good", at(9)));
  // Inserted by SQL to get text into the table that is no sermon: the first lacks its closing
  // brace, the second is valid JSON but an array.
  userDb->execute("INSERT INTO sermons VALUES ('bad', '{\"uid\": 3')");
  userDb->execute("INSERT INTO sermons VALUES ('worse', '[1]')");
  const json doc = json::parse(userDb->exportUserData().toStdString());
  ASSERT_EQ(doc["sermons"].size(), 1u);
  EXPECT_EQ(doc["sermons"][0]["uid"], "good");
  sync(userDb, other);
  EXPECT_TRUE(store(other).getSermon("good"));
}

TEST(SermonRecordTest, SaveNeedsUidAndTitleAndFileNamesByExtension) {
  auto db = db::Database::openMemory();
  SermonStore s(db);
  Sermon blank;
  blank.uid = "a";
  blank.title = " \t";
  EXPECT_THROW(s.saveSermon(blank), std::invalid_argument);
  blank.title = "t";
  blank.uid.clear();
  EXPECT_THROW(s.saveSermon(blank), std::invalid_argument);
  EXPECT_EQ(*db.scalarInt("SELECT COUNT(*) FROM sermons"), 0);
  // The extension is what follows the last dot, in lower case; a name without a dot gives an empty
  // one.
  EXPECT_EQ(fileExtensionOf("a.b.HWPX"), QStringLiteral("hwpx"));
  EXPECT_EQ(fileExtensionOf("README"), QString());
  EXPECT_TRUE(isSermonDocument("설교.Docx"));
  EXPECT_FALSE(isSermonDocument("run.exe"));
  EXPECT_EQ(sermonDocumentExtensions().size(), 15);
}

}  // namespace
}  // namespace tarvene::test
