/*
 * Works out what the sermon archive shows and carries out the writes its screens ask for.
 * buildSermonArchive() reads the whole archive, filters and searches it with the linked notes'
 * titles and texts, and returns rows with their titles. The writing functions all go through
 * writeSermon(), which finds the attached store, runs the write and only then announces the sermon
 * and schedules a sync.
 */
#include "notes/sermons/sermon_archive.h"

#include <algorithm>

#include <stdexcept>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/text_excerpt.h"
#include "notes/note_links.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

// Callers take an empty result as the sign to fall back on the sermon's own title.
std::optional<Note> linkedNote(UserDatabase& userDb, const Sermon& sermon) {
  return userDb.findNoteByUid(sermon.note.value_or(QString()));
}

}  // namespace

QString sermonDisplayTitle(UserDatabase& userDb, const Sermon& sermon) {
  // The note's title wins, so renaming the note renames the sermon on screen without a write to
  // the sermon.
  if (const auto note = linkedNote(userDb, sermon)) return noteDisplayTitle(*note);
  return sermon.title;
}

QString sermonKindLabel(const Sermon& sermon) {
  return sermon.external ? localize("외부 설교안") : localize("직접 작성");
}

// An argument left empty keeps the old value, while updated is stamped in either case. Starring a
// sermon therefore moves it to the front of an archive read latest first.
Sermon copySermonWith(const Sermon& sermon, std::optional<bool> favorite, std::optional<QString> title) {
  Sermon copy = sermon;
  if (favorite) copy.favorite = *favorite;
  if (title) copy.title = *title;
  copy.updated = recordNow();
  return copy;
}

// Keeps what stands before the first T; a text without one would come back whole.
QString isoDatePart(const QDateTime& time) { return formatDateTime(time).section(u'T', 0, 0); }

QString sermonSubtitle(const Sermon& s) {
  QStringList parts;
  // The kind label always leads; a sermon with only an author and a reference gives three parts
  // and two dots.
  for (const QString& part : {sermonKindLabel(s), s.date, s.author, s.category, s.reference})
    if (!part.isEmpty()) parts << textExcerpt(part);
  return parts.join(QStringLiteral(" · "));
}

// Null for a missing database, for one without a sermon store and for a store of another class.
SermonStore* sermonStoreOf(UserDatabase* userDb) {
  return userDb ? dynamic_cast<SermonStore*>(userDb->sermonStore().get()) : nullptr;
}

namespace {

// Runs one write on the controller's store, then tells the screens and asks for a sync.
template <typename Write>
void writeSermon(AppController& controller, const QString& uid, Write write) {
  SermonStore* store = sermonStoreOf(controller.userDatabase.get());
  if (!store) throw std::runtime_error("No sermon store");
  // An exception leaves from here, so a failed write is neither announced nor synced.
  write(*store);
  Q_EMIT notices(controller).sermonChanged(uid);
  controller.scheduleSync();
}

}  // namespace

void saveSermon(AppController& controller, const Sermon& sermon) {
  writeSermon(controller, sermon.uid, [&](SermonStore& store) { store.saveSermon(sermon); });
}

void saveSermonWithFiles(AppController& controller, const Sermon& sermon, const std::vector<ImportDocument>& documents) {
  writeSermon(controller, sermon.uid, [&](SermonStore& store) { store.saveSermonWithFiles(sermon, documents); });
}

void attachFilesToSermon(AppController& controller, const QString& sermonUid,
                         const std::vector<ImportDocument>& documents) {
  writeSermon(controller, sermonUid, [&](SermonStore& store) { store.attachFilesToSermon(sermonUid, documents); });
}

// The file is found by its own uid; the sermon's uid serves only to name the sermon in the notice.
void deleteSermonFile(AppController& controller, const QString& sermonUid, const QString& fileUid) {
  writeSermon(controller, sermonUid, [&](SermonStore& store) { store.deleteSermonFile(fileUid); });
}

// Sends the same notice as a save, so listeners learn that the sermon is gone by reading the store
// again.
void deleteSermon(AppController& controller, const QString& uid) {
  writeSermon(controller, uid, [&](SermonStore& store) { store.deleteSermon(uid); });
}

SermonArchiveView buildSermonArchive(UserDatabase& userDb, SermonStore& store, const SermonQuery& query) {
  SermonArchiveView view;
  view.archive = store.listSermons();
  // Collected from the whole archive before filtering, so the choice of categories does not shrink
  // with the filter or search.
  for (const Sermon& s : view.archive)
    if (!s.category.isEmpty() && !view.categories.contains(s.category)) view.categories << s.category;
  // Code-unit order, as QString compares.
  std::sort(view.categories.begin(), view.categories.end(), [](const QString& a, const QString& b) { return a < b; });
  if (query.category && view.categories.contains(*query.category)) view.category = query.category;

  const QString needle = query.search.trimmed().toLower();
  std::vector<std::pair<Sermon, QString>> rows;
  for (const Sermon& s : view.archive) {
    // Here continue goes on to the next sermon, while break leaves only the switch.
    switch (query.filter) {
      case SermonFilter::external:
        if (!s.external) continue;
        break;
      case SermonFilter::own:
        if (s.external) continue;
        break;
      case SermonFilter::favorite:
        if (!s.favorite) continue;
        break;
      case SermonFilter::all: break;
    }
    if (view.category && s.category != *view.category) continue;
    const auto note = linkedNote(userDb, s);
    const QString title = note ? noteDisplayTitle(*note) : s.title;
    if (!needle.isEmpty()) {
      // Joined with line breaks so that a match cannot run from one field into the next: "faith"
      // and "hope" do not match "thho". File names are read from the store only when there is
      // something to search for.
      QStringList lines{title, note ? note->body : QString(), s.author, s.category, s.reference, s.source, s.memo};
      for (const SermonFile& file : store.listSermonFiles(s.uid)) lines << file.name;
      if (!lines.join(u'\n').toLower().contains(needle)) continue;
    }
    rows.emplace_back(s, title);
  }
  // Rows start in archive order, so recent needs no sort, and the stable sorts leave equal titles
  // or dates in that order. Dates compare as text in descending order, which puts empty ones last.
  if (query.order == SermonSort::title) {
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  } else if (query.order == SermonSort::date) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first.date > b.first.date; });
  }
  // Both lists grow together: shownTitles[i] belongs to shown[i].
  for (auto& [s, title] : rows) {
    view.shown.push_back(std::move(s));
    view.shownTitles.push_back(std::move(title));
  }
  return view;
}

}  // namespace tarvene
