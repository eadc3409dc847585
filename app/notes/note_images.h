#pragma once
// Pictures in notes: their bytes are rows of note_images, the rich body names
// them as "tarvene-img:" + row id. A pasted picture's row is written at once,
// before the note is next stored; a store prunes the rows the body no longer names.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "userdb/note_records.h"

namespace tarvene {

class AppController;
class UserDatabase;

inline constexpr QLatin1StringView kNoteImageScheme{"tarvene-img:"};

// Stores the bytes as they are for the note and returns their source text.
QString addNoteImage(UserDatabase& userDb, const QString& noteUid, const QByteArray& bytes);
// The bytes of a source ("tarvene-img:" + id, or the bare id), or none.
std::optional<QByteArray> loadNoteImage(UserDatabase& userDb, const QString& source);
// Pictures a note shows: its own ("tarvene-img:…"), or a data:image/ address of
// at most this many characters (a longer one is not loaded, in the editor or the export).
inline constexpr qsizetype kMaxDataImageSourceLength = 524288;
bool isShowableImageSource(const QString& source);
// The bytes of a showable source: the stored row, or a ";base64" data address
// decoded; none for anything else, a missing row or malformed Base64.
std::optional<QByteArray> imageBytesOfSource(UserDatabase* userDb, const QString& source);
// Every "tarvene-img:…" source the rich body names.
QSet<QString> referencedImageSources(const std::optional<QString>& rich);
// Deletes the note's rows whose source is not referenced; reads ids only.
void pruneNoteImages(UserDatabase& userDb, const QString& noteUid, const QSet<QString>& referenced);

// What the editor's body calls with a pasted picture: stores it for the note
// being edited and returns the source to embed.
using NoteImageHook = std::function<QString(const QByteArray& bytes)>;
NoteImageHook noteImageHook(UserDatabase& userDb, QString noteUid);

// Every store of the editor: saveNoteWithRefs, then the pictures the body no
// longer names are deleted (also when the note was deleted as blank).
std::optional<Note> saveNoteAndPruneImages(AppController& controller, const Note& note);

}  // namespace tarvene
