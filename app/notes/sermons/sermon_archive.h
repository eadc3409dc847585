#pragma once
// What the sermon archive page shows: the filter, search and order of the
// archive, kept out of the widget so tests drive it without a window.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "notes/sermons/sermon_store.h"

namespace tarvene {

class AppController;
class UserDatabase;

enum class SermonFilter { all, external, own, favorite };
enum class SermonSort { recent, date, title };

struct SermonQuery {
  SermonFilter filter = SermonFilter::all;
  std::optional<QString> category;  // none = every category
  QString search;
  SermonSort order = SermonSort::recent;
};

// The linked note's display title when the note exists, else the sermon's own title.
QString sermonDisplayTitle(UserDatabase& userDb, const Sermon& sermon);
// "외부 설교안" or "직접 작성", localized.
QString sermonKindLabel(const Sermon& sermon);
// The record with favourite and/or title replaced and updated stamped now.
Sermon copySermonWith(const Sermon& sermon, std::optional<bool> favorite, std::optional<QString> title = {});
// yyyy-mm-dd of a time.
QString isoDatePart(const QDateTime& time);
// "kind · date · author · category · reference", empty parts left out.
QString sermonSubtitle(const Sermon& sermon);

struct SermonArchiveView {
  std::vector<Sermon> archive;      // latest updated first
  QStringList categories;           // distinct, non-empty, ascending by code units
  std::optional<QString> category;  // the choice, cleared when it is gone
  std::vector<Sermon> shown;
  std::vector<QString> shownTitles;  // sermonDisplayTitle of each shown row
};

// Reads the archive and applies the query. Titles and note bodies come from the
// user database; attachment names from the store.
SermonArchiveView buildSermonArchive(UserDatabase& userDb, SermonStore& store, const SermonQuery& query);

// The store attached to the user database, or null before it opens.
SermonStore* sermonStoreOf(UserDatabase* userDb);

// The writes the screens make, each through the attached store: the write,
// then sermonChanged(uid) and a sync. Without a store they throw
// std::runtime_error; a store error reaches the caller and nothing after it runs.
void saveSermon(AppController& controller, const Sermon& sermon);
void saveSermonWithFiles(AppController& controller, const Sermon& sermon, const std::vector<ImportDocument>& documents);
void attachFilesToSermon(AppController& controller, const QString& sermonUid,
                         const std::vector<ImportDocument>& documents);
void deleteSermonFile(AppController& controller, const QString& sermonUid, const QString& fileUid);
void deleteSermon(AppController& controller, const QString& uid);

}  // namespace tarvene
