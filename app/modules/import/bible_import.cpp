#include "modules/import/bible_import.h"

#include <zip.h>

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtConcurrent>
#include <filesystem>
#include <system_error>

#include "core/bounded_file.h"
#include "core/db/sqlite.h"
#include "modules/import/bible_import_error.h"
#include "modules/import/bible_zip_reader.h"
#include "modules/import/markup_text.h"
#include "modules/import/osis_reader.h"
#include "modules/import/personal_bible_writer.h"
#include "modules/import/sqlite_bible_reader.h"
#include "modules/import/usfm_reader.h"

namespace tarvene::bibleimport {

namespace {

BibleImportError tooLargeError() {
  return BibleImportError(localize("파일이 너무 큽니다 ({0} MB까지)", {QStringLiteral("200")}));
}

// Never past the limit, whatever the size said before: the file may grow, or
// be a device behind a symlink.
QByteArray readWhole(const QString& path) {
  BoundedRead read = readBoundedFile(path, kMaxBibleFileBytes);
  if (read.outcome == BoundedRead::Outcome::tooLarge) throw tooLargeError();
  if (!read.ok())
    throw std::runtime_error("cannot read " + path.toStdString() + ": " +
                             (read.error.isEmpty() ? std::string("not a regular file") : read.error.toStdString()));
  return std::move(read.bytes);
}

QByteArray readHead(const QString& path, qint64 length) {
  // A FIFO would block the open until a writer comes.
  if (!isRegularFile(path)) throw BibleImportError(localize("파일을 찾을 수 없습니다"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
  return file.read(length);
}

// The file's text, decoded piece by piece as it is read: its bytes and its
// text are never held whole at the same time. The decoder carries a character
// cut by a piece's end over to the next. A file that is not UTF-8 is read
// again whole for the UTF-16 forms (or the encoding error).
QString readWholeText(const QString& path) {
  if (!isRegularFile(path)) throw BibleImportError(localize("파일을 찾을 수 없습니다"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
  if (file.size() > kMaxBibleFileBytes) throw tooLargeError();
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  QString text;
  text.reserve(qsizetype(file.size()));  // UTF-8 never takes fewer bytes than UTF-16 units
  QByteArray piece(1 << 20, Qt::Uninitialized);
  qint64 total = 0;
  bool valid = true;
  qint64 got = 0;
  while ((got = file.read(piece.data(), piece.size())) > 0) {
    total += got;
    if (total > kMaxBibleFileBytes) throw tooLargeError();
    text += utf8.decode(QByteArrayView(piece.constData(), qsizetype(got)));
    if (utf8.hasError()) {
      valid = false;
      break;
    }
  }
  if (got < 0) throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
  if (!valid) {
    text = QString();
    file.close();
    return decodeBibleText(readWhole(path));
  }
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

const QByteArray& sqliteMagic() {
  static const QByteArray magic("SQLite format 3\0", 16);
  return magic;
}

bool endsWithAny(const QString& lower, std::initializer_list<const char*> endings) {
  return std::any_of(endings.begin(), endings.end(),
                     [&lower](const char* e) { return lower.endsWith(QLatin1String(e)); });
}

UiLang langFromCode(const QString& code) {
  if (code == QLatin1String("en")) return UiLang::en;
  if (code == QLatin1String("zh")) return UiLang::zh;
  return UiLang::ko;
}

QString sha256Of(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return QString::fromLatin1(hash.result().toHex());
}

// How a worker failure crosses back to the event loop: plain values, raised
// again there as the same kind of error.
struct WorkerOutcome {
  enum class Kind { Ok, Import, Sqlite, Other };
  Kind kind = Kind::Ok;
  BibleImportWorkerResult result;
  QString message;
  int code = 0;
  int extendedCode = 0;
};

WorkerOutcome runGuarded(const BibleImportRequest& request, const std::function<void(double)>& progress) {
  WorkerOutcome outcome;
  try {
    outcome.result = runBibleImport(request, progress);
  } catch (const BibleImportError& e) {
    outcome.kind = WorkerOutcome::Kind::Import;
    outcome.message = e.message();
  } catch (const db::SqliteError& e) {
    outcome.kind = WorkerOutcome::Kind::Sqlite;
    outcome.message = QString::fromStdString(e.what());
    outcome.code = e.code();
    outcome.extendedCode = e.extendedCode();
  } catch (const std::exception& e) {
    outcome.kind = WorkerOutcome::Kind::Other;
    outcome.message = QString::fromStdString(e.what());
  }
  return outcome;
}

[[noreturn]] void raise(const WorkerOutcome& outcome) {
  switch (outcome.kind) {
    case WorkerOutcome::Kind::Import: throw BibleImportError(outcome.message);
    case WorkerOutcome::Kind::Sqlite:
      throw db::SqliteError(outcome.code, outcome.extendedCode, outcome.message.toStdString());
    default: throw std::runtime_error(outcome.message.toStdString());
  }
}

// Progress travels as queued calls to an object of the calling thread, which
// is deleted only after the worker has let go of it.
std::function<void(double)> queuedProgress(const BibleImportProgress& progress) {
  if (!progress) return {};
  std::shared_ptr<QObject> receiver(new QObject, [](QObject* o) { o->deleteLater(); });
  double last = -1.0;
  return [receiver, progress, last](double fraction) mutable {
    if (fraction < 1.0 && fraction - last < 0.01) return;
    last = fraction;
    QMetaObject::invokeMethod(
        receiver.get(), [progress, fraction] { progress(fraction); }, Qt::QueuedConnection);
  };
}

QFuture<WorkerOutcome> startWorker(const BibleImportRequest& request, const BibleImportProgress& progress) {
  return QtConcurrent::run([request, post = queuedProgress(progress)] { return runGuarded(request, post); });
}

}  // namespace

ParsedBible parseBibleText(const QString& fileName, const QString& text, const ExtraBookNames& extraBookNames) {
  const QString lower = fileName.toLower();
  std::unique_ptr<BibleTextReader> reader;
  if (endsWithAny(lower, {".usfm", ".sfm"}) || looksLikeUsfm(text))
    reader = std::make_unique<UsfmReader>();
  else if (endsWithAny(lower, {".xml", ".osis"}) || looksLikeOsis(text))
    reader = std::make_unique<OsisReader>();
  else
    reader = std::make_unique<TextBibleReader>(extraBookNames, lower.endsWith(QLatin1String(".csv")));
  ParsedBible bible{reader->format(), {}, 0};
  reader->parse(bible, text);
  return bible;
}

ParsedBible parseBibleFile(const QString& path, const ExtraBookNames& extraBookNames) {
  const QFileInfo info(path);
  if (info.size() > kMaxBibleFileBytes) throw tooLargeError();
  const QString lower = path.toLower();
  const QByteArray head = readHead(path, 16);
  ParsedBible bible;
  if (head.startsWith(sqliteMagic())) {
    bible = readSqliteBible(path, lower);
  } else if (head.startsWith(QByteArray("PK\x03\x04", 4))) {
    bible = readBibleZip(readWhole(path));
  } else if (endsWithAny(lower, {".bblx", ".mybible", ".sqlite3"})) {
    throw BibleImportError(
        localize("암호화되었거나 읽을 수 없는 성경 파일입니다. 잠기지 않은 파일만 가져올 수 있습니다."));
  } else {
    // Only the text is held while the parse runs, never the file's bytes beside it.
    QString text = readWholeText(path);
    bible = parseBibleText(info.fileName(), text, extraBookNames);
  }
  if (bible.verses.empty())
    throw BibleImportError(localize("성경 구절을 하나도 찾지 못했습니다. 지원하는 형식인지 확인해 주세요."));
  return bible;
}

BibleImportWorkerResult runBibleImport(const BibleImportRequest& request, const std::function<void(double)>& progress) {
  setThreadUiLang(langFromCode(request.uiLanguage));
  const ThreadCancelScope cancelScope(request.cancel);
  auto report = [&progress](double fraction) {
    if (progress) progress(fraction);
  };
  report(0.0);
  const ParsedBible bible = parseBibleFile(request.sourcePath, request.extraBookNames);
  report(0.5);

  const QString part = request.targetPath + QStringLiteral(".part");
  QFile::remove(part);
  BibleImportWorkerResult result;
  try {
    const PersonalBibleInfo info{request.createdAt, request.id,
                                 request.language,  QFileInfo(request.sourcePath).fileName(),
                                 request.name,      request.version};
    writePersonalBible(part, bible, info, [&report](double f) { report(0.5 + 0.45 * f); });
    throwIfImportCancelled();
    result.sha256 = sha256Of(part);
    // Renamed over any older file in one step, so that a kill never leaves neither.
    std::error_code renameError;
    std::filesystem::rename(QFile::encodeName(part).toStdString(), QFile::encodeName(request.targetPath).toStdString(),
                            renameError);
    if (renameError) throw std::runtime_error("cannot move " + part.toStdString() + " into place");
  } catch (...) {
    QFile::remove(part);
    QFile::remove(part + QStringLiteral("-journal"));
    throw;
  }
  result.books = countBooks(bible);
  result.format = bible.format;
  result.skipped = bible.skipped;
  result.verses = int(bible.verses.size());
  report(1.0);
  return result;
}

QString defaultBibleName(const QString& path) {
  QString name = QFileInfo(path).fileName();
  const QString lower = name.toLower();
  if (lower.endsWith(QLatin1String(".bbl.mybible")))
    name.chop(12);
  else if (lower.endsWith(QLatin1String(".sqlite3")))
    name.chop(8);
  else if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0)
    name.truncate(dot);
  return name.isEmpty() ? localize("내 성경") : name;
}

namespace {

// ISO 639-2 codes that Bible files use for the languages of the import menu.
QString twoLetterLanguage(QString code) {
  code = code.trimmed().toLower();
  const qsizetype cut = code.indexOf(QRegularExpression(QStringLiteral("[-_]")));
  if (cut >= 0) code.truncate(cut);
  static const QHash<QString, QString> threeLetter = {
      {QStringLiteral("eng"), QStringLiteral("en")}, {QStringLiteral("kor"), QStringLiteral("ko")},
      {QStringLiteral("zho"), QStringLiteral("zh")}, {QStringLiteral("chi"), QStringLiteral("zh")},
      {QStringLiteral("cmn"), QStringLiteral("zh")}, {QStringLiteral("jpn"), QStringLiteral("ja")},
      {QStringLiteral("deu"), QStringLiteral("de")}, {QStringLiteral("ger"), QStringLiteral("de")},
      {QStringLiteral("fra"), QStringLiteral("fr")}, {QStringLiteral("fre"), QStringLiteral("fr")},
      {QStringLiteral("spa"), QStringLiteral("es")}, {QStringLiteral("por"), QStringLiteral("pt")},
      {QStringLiteral("rus"), QStringLiteral("ru")}, {QStringLiteral("vie"), QStringLiteral("vi")},
      {QStringLiteral("ind"), QStringLiteral("id")}, {QStringLiteral("tha"), QStringLiteral("th")},
      {QStringLiteral("ara"), QStringLiteral("ar")}, {QStringLiteral("heb"), QStringLiteral("he")},
      {QStringLiteral("hbo"), QStringLiteral("he")}, {QStringLiteral("ell"), QStringLiteral("el")},
      {QStringLiteral("gre"), QStringLiteral("el")}, {QStringLiteral("grc"), QStringLiteral("el")},
      {QStringLiteral("lat"), QStringLiteral("la")}};
  if (const auto it = threeLetter.constFind(code); it != threeLetter.cend()) return *it;
  static const QRegularExpression twoLetters(QRegularExpression::anchoredPattern(QStringLiteral("[a-z]{2}")));
  return twoLetters.match(code).hasMatch() ? code : QString();
}

}  // namespace

DeclaredBibleInfo declaredBibleInfoOfText(const QString& head) {
  DeclaredBibleInfo info;
  if (looksLikeOsis(head)) {
    static const QRegularExpression osisText(QStringLiteral("<osisText\\b([^>]{0,2000})>"));
    if (const auto m = osisText.match(head); m.hasMatch()) {
      const auto attributes = parseXmlAttributes(m.captured(1));
      info.language = twoLetterLanguage(attributes.value(QStringLiteral("xml:lang")));
    }
    // The first work of the header is the text itself; later ones name reference systems.
    static const QRegularExpression workTitle(
        QStringLiteral("<work\\b[^>]{0,500}>\\s*<title\\b[^>]{0,200}>([^<]{1,300})</title>"));
    if (const auto m = workTitle.match(head); m.hasMatch())
      info.name = trimImportSpace(decodeXmlEntities(m.captured(1)));
    return info;
  }
  static const QRegularExpression usfmId(
      QStringLiteral("(?:^|\\n)\\\\id[ \\t]+[0-9A-Za-z]{3}[ \\t]+([^\\r\\n]{1,300})"));
  if (const auto m = usfmId.match(head); m.hasMatch()) info.name = trimImportSpace(m.captured(1));
  return info;
}

DeclaredBibleInfo declaredBibleInfo(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // The declarations stand in the first lines; a zip or a database is not text.
  const QByteArray head = file.read(64 * 1024);
  if (head.startsWith("PK") || head.startsWith("SQLite format")) return {};
  return declaredBibleInfoOfText(QString::fromUtf8(head));
}

QString personalModuleId(const QString& name, const std::function<bool(const QString&)>& isTaken) {
  static const QRegularExpression nonSlug(QStringLiteral("[^a-z0-9]+"));
  QString slug = name.toLower();
  slug.replace(nonSlug, QStringLiteral("-"));
  auto trimDashes = [](QString& s, bool leading) {
    while (s.endsWith(QLatin1Char('-'))) s.chop(1);
    while (leading && s.startsWith(QLatin1Char('-'))) s.remove(0, 1);
  };
  trimDashes(slug, true);
  if (slug.size() > 40) {
    slug.truncate(40);
    trimDashes(slug, false);
  }
  if (slug.isEmpty()) slug = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
  const QString base = QStringLiteral("my-") + slug;
  QString candidate = base;
  for (int n = 2; isTaken && isTaken(candidate); ++n) candidate = base + QLatin1Char('-') + QString::number(n);
  return candidate;
}

QString importVersionStamp(const QDateTime& time) {
  const QDate d = time.date();
  return QStringLiteral("%1.%2.%3.%4")
      .arg(d.year())
      .arg(d.month())
      .arg(d.day())
      .arg(time.time().toString(QStringLiteral("HHmmss")));
}

QString importTimestamp(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

bool isModuleFile(const QString& path) {
  try {
    const QByteArray head = readHead(path, 16);
    if (head.startsWith("\x1F\x8B")) return true;
    if (head != sqliteMagic()) return false;
    auto database = db::Database::open(path, db::OpenMode::Untrusted);
    auto st = database.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'module_info'");
    return st.step();
  } catch (const std::exception&) {
    return false;
  }
}

bool zipHasModuleFile(const QString& path) {
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (!archive) return false;
  bool found = false;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count && !found; ++i) {
    const char* name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    if (!name) continue;
    const QString lower = QString::fromUtf8(name).toLower();
    found = lower.endsWith(QLatin1String(".sqlite")) || lower.endsWith(QLatin1String(".sqlite.gz"));
  }
  zip_discard(archive);
  return found;
}

QCoro::Task<BibleImportResult> importBibleFile(QString sourcePath, BibleImportOptions options, BibleImportTarget target,
                                               BibleImportProgress progress) {
  const QFileInfo source(sourcePath);
  if (!isRegularFile(sourcePath)) throw BibleImportError(localize("파일을 찾을 수 없습니다"));
  if (source.size() > kMaxBibleFileBytes) throw tooLargeError();

  const QString name =
      trimImportSpace(options.name).isEmpty() ? defaultBibleName(sourcePath) : trimImportSpace(options.name);
  const QString language =
      trimImportSpace(options.language).isEmpty() ? QStringLiteral("mul") : trimImportSpace(options.language);
  const QString modulesDir = target.modulesDir;
  const auto isTaken = [&target, &modulesDir](const QString& id) {
    return (target.isIdKnown && target.isIdKnown(id)) ||
           QFile::exists(QDir(modulesDir).filePath(QStringLiteral("bible/") + id + QStringLiteral(".sqlite")));
  };
  static const QRegularExpression idPattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9._-]{0,63}")));
  const bool requestedFits =
      options.requestedId && idPattern.match(*options.requestedId).hasMatch() && !isTaken(*options.requestedId);
  const QString id = requestedFits ? *options.requestedId : personalModuleId(name, isTaken);

  BibleImportResult result;
  result.id = id;
  result.name = name;
  result.language = language;
  result.relativeFile = QStringLiteral("bible/") + id + QStringLiteral(".sqlite");
  result.filePath = QDir(modulesDir).filePath(result.relativeFile);
  result.titles = {{QStringLiteral("ko"), name}, {QStringLiteral("en"), name}};
  if (!QDir().mkpath(QFileInfo(result.filePath).absolutePath()))
    throw std::runtime_error("cannot create the folder of " + result.filePath.toStdString());

  const QDateTime now = QDateTime::currentDateTime();
  result.version = importVersionStamp(now);
  const BibleImportRequest request{
      sourcePath,           result.filePath,        id,           name, language, result.version, importTimestamp(now),
      uiLangCode(uiLang()), options.extraBookNames, target.cancel};

  const WorkerOutcome outcome = co_await startWorker(request, progress);
  if (outcome.kind != WorkerOutcome::Kind::Ok) raise(outcome);

  result.format = outcome.result.format;
  result.books = outcome.result.books;
  result.verses = outcome.result.verses;
  result.skipped = outcome.result.skipped;
  result.sha256 = outcome.result.sha256;

  if (target.record) {
    std::exception_ptr failure;
    try {
      co_await target.record(result);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      QFile::remove(result.filePath);
      std::rethrow_exception(failure);
    }
  }
  co_return result;
}

}  // namespace tarvene::bibleimport
