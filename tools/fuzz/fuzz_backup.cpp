// Backups and other devices' sync files: the decode and the merge of an export
// document into a fresh user database with the sermon and prayer stores
// attached. Started with TARVENE_FUZZ_WRITE_SEED=<file>, it instead writes the
// seed: a document the program's own exporter makes from one record of every kind.
#include <cstdlib>

#include "fuzz_support.h"
#include "notes/prayer_store.h"
#include "notes/sermons/sermon_store.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"

namespace {

using namespace tarvene;

// A fixed UTC time on one day, so at(9) is 2026-01-05 09:00 whatever the machine's clock or time
// zone; the order of the seed's records in time comes from the hours alone.
QDateTime at(int hour) { return QDateTime(QDate(2026, 1, 5), QTime(hour, 0), Qt::UTC); }

// Each call gives a new, empty database in memory. The callable passed along returns 12:00 every
// time, later than each hour used in the seed (8 to 10).
std::shared_ptr<UserDatabase> freshDatabase() {
  return UserDatabase::init(db::Database::openMemory(), [] { return at(12); });
}

// Both stores must be attached before this runs: the sermon and prayer parts dereference
// db.sermonStore() and db.prayerStore(), and the casts to a reference throw std::bad_cast on
// another type.
void fillEveryKind(UserDatabase& db) {
  db.recordVisit(at(9));
  db.insertDailyLesson({"2026-01-05",
                        "en",
                        "For God so loved the world",
                        "하나님이 세상을 이처럼 사랑하사",
                        {{"God", "gɒd", "하나님"}, {"loved", "", "사랑하사"}, {"world", "", "세상"}},
                        {43, 3, 16},
                        1});
  db.storeVerseMark(VerseMark{43, 3, 16, true, HighlightColor::green, true, QStringLiteral("memo"), 2, at(9)});
  db.storeVerseMark(VerseMark{1, 1, 1, false, {}, false, {}, 0, at(9)});  // leaves a tombstone
  db.setPlanDayDone(QStringLiteral("mcheyne:2026"), 5, true, QStringLiteral("kjv"));
  db.upsertSticky(initSticky(43, 3, 16, StickyColor::orange, QStringLiteral("붙임쪽지"), {}, {}, at(8), at(9)));
  Note note = initNote();
  note.title = QStringLiteral("설교 메모");
  note.body = QStringLiteral("본문");
  note.rich = QStringLiteral(R"([{"insert":"본문\n"},{"insert":{"image":"tarvene-image:abcdabcdabcdabcd"}}])");
  note.look.stickies.push_back(initNoteSticky(StickyColor::blue, 40));
  db.storeNote(note, {{43, 3, 16, 18}});
  // The name is the one note.rich gives after "tarvene-image:", and the uid is the note's own, so
  // text, image and note belong together; change them together. No columns are named, so the
  // values must follow the table's column order.
  db.execute("INSERT INTO note_images VALUES (?, ?, ?, ?)", QStringLiteral("abcdabcdabcdabcd"), note.uid,
             QByteArray("\x89PNG\r\n", 6), formatDateTime(at(9)));
  db.insertInkStroke({newRecordUid(), 43, 3, 16, 0x80FF0000u, 0.12, false, {{0.25, 1.5}, {0.75, 2.125}}, at(9)});
  db.upsertVocab(
      initVocabEntry("grc", "λόγος", QStringLiteral("logos"), "말씀", {.book = 43, .chapter = 1, .verse = 1}));

  auto& sermons = dynamic_cast<SermonStore&>(*db.sermonStore());
  Sermon s;
  s.uid = newRecordUid();
  s.title = QStringLiteral("은혜");
  s.date = QStringLiteral("2026-01-04");
  s.created = at(8);
  s.updated = at(9);
  sermons.saveSermonWithFiles(s, {{QByteArray("%PDF-1.4"), QStringLiteral("outline.pdf"), newRecordUid()}});
  // A copy under a new uid is a second sermon, so its tombstone at 10:00, an hour after the copied
  // updated time, leaves the first one alone.
  Sermon gone = s;
  gone.uid = newRecordUid();
  sermons.saveSermon(gone);
  sermons.addSermonTombstone(QStringLiteral("sermon"), gone.uid, at(10));

  auto& prayers = dynamic_cast<PrayerStore&>(*db.prayerStore());
  Prayer p;
  p.uid = newRecordUid();
  p.title = QStringLiteral("아침 기도");
  p.group = QStringLiteral("season");
  p.category = QStringLiteral("성탄절");
  p.ko = QStringLiteral("주님, 감사합니다.");
  p.en = QStringLiteral("Lord, thank you.");
  // Milliseconds times 1000 gives microseconds: 09:00 is 1767603600000 ms, stored as
  // 1767603600000000.
  p.created = p.updated = at(9).toMSecsSinceEpoch() * 1000;
  prayers.savePrayer(p);
}

}  // namespace

// libFuzzer calls this once before the first input, so the stores are attached before any
// freshDatabase().
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  attachPrayerStore();
  attachSermonStore();
  if (const char* seed = std::getenv("TARVENE_FUZZ_WRITE_SEED")) {
    auto db = freshDatabase();
    fillEveryKind(*db);
    QFile file(QString::fromLocal8Bit(seed));
    const QByteArray document = db->exportUserData();
    // std::exit runs no destructors: the file is flushed and closed here, or it stays empty.
    const bool written = !document.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(document) == document.size() && file.flush();
    file.close();
    // The status is 0 only if every byte was written. An empty export stops the chain before
    // open(), so a seed file already there isn't truncated.
    std::exit(written ? 0 : 1);
  }
  return 0;
}

// A fresh database for each input keeps one document's records from changing how the next one
// merges, so a finding repeats from its input alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto db = freshDatabase();
  tarvene::fuzz::refusalsAreFine([&] { db->importUserData(tarvene::fuzz::bytesOf(data, size)); });
  return 0;
}
