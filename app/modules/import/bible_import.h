#pragma once
// Turning a user's own Bible file (USFM, OSIS, verse lists, MySword, e-Sword,
// MyBible, zips of USFM or OSIS) into a personal Bible module.
//
// The registry calls importBibleFile: it checks the file, picks id, name,
// language and version, reads and writes in a background worker, and hands
// the finished module to `record` (the registry's addLocal). A failed import
// leaves neither a module file nor a ".part" behind.
#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

#include "core/background_work.h"
#include "modules/import/parsed_bible.h"
#include "modules/import/text_bible_reader.h"

namespace tarvene::bibleimport {

inline constexpr qint64 kMaxBibleFileBytes = 209715200;  // 200 MiB

struct BibleImportOptions {
  QString name;                        // empty: from the file name
  QString language;                    // empty: "mul"
  std::optional<QString> requestedId;  // a rights-required catalogue entry the file provides
  ExtraBookNames extraBookNames;
};

struct BibleImportResult {
  QString id;
  QString name;
  QString format;
  int books = 0;
  int verses = 0;
  int skipped = 0;
  // What the registry records.
  QString version;
  QString language;
  QString relativeFile;           // "bible/<id>.sqlite" below the modules folder
  QString filePath;               // absolute
  QString sha256;                 // 64 lower-case hexadecimal digits
  QMap<QString, QString> titles;  // {"ko": name, "en": name}
};

// What the module registry lends the import.
struct BibleImportTarget {
  QString modulesDir;
  // True for an id that is installed or listed in the loaded catalogue.
  std::function<bool(const QString& id)> isIdKnown;
  // Records the module once its file is in place; when it throws, the file is
  // deleted and the error passes on.
  std::function<QCoro::Task<>(const BibleImportResult& result)> record;
  // Set to stop the worker; the import then fails with its cancel message.
  CancelFlag cancel;
};

// Share of the work done (0 to 1), delivered on the caller's event loop.
using BibleImportProgress = std::function<void(double fraction)>;

QCoro::Task<BibleImportResult> importBibleFile(QString sourcePath, BibleImportOptions options, BibleImportTarget target,
                                               BibleImportProgress progress = {});

// The message to the worker: plain values only.
struct BibleImportRequest {
  QString sourcePath;
  QString targetPath;
  QString id;
  QString name;
  QString language;
  QString version;
  QString createdAt;
  QString uiLanguage;  // "ko", "en" or "zh"
  ExtraBookNames extraBookNames;
  CancelFlag cancel;
};

struct BibleImportWorkerResult {
  int books = 0;
  QString format;
  QString sha256;
  int skipped = 0;
  int verses = 0;
};

// The worker's job: parse, write "<target>.part", hash, move into place.
BibleImportWorkerResult runBibleImport(const BibleImportRequest& request,
                                       const std::function<void(double)>& progress = {});

// Reads any accepted Bible file; refuses a file from which no verse comes.
ParsedBible parseBibleFile(const QString& path, const ExtraBookNames& extraBookNames);
// The text branch: USFM, OSIS or a verse list, told by name and content.
ParsedBible parseBibleText(const QString& fileName, const QString& text, const ExtraBookNames& extraBookNames);

QString defaultBibleName(const QString& path);

// What a Bible text says of itself near its start: the OSIS work title and
// xml:lang, or the title after the book code of a USFM \id line. The import
// dialog proposes these before falling back to the file name and the UI
// language. The language is a two-letter code where the file gives a known one.
struct DeclaredBibleInfo {
  QString name;
  QString language;
};
DeclaredBibleInfo declaredBibleInfo(const QString& path);
DeclaredBibleInfo declaredBibleInfoOfText(const QString& head);
// "my-" and a slug of the name, made unique with "-2", "-3" …
QString personalModuleId(const QString& name, const std::function<bool(const QString&)>& isTaken);
// 2025.3.7.091502
QString importVersionStamp(const QDateTime& time);
// 2025-03-07T09:15:02.123 (local, no zone)
QString importTimestamp(const QDateTime& time);

// Whether a picked file is a module file (gzip, or SQLite with module_info),
// or a zip holding one; such files go to the module-file import instead.
bool isModuleFile(const QString& path);
bool zipHasModuleFile(const QString& path);

}  // namespace tarvene::bibleimport
