/*
 * Ties the pictures in a note's rich body to database rows through one shared prefix. A pasted
 * picture goes through the hook into a row, and its prefixed id is the source the body embeds. On
 * a store the body is scanned for such sources, and the note's rows not among them are deleted.
 */
#include "notes/note_images.h"

#include <QRegularExpression>

#include "core/app_controller.h"
#include "notes/note_store.h"
#include "userdb/user_database.h"

namespace tarvene {

QString addNoteImage(UserDatabase& userDb, const QString& noteUid, const QByteArray& bytes) {
  return kNoteImageScheme + userDb.insertNoteImage(noteUid, bytes);
}

std::optional<QByteArray> loadNoteImage(UserDatabase& userDb, const QString& source) {
  const QString id = source.startsWith(kNoteImageScheme) ? source.mid(kNoteImageScheme.size()) : source;
  return userDb.noteImageData(id);
}

bool isShowableImageSource(const QString& source) {
  return source.startsWith(kNoteImageScheme) ||
         (source.startsWith(QLatin1String("data:image/")) && source.size() <= kMaxDataImageSourceLength);
}

std::optional<QByteArray> imageBytesOfSource(UserDatabase* userDb, const QString& source) {
  if (!isShowableImageSource(source)) return std::nullopt;
  if (source.startsWith(kNoteImageScheme)) {
    if (!userDb) return std::nullopt;
    return loadNoteImage(*userDb, source);
  }
  const qsizetype comma = source.indexOf(QLatin1Char(','));
  // Only the part before the first comma counts: data:image/png;base64,AAAA is decoded,
  // data:image/png,AAAA gives none.
  if (comma < 0 || !source.left(comma).endsWith(QLatin1String(";base64"))) return std::nullopt;
  auto decoded =
      QByteArray::fromBase64Encoding(source.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return std::move(decoded.decoded);
}

QSet<QString> referencedImageSources(const std::optional<QString>& rich) {
  QSet<QString> sources;
  if (!rich) return sources;
  // Repeats the text of kNoteImageScheme and expects ids in lowercase hex: an id with another
  // character would match cut short, and the prune would delete a row still in use.
  static const QRegularExpression pattern(QStringLiteral("tarvene-img:[0-9a-f]+"));
  for (auto it = pattern.globalMatch(*rich); it.hasNext();) sources.insert(it.next().captured(0));
  return sources;
}

void pruneNoteImages(UserDatabase& userDb, const QString& noteUid, const QSet<QString>& referenced) {
  for (const QString& id : userDb.noteImageIds(noteUid))
    if (!referenced.contains(kNoteImageScheme + id)) userDb.deleteNoteImage(id);
}

NoteImageHook noteImageHook(UserDatabase& userDb, QString noteUid) {
  // The uid is owned by the hook, the database only referenced, so the database must outlive the
  // hook.
  return
      [&userDb, noteUid = std::move(noteUid)](const QByteArray& bytes) { return addNoteImage(userDb, noteUid, bytes); };
}

std::optional<Note> saveNoteAndPruneImages(AppController& controller, const Note& note) {
  auto stored = saveNoteWithRefs(controller, note);
  // Runs after the save, so a save that throws leaves the rows alone. A note without a rich body
  // gives an empty set, and all its rows go.
  pruneNoteImages(*controller.userDatabase, note.uid, referencedImageSources(note.rich));
  return stored;
}

}  // namespace tarvene
