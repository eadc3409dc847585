#pragma once
// The sermon archive: sermon records, their attached documents and the
// tombstones of deleted sermons and attachments, in three tables of the user
// database. It shares the user database's connection and never closes it.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "userdb/attached_store.h"

namespace tarvene {

struct Sermon {
  QString uid;
  QString title;
  QString date;  // yyyy-mm-dd as the screens write it
  QString author;
  QString category;
  QString reference;
  QString source;
  QString memo;
  std::optional<QString> note;  // uid of the linked note
  bool external = false;        // made from imported documents
  bool favorite = false;
  QDateTime created;
  QDateTime updated;
};

// One attachment as the detail page lists it; the bytes are not read.
struct SermonFile {
  QString uid;
  QString sermon;
  QString name;
  qint64 size = 0;
  QString created;
};

// size / 1024 with two decimals and " KB" (1536 bytes: "1.50 KB").
QString sermonFileSizeLabel(qint64 bytes);

// "uid", "title", "date", "external", "author", "category", "reference",
// "source", "memo", "note", "favorite", "created", "updated".
nlohmann::ordered_json sermonToJson(const Sermon& sermon);
// TypeError for a required member that is missing or not a text, FormatError
// for an unreadable time.
Sermon parseSermon(const nlohmann::json& object);

// The documents that may be attached, by extension.
const QStringList& sermonDocumentExtensions();
// The text after the last full stop, in lower case; empty without one.
QString fileExtensionOf(const QString& name);
bool isSermonDocument(const QString& name);

// The largest attachment: 50 MiB; the largest total of one import or attach choice: 100 MiB.
inline constexpr qint64 kMaxSermonFileBytes = 52'428'800;
inline constexpr qint64 kMaxSermonBatchBytes = 104'857'600;

// One picked file, read and ready to store.
struct ImportDocument {
  QByteArray data;
  QString name;  // without folders
  QString uid;   // of the attachment row
};

class SermonStore : public AttachedStore {
 public:
  // Runs the store's CREATE statements; they change nothing on a second run.
  explicit SermonStore(db::Database& db);

  // Every readable sermon, latest `updated` first. A stored content that cannot
  // be read is left out and logged, so one damaged row does not hide the rest.
  std::vector<Sermon> listSermons();
  std::optional<Sermon> getSermon(const QString& uid);
  // std::invalid_argument "A sermon needs a title" for an empty uid or a blank title.
  void saveSermon(const Sermon& sermon);
  void addSermonTombstone(const QString& kind, const QString& uid, const QDateTime& time);
  std::optional<QDateTime> sermonTombstoneTime(const QString& kind, const QString& uid);
  // A sermon's attachments, oldest first.
  std::vector<SermonFile> listSermonFiles(const QString& sermonUid);
  std::optional<QByteArray> readSermonFileData(const QString& uid);
  // Removes one attachment and leaves its "file" tombstone; the sermon's updated stays.
  void deleteSermonFile(const QString& uid);
  // Removes the sermon and its attachments and leaves a "sermon" tombstone, all
  // or nothing. The linked note is the user's and stays.
  void deleteSermon(const QString& uid);
  // Checks every document first (std::invalid_argument "Unsupported or
  // oversized document"), then stores the sermon and all documents together or
  // nothing.
  void saveSermonWithFiles(const Sermon& sermon, const std::vector<ImportDocument>& documents);
  // Adds documents to a stored sermon and stamps its updated; std::invalid_argument
  // "Unknown sermon" when there is none.
  void attachFilesToSermon(const QString& sermonUid, const std::vector<ImportDocument>& documents);

  // The three export members: "sermons", "sermon_files", "sermon_deleted".
  nlohmann::ordered_json exportSermons();
  // Returns the rows left out.
  int mergeSermons(const nlohmann::json& document);

  void exportInto(nlohmann::ordered_json& document) override;
  int mergeFrom(const nlohmann::json& document) override;

 private:
  void mergeTombstone(const nlohmann::json& row, const QDateTime& now);
  void mergeSermon(const nlohmann::json& row, const QDateTime& now);
  void mergeFile(const nlohmann::json& row, const QDateTime& now);

  db::Database& db_;
};

// Lets the user database attach the sermon store when it opens.
void attachSermonStore();

}  // namespace tarvene
