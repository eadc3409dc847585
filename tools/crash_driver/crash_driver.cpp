// The crash test's driver: "work" performs the operations a user's session
// does (marks, settings, backups, backup restores, notes and large notes,
// stickies, ink, prayers, sermons with their attached documents, plan and
// reading-chart days, vocabulary entries, daily lessons, the ancient-language
// course's progress with its memo and writing pad, the modern-language course's
// lessons and favourite words, chapter quiz scores, sync rounds through a
// shared folder, module installs, personal-module updates, Bible imports)
// through the app library and notes each one in a journal once it is
// committed; "check" opens the folder as the next start would and fails when
// anything the journal names is lost or reads otherwise than it was written,
// the user database fails its integrity check, a module's record and file
// disagree, a half-written file is left behind, or the own sync file is not a
// whole document.
// tools/crash-test.sh kills "work" with SIGKILL at random moments.
#include <unistd.h>
#include <QCoreApplication>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <memory>

#include "core/db/sqlite.h"
#include "core/settings_store.h"
#include "learning/ancient_course.h"
#include "learning/modern_course.h"
#include "modules/import/bible_import.h"
#include "modules/module_file_import.h"
#include "modules/module_manager.h"
#include "notes/prayer_store.h"
#include "notes/sermons/sermon_store.h"
#include "sync/folder_transport.h"
#include "sync/sync_file.h"
#include "sync/sync_round.h"
#include "userdb/learning_records.h"
#include "userdb/user_database.h"
#include "userdb/vocab_store.h"

using namespace tarvene;

namespace {

// Records rewritten in place (notes, stickies, prayers) live in a few slots;
// each write of a slot stores its next version.
constexpr int kSlots = 12;

struct Journal {
  int marks = 0;          // marks 0..marks-1 are committed
  qint64 setting = -1;    // the last committed value
  int backupMarks = -1;   // marks in the last committed backup
  QStringList installed;  // module ids committed by installs and imports
  int moduleVersion = 0;  // the last committed version of the personal module
  std::map<QByteArray, std::map<int, int>> versions;  // "note", "sticky", "prayer": slot → version
  int inks = 0;           // strokes 0..inks-1
  int sermons = 0;        // sermons 0..sermons-1, each with its document
  int planDays = 0;       // days 0..planDays-1 of the crash plan (read and listen)
  int vocab = 0;          // words 0..vocab-1
  int lessons = 0;        // lessons of days 0..lessons-1
  int bigNote = 0;        // the last committed version of the large note
  int course = 0;         // ancient course: lessons 0..course-1 ticked, with their memo and pad
  int modern = 0;         // modern course: lessons 0..modern-1 ticked, as many words starred
  int quizzes = 0;        // quiz scores of chapters 0..quizzes-1
};

Journal readJournal(const QString& dir) {
  Journal j;
  QFile file(dir + QStringLiteral("/journal.txt"));
  if (!file.open(QIODevice::ReadOnly)) return j;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QList<QByteArray> f = raw.trimmed().split(' ');
    if (f.size() < 2) continue;  // a torn last line was never committed
    if (f[0] == "mark")
      j.marks = std::max(j.marks, f[1].toInt() + 1);
    else if (f[0] == "setting")
      j.setting = f[1].toLongLong();
    else if (f[0] == "backup")
      j.backupMarks = f[1].toInt();
    else if (f[0] == "module")
      j.moduleVersion = std::max(j.moduleVersion, f[1].toInt());
    else if (f[0] == "installed" && !j.installed.contains(QString::fromUtf8(f[1])))
      j.installed << QString::fromUtf8(f[1]);
    else if ((f[0] == "note" || f[0] == "sticky" || f[0] == "prayer") && f.size() >= 3) {
      int& v = j.versions[f[0]][f[1].toInt()];
      v = std::max(v, f[2].toInt());
    } else if (f[0] == "ink")
      j.inks = std::max(j.inks, f[1].toInt() + 1);
    else if (f[0] == "sermon")
      j.sermons = std::max(j.sermons, f[1].toInt() + 1);
    else if (f[0] == "plan")
      j.planDays = std::max(j.planDays, f[1].toInt() + 1);
    else if (f[0] == "vocab")
      j.vocab = std::max(j.vocab, f[1].toInt() + 1);
    else if (f[0] == "lesson")
      j.lessons = std::max(j.lessons, f[1].toInt() + 1);
    else if (f[0] == "bignote")
      j.bigNote = std::max(j.bigNote, f[1].toInt());
    else if (f[0] == "course")
      j.course = std::max(j.course, f[1].toInt());
    else if (f[0] == "modern")
      j.modern = std::max(j.modern, f[1].toInt());
    else if (f[0] == "quiz")
      j.quizzes = std::max(j.quizzes, f[1].toInt() + 1);
  }
  return j;
}

void note(const QString& dir, const QByteArray& line) {
  QFile file(dir + QStringLiteral("/journal.txt"));
  if (!file.open(QIODevice::Append)) std::abort();
  file.write(line + '\n');
  file.flush();
  ::fsync(file.handle());
}

// Every mark its own verse: 66 books of 50 chapters of 30 verses before a
// place comes round again, far more than a test's runs reach.
int markBook(int n) { return 1 + (n / 1500) % 66; }
int markChapter(int n) { return 1 + (n / 30) % 50; }
int markVerse(int n) { return 1 + n % 30; }

QString slotText(const char* kind, int slot, int version) {
  return QStringLiteral("%1 %2 version %3 · 본문").arg(QLatin1String(kind)).arg(slot).arg(version);
}
QString noteUid(int slot) { return QStringLiteral("crash-note-%1").arg(slot); }
QString stickyUid(int slot) { return QStringLiteral("crash-sticky-%1").arg(slot); }
QString prayerUid(int slot) { return QStringLiteral("crash-prayer-%1").arg(slot); }
QString inkUid(int n) { return QStringLiteral("crash-ink-%1").arg(n); }
QString sermonUid(int n) { return QStringLiteral("crash-sermon-%1").arg(n); }
QString sermonFileUid(int n) { return QStringLiteral("crash-sermon-file-%1").arg(n); }
std::vector<InkPoint> inkPoints(int n) {
  std::vector<InkPoint> points;
  // Thousandths, as the store keeps them.
  for (int i = 0; i < 8; ++i) points.emplace_back(((n % 100) * 10 + i) / 1000.0, i * 100 / 1000.0);
  return points;
}
// A document of some size whose bytes say which sermon it belongs to.
QByteArray sermonDocument(int n) { return QByteArray::number(n).repeated(20000 / (1 + QByteArray::number(n).size())); }

// A note of several megabytes, as long notes are: its version in every line.
QString bigNoteBody(int version) {
  return QStringLiteral("big note version %1 · 긴 본문의 한 줄\n").arg(version).repeated(120000);
}
QString wordOf(int n) { return QStringLiteral("crash-word-%1").arg(n); }
QString lessonDate(int n) { return QDate(2000, 1, 1).addDays(n).toString(Qt::ISODate); }
const QString kDeviceId = QStringLiteral("c0ffee0000000001");

// The course records after n lessons ticked: every write holds all before it,
// as the course screens write them.
CourseProgress courseAfter(int n) {
  CourseProgress p;
  for (int i = 0; i < n; ++i) p.done << QStringLiteral("lesson-%1").arg(i);
  p.lesson = n;
  p.notes = QStringLiteral("memo after %1 lessons · 메모").arg(n);
  for (int s = 0; s < n % 40; ++s) p.strokes.push_back({QPointF(0.25, s / 100.0), QPointF(0.5, 0.5)});
  return p;
}
ModernProgress modernAfter(int n) {
  ModernProgress p;
  for (int i = 0; i < n; ++i) {
    p.done << QStringLiteral("unit-%1").arg(i);
    p.stars << QStringLiteral("palabra%1").arg(i);
  }
  p.lesson = n;
  return p;
}
const QString kCourseKey = courseProgressKey(QStringLiteral("grc"));
const QString kModernKey = modernProgressKey(QStringLiteral("es"));
QString quizKey(int n) { return VocabStore::quizScoreKey(QStringLiteral("vocab-en-kjv"), 1 + n / 50, 1 + n % 50); }
int quizScore(int n) { return 40 + n % 61; }

QString personalModuleSource(const QString& dir, int version) {
  const QString path = dir + QStringLiteral("/src/crash-mod-") + QString::number(version) + QStringLiteral(".sqlite");
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile::remove(path);
  auto db = db::Database::open(path, db::OpenMode::ReadWriteCreate);
  db.exec("CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT)");
  db.exec("CREATE TABLE verses (book INTEGER, chapter INTEGER, verse INTEGER, text TEXT)");
  db.prepare("INSERT INTO module_info VALUES ('id', 'crash-mod'), ('type', 'bible'), ('version', ?)")
      .bindAll(QString::number(version))
      .run();
  auto insert = db.prepare("INSERT INTO verses VALUES (1, 1, ?, ?)");
  for (int v = 1; v <= 200; ++v) {
    insert.reset();
    insert.bindAll(v, QStringLiteral("version %1 verse %2").arg(version).arg(v));
    insert.run();
  }
  return path;
}

QCoro::Task<> work(QString dir, QString library, QString usfm) {
  Journal j = readJournal(dir);
  auto settings = openSettingsStore(dir + QStringLiteral("/settings.json"));
  auto user =
      UserDatabase::init(db::Database::open(dir + QStringLiteral("/user.sqlite"), db::OpenMode::ReadWriteCreate));
  // A library given as an http address is downloaded from, its catalogue
  // checked with the key in TARVENE_CRASH_CATALOGUE_KEY (base64); a folder is
  // read as a local source.
  const bool overHttp = library.startsWith(QLatin1String("http://"));
  QNetworkAccessManager http;
  const QByteArray key = QByteArray::fromBase64(qgetenv("TARVENE_CRASH_CATALOGUE_KEY"));
  const auto owned = overHttp ? std::make_unique<ModuleManager>(QUrl(library), &http, dir + QStringLiteral("/modules"), key)
                              : std::make_unique<ModuleManager>(QUrl::fromLocalFile(library), nullptr,
                                                                dir + QStringLiteral("/modules"), QByteArray());
  ModuleManager& manager = *owned;
  manager.loadInstalledModulesNow();
  auto random = QRandomGenerator::securelySeeded();
  for (int round = 0; round < 100000; ++round) {
    switch (random.bounded(22)) {
      case 0:
      case 1: {
        const int n = j.marks;
        user->storeVerseMark(VerseMark{markBook(n), markChapter(n), markVerse(n), true, {}, false, {}, 0,
                                       QDateTime::currentDateTime()});
        note(dir, "mark " + QByteArray::number(n));
        j.marks = n + 1;
        break;
      }
      case 2: {
        const qint64 value = j.setting + 1;
        settings->setInt(QStringLiteral("crashTest"), value);
        settings->waitForWrites();
        note(dir, "setting " + QByteArray::number(value));
        j.setting = value;
        break;
      }
      case 3: {
        const int marks = j.marks;
        QSaveFile file(dir + QStringLiteral("/backup.json"));
        const QByteArray document = user->exportUserData();
        if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() || !file.commit()) std::abort();
        note(dir, "backup " + QByteArray::number(marks));
        j.backupMarks = marks;
        break;
      }
      case 4: {
        // Install (or reinstall) a module of the library folder.
        if (!manager.catalogue()) co_await manager.refreshCatalogue();
        const auto& modules = manager.catalogue()->modules;
        const CatalogueEntry entry = modules[random.bounded(int(modules.size()))];
        if (entry.size > 40 * 1024 * 1024) break;
        if (manager.installedRecord(entry.id)) {
          note(dir, "removing " + entry.id.toUtf8());
          manager.removeInstalledModule(entry.id);
        }
        auto preparing = manager.prepareDownloads(entry, {}, {});
        const auto staged = co_await std::move(preparing);
        manager.commitDownloads(staged);
        for (const auto& s : staged) note(dir, "installed " + s.entry.id.toUtf8());
        break;
      }
      case 5: {
        // An update of a personal module: its file is replaced in place.
        const int version = j.moduleVersion + 1;
        auto importing = importModuleFile(manager, personalModuleSource(dir, version), {}, {}, {}, {});
        co_await std::move(importing);
        note(dir, "module " + QByteArray::number(version));
        if (!j.installed.contains(QStringLiteral("crash-mod"))) note(dir, "installed crash-mod");
        j.moduleVersion = version;
        j.installed << QStringLiteral("crash-mod");
        break;
      }
      case 6: {
        bibleimport::BibleImportTarget target;
        target.modulesDir = manager.modulesDir();
        target.isIdKnown = [&manager](const QString& id) { return manager.installedRecord(id) != nullptr; };
        target.record = [&manager](const bibleimport::BibleImportResult& r) -> QCoro::Task<> {
          InstalledModule record{r.id,
                                 r.version,
                                 QStringLiteral("bible"),
                                 r.relativeFile,
                                 r.sha256,
                                 r.language,
                                 true,
                                 TitleMap{{QStringLiteral("en"), r.name}}};
          manager.addLocal(record);
          co_return;
        };
        bibleimport::BibleImportOptions options;
        options.name = QStringLiteral("Crash");
        auto importing = bibleimport::importBibleFile(usfm, options, target);
        const auto result = co_await std::move(importing);
        note(dir, "installed " + result.id.toUtf8());
        break;
      }
      case 8: {
        const int slot = random.bounded(kSlots);
        const int version = j.versions["note"][slot] + 1;
        Note n = user->findNoteByUid(noteUid(slot)).value_or(initNote());
        n.uid = noteUid(slot);
        n.title = QStringLiteral("crash %1").arg(slot);
        n.body = slotText("note", slot, version);
        n.rich = std::nullopt;
        n.updated = QDateTime::currentDateTime();
        if (!user->storeNote(n, {{43, 3, slot + 1, slot + 1}})) std::abort();
        note(dir, "note " + QByteArray::number(slot) + " " + QByteArray::number(version));
        j.versions["note"][slot] = version;
        break;
      }
      case 9: {
        const int slot = random.bounded(kSlots);
        const int version = j.versions["sticky"][slot] + 1;
        user->upsertSticky(initSticky(2, 1, slot + 1, StickyColor::yellow, slotText("sticky", slot, version),
                                      std::nullopt, stickyUid(slot)));
        note(dir, "sticky " + QByteArray::number(slot) + " " + QByteArray::number(version));
        j.versions["sticky"][slot] = version;
        break;
      }
      case 10: {
        const int n = j.inks;
        InkStroke stroke;
        stroke.uid = inkUid(n);
        stroke.book = 3;
        stroke.chapter = 1 + n % 20;
        stroke.verse = 1;
        stroke.color = 0xff336699;
        stroke.points = inkPoints(n);
        stroke.created = QDateTime::currentDateTime();
        user->insertInkStroke(stroke);
        note(dir, "ink " + QByteArray::number(n));
        j.inks = n + 1;
        break;
      }
      case 11: {
        const int slot = random.bounded(kSlots);
        const int version = j.versions["prayer"][slot] + 1;
        PrayerStore prayers(user->connection());
        Prayer p = prayers.getPrayer(prayerUid(slot)).value_or(Prayer{});
        p.uid = prayerUid(slot);
        p.title = QStringLiteral("crash %1").arg(slot);
        p.ko = slotText("prayer", slot, version);
        if (p.created == 0) p.created = prayerNow();
        p.updated = prayerNow();
        prayers.savePrayer(p);
        note(dir, "prayer " + QByteArray::number(slot) + " " + QByteArray::number(version));
        j.versions["prayer"][slot] = version;
        break;
      }
      case 12: {
        // A sermon taken from documents: the row and its attachment together.
        const int n = j.sermons;
        SermonStore sermons(user->connection());
        Sermon sermon;
        sermon.uid = sermonUid(n);
        sermon.title = QStringLiteral("crash sermon %1").arg(n);
        sermon.date = QStringLiteral("2026-12-16");
        sermon.external = true;
        sermon.created = sermon.updated = QDateTime::currentDateTime();
        sermons.saveSermonWithFiles(sermon, {ImportDocument{sermonDocument(n), QStringLiteral("s-%1.txt").arg(n),
                                                           sermonFileUid(n)}});
        note(dir, "sermon " + QByteArray::number(n));
        j.sermons = n + 1;
        break;
      }
      case 13: {
        // A plan day read, and the same day of the reading chart listened to.
        const int n = j.planDays;
        user->setPlanDayDone(QStringLiteral("crash-plan"), n + 1, true, QStringLiteral("kjv"));
        user->setPlanDayDone(QStringLiteral("chart-listen"), n + 1, true, std::nullopt, QStringLiteral("listen"));
        note(dir, "plan " + QByteArray::number(n));
        j.planDays = n + 1;
        break;
      }
      case 14: {
        const int n = j.vocab;
        user->upsertVocab(initVocabEntry(QStringLiteral("en"), wordOf(n), std::nullopt, QStringLiteral("낱말")));
        note(dir, "vocab " + QByteArray::number(n));
        j.vocab = n + 1;
        break;
      }
      case 15: {
        const int n = j.lessons;
        user->insertDailyLesson({lessonDate(n), QStringLiteral("en"), QStringLiteral("For God so loved the world"),
                                 QStringLiteral("하나님이 세상을 이처럼 사랑하사"),
                                 {{QStringLiteral("world"), QString(), QStringLiteral("세상")}}, {43, 3, 16}, 1});
        note(dir, "lesson " + QByteArray::number(n));
        j.lessons = n + 1;
        break;
      }
      case 16: {
        // A sync round through a shared folder: the own file written, a peer's merged.
        const QString folder = dir + QStringLiteral("/sync");
        QDir().mkpath(folder);
        SyncTarget target{std::make_shared<FolderTransport>(folder), {kDeviceId, QStringLiteral("Linux · crash"), std::nullopt}, {}};
        auto round = runSyncRound(std::move(target), user);
        co_await std::move(round);
        note(dir, "sync 1");
        break;
      }
      case 17: {
        // Restoring the last backup merges it into what is there.
        QFile file(dir + QStringLiteral("/backup.json"));
        if (!file.open(QIODevice::ReadOnly)) break;
        user->importUserData(file.readAll());
        note(dir, "restore 1");
        break;
      }
      case 18: {
        const int version = j.bigNote + 1;
        Note n = user->findNoteByUid(QStringLiteral("crash-big-note")).value_or(initNote());
        n.uid = QStringLiteral("crash-big-note");
        n.title = QStringLiteral("crash big note");
        n.body = bigNoteBody(version);
        n.rich = std::nullopt;
        n.updated = QDateTime::currentDateTime();
        if (!user->storeNote(n, {{19, 23, 1, 6}})) std::abort();
        note(dir, "bignote " + QByteArray::number(version));
        j.bigNote = version;
        break;
      }
      case 19: {
        // A lesson ticked in the ancient-language course, its memo and pad written with it.
        const int n = j.course + 1;
        if (!settings->setString(kCourseKey, serializeCourseProgress(courseAfter(n))).result()) std::abort();
        note(dir, "course " + QByteArray::number(n));
        j.course = n;
        break;
      }
      case 20: {
        const int n = j.modern + 1;
        if (!settings->setString(kModernKey, serializeModernProgress(modernAfter(n))).result()) std::abort();
        note(dir, "modern " + QByteArray::number(n));
        j.modern = n;
        break;
      }
      case 21: {
        const int n = j.quizzes;
        settings->setInt(quizKey(n), quizScore(n));
        settings->waitForWrites();
        note(dir, "quiz " + QByteArray::number(n));
        j.quizzes = n + 1;
        break;
      }
      default: {
        // Removing imported Bibles now and then keeps the folder small.
        for (const auto& r : std::vector<InstalledModule>(manager.installed()))
          if (r.id.startsWith(QStringLiteral("my-crash")) && random.bounded(2) == 0) {
            note(dir, "removing " + r.id.toUtf8());
            manager.removeInstalledModule(r.id);
            note(dir, "removed " + r.id.toUtf8());
          }
        break;
      }
    }
  }
}

int failures = 0;
void fail(const QString& what) {
  std::fprintf(stderr, "LOST: %s\n", qPrintable(what));
  ++failures;
}

int check(const QString& dir) {
  // Removals are journalled before and after: an id is expected only when it
  // was installed after its last removal began.
  Journal j = readJournal(dir);
  {
    QFile file(dir + QStringLiteral("/journal.txt"));
    if (file.open(QIODevice::ReadOnly)) {
      std::map<QString, int> state;  // 1 installed, 0 removing or removed
      for (const QByteArray& raw : file.readAll().split('\n')) {
        const QList<QByteArray> f = raw.trimmed().split(' ');
        if (f.size() < 2) continue;
        if (f[0] == "installed") state[QString::fromUtf8(f[1])] = 1;
        if (f[0] == "removing" || f[0] == "removed") state[QString::fromUtf8(f[1])] = 0;
      }
      j.installed.clear();
      for (const auto& [id, s] : state)
        if (s == 1) j.installed << id;
    }
  }
  auto settings = SettingsStore::load(dir + QStringLiteral("/settings.json"));
  if (settings->getInt(QStringLiteral("crashTest")).value_or(-1) < j.setting)
    fail(QStringLiteral("setting %1").arg(j.setting));
  // A course record holds the journalled lessons or one more whose journal
  // line the kill took, and reads as it was written.
  if (j.course > 0) {
    try {
      const CourseProgress p = parseCourseProgress(settings->getString(kCourseKey).value_or(QString()), 100000);
      const int n = static_cast<int>(p.done.size());
      if ((n != j.course && n != j.course + 1) || p != courseAfter(n))
        fail(QStringLiteral("ancient course after %1 lessons (%2 read)").arg(j.course).arg(n));
    } catch (const std::exception& e) {
      fail(QStringLiteral("ancient course record: ") + QString::fromUtf8(e.what()));
    }
  }
  if (j.modern > 0) {
    try {
      const ModernProgress p = parseModernProgress(settings->getString(kModernKey).value_or(QString()), 100000);
      const int n = static_cast<int>(p.done.size());
      if ((n != j.modern && n != j.modern + 1) || p != modernAfter(n))
        fail(QStringLiteral("modern course after %1 lessons (%2 read)").arg(j.modern).arg(n));
    } catch (const std::exception& e) {
      fail(QStringLiteral("modern course record: ") + QString::fromUtf8(e.what()));
    }
  }
  for (int n = 0; n < j.quizzes; ++n)
    if (settings->getInt(quizKey(n)) != quizScore(n)) fail(QStringLiteral("quiz score %1").arg(n));
  try {
    auto user =
        UserDatabase::init(db::Database::open(dir + QStringLiteral("/user.sqlite"), db::OpenMode::ReadWriteCreate));
    {
      auto st = user->connection().prepare("PRAGMA integrity_check");
      if (!st.step() || st.text(0) != QStringLiteral("ok"))
        fail(QStringLiteral("user database integrity: ") + (st.isNull(0) ? QString() : st.text(0)));
    }
    for (int n = 0; n < j.marks; ++n)
      if (!user->findVerseMark(markBook(n), markChapter(n), markVerse(n))) fail(QStringLiteral("mark %1").arg(n));
    // A slot holds the journalled version or a later one whose journal line
    // the kill took, and reads exactly as written.
    const auto holds = [](const char* kind, int slot, int version, const std::optional<QString>& text) {
      for (int v = version; v <= version + 1; ++v)
        if (text == slotText(kind, slot, v)) return true;
      fail(QStringLiteral("%1 %2 version %3: %4").arg(QLatin1String(kind)).arg(slot).arg(version).arg(text.value_or("none")));
      return false;
    };
    for (const auto& [slot, version] : j.versions["note"]) {
      const auto n = user->findNoteByUid(noteUid(slot));
      holds("note", slot, version, n ? std::optional(n->body) : std::nullopt);
    }
    std::map<QString, QString> stickies;
    for (const Sticky& s : user->listStickies()) stickies[s.uid] = s.text;
    for (const auto& [slot, version] : j.versions["sticky"]) {
      const auto it = stickies.find(stickyUid(slot));
      holds("sticky", slot, version, it == stickies.end() ? std::nullopt : std::optional(it->second));
    }
    PrayerStore prayers(user->connection());
    for (const auto& [slot, version] : j.versions["prayer"]) {
      const auto p = prayers.getPrayer(prayerUid(slot));
      holds("prayer", slot, version, p ? std::optional(p->ko) : std::nullopt);
    }
    std::map<QString, InkStroke> strokes;
    for (const InkStroke& s : user->allInkStrokes()) strokes[s.uid] = s;
    for (int n = 0; n < j.inks; ++n) {
      const auto it = strokes.find(inkUid(n));
      if (it == strokes.end() || it->second.points != inkPoints(n)) fail(QStringLiteral("ink %1").arg(n));
    }
    SermonStore sermons(user->connection());
    for (int n = 0; n < j.sermons; ++n) {
      if (!sermons.getSermon(sermonUid(n))) fail(QStringLiteral("sermon %1").arg(n));
      if (sermons.readSermonFileData(sermonFileUid(n)) != sermonDocument(n))
        fail(QStringLiteral("the document of sermon %1").arg(n));
    }
    for (int n = 0; n < j.planDays; ++n)
      for (const char* plan : {"crash-plan", "chart-listen"}) {
        auto st = user->connection().prepare("SELECT 1 FROM plan_progress WHERE plan = ? AND day = ?");
        st.bindAll(QString::fromLatin1(plan), n + 1);
        if (!st.step()) fail(QStringLiteral("%1 day %2").arg(QLatin1String(plan)).arg(n + 1));
      }
    for (int n = 0; n < j.vocab; ++n)
      if (!user->findVocab(QStringLiteral("en"), wordOf(n))) fail(QStringLiteral("vocabulary word %1").arg(n));
    for (int n = 0; n < j.lessons; ++n) {
      auto st = user->connection().prepare("SELECT 1 FROM daily_lessons WHERE date = ? AND language = 'en'");
      st.bindAll(lessonDate(n));
      if (!st.step()) fail(QStringLiteral("daily lesson %1").arg(n));
    }
    if (j.bigNote > 0) {
      const auto n = user->findNoteByUid(QStringLiteral("crash-big-note"));
      if (!n || (n->body != bigNoteBody(j.bigNote) && n->body != bigNoteBody(j.bigNote + 1)))
        fail(QStringLiteral("large note version %1").arg(j.bigNote));
    }
  } catch (const std::exception& e) {
    fail(QStringLiteral("user database: ") + QString::fromUtf8(e.what()));
  }
  // The own sync file, when there is one, is a whole document.
  const QString ownSync = dir + QStringLiteral("/sync/") + ownSyncFileName({kDeviceId, QString(), std::nullopt});
  if (QFile::exists(ownSync)) {
    QFile file(ownSync);
    try {
      if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("unreadable");
      const QByteArray text = decodeSyncPayload({QStringLiteral("0000000000000000"), QString(), std::nullopt},
                                                QFileInfo(ownSync).fileName(), file.readAll());
      (void)UserDatabase::decodeUserDocument(text);
    } catch (const std::exception& e) {
      fail(QStringLiteral("own sync file: ") + QString::fromUtf8(e.what()));
    }
  }
  if (j.backupMarks >= 0) {
    QFile file(dir + QStringLiteral("/backup.json"));
    try {
      if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing");
      auto memory = UserDatabase::init(db::Database::openMemory());
      if (memory->importUserData(file.readAll()).marks < j.backupMarks)
        fail(QStringLiteral("backup holds fewer than %1 marks").arg(j.backupMarks));
    } catch (const std::exception& e) {
      fail(QStringLiteral("backup: ") + QString::fromUtf8(e.what()));
    }
  }
  ModuleManager manager(QUrl(QStringLiteral("file:///nowhere/")), nullptr, dir + QStringLiteral("/modules"),
                        QByteArray());
  try {
    manager.loadInstalledModulesNow();
  } catch (const std::exception& e) {
    fail(QStringLiteral("registry: ") + QString::fromUtf8(e.what()));
  }
  if (manager.takeRecoveryNotice()) fail(QStringLiteral("the registry had to be recovered"));
  for (const QString& id : j.installed) {
    const InstalledModule* r = manager.installedRecord(id);
    if (!r) {
      fail(QStringLiteral("module ") + id);
      continue;
    }
    // The file is byte for byte the one recorded. (SQLite 3.40's own checks
    // misread the NOT NULL columns of WITHOUT ROWID tables, as in topics-nave.)
    QFile file(manager.moduleFilePath(*r));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file) ||
        QString::fromLatin1(hash.result().toHex()) != r->sha256)
      fail(QStringLiteral("module file of ") + id);
  }
  // What the registry says of a module is what its file says of itself.
  for (const InstalledModule& r : manager.installed()) {
    try {
      auto db = db::Database::open(manager.moduleFilePath(r), db::OpenMode::Untrusted);
      const auto version = db.scalarText("SELECT value FROM module_info WHERE key = 'version'");
      if (version && *version != r.version)
        fail(QStringLiteral("registry says %1 %2, its file %3").arg(r.id, r.version, *version));
    } catch (const std::exception& e) {
      fail(QStringLiteral("module file of ") + r.id + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
  }
  // The start sweeps what a kill left half-written.
  for (QDirIterator it(dir + QStringLiteral("/modules"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString path = it.next();
    if (path.endsWith(QLatin1String(".part")) || path.endsWith(QLatin1String(".tmp")))
      fail(QStringLiteral("left behind: ") + path);
  }
  if (j.moduleVersion > 0) {
    const InstalledModule* r = manager.installedRecord(QStringLiteral("crash-mod"));
    if (!r || r->version.toInt() < j.moduleVersion)
      fail(QStringLiteral("personal module version %1").arg(j.moduleVersion));
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 5 && args[1] == QStringLiteral("work")) {
    auto task = work(args[2], args[3], args[4]);
    QCoro::waitFor(task);
    return 0;
  }
  if (args.size() >= 3 && args[1] == QStringLiteral("check")) return check(args[2]);
  std::fprintf(stderr, "usage: crash_driver work DIR LIBRARY USFM | crash_driver check DIR\n");
  return 2;
}
