/*
 * Turns a file the user picked into an installed personal module. importModuleFileJob wraps one
 * import in a job and calls importModuleFile, which runs validateModuleFile on a worker thread to
 * unpack, hash and inspect a staging copy. The values read there come back in a ModuleFileCheck,
 * become an InstalledModule record, and only then is the copy renamed into place and recorded.
 * Open handles must be closed by closeModuleHandles before that rename and brought back by
 * restoreOpenVersions after it, on failure too. The staging file is removed on both ways out.
 */
#include "modules/module_file_import.h"

#include <sqlite3.h>
#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtConcurrent>

#include <filesystem>
#include <system_error>

#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "modules/gzip_stream.h"
#include "modules/module_errors.h"
#include "modules/module_handles.h"
#include "modules/module_install.h"
#include "modules/module_jobs.h"

namespace tarvene {

namespace {

constexpr qint64 kReadBlock = 1024 * 1024;

// The number in the text is written by hand and must follow kMaxImportBytes: 1024 * 1024 * 1024
// bytes are 1024 MB.
QString tooLargeText() { return localize("파일이 너무 큽니다 ({0} MB까지)", {QStringLiteral("1024")}); }
QString notSqliteText() { return localize("타르벤 모듈 파일(SQLite)이 아닙니다"); }

ModuleFileCheck failed(QString text) {
  ModuleFileCheck check;
  check.error = std::move(text);
  return check;
}

// Writes the plain bytes to the staging file while hashing them.
ModuleFileCheck copyPlainBytes(const QString& sourcePath, const QString& stagingPath, QByteArray& digest) {
  QFile source(sourcePath);
  if (!source.open(QIODevice::ReadOnly)) return failed(localize("파일을 찾을 수 없습니다"));
  // The content decides, not the file name. peek leaves the two bytes unread, so the loop below
  // still gets the whole gzip header. A file of fewer than two bytes counts as plain.
  const QByteArray head = source.peek(2);
  const bool gzip = head.size() == 2 && static_cast<uchar>(head[0]) == 0x1F && static_cast<uchar>(head[1]) == 0x8B;
  QFile staging(stagingPath);
  if (!staging.open(QIODevice::WriteOnly | QIODevice::Truncate)) return failed(localize("자료 파일을 쓸 수 없습니다"));
  QCryptographicHash hash(QCryptographicHash::Sha256);
  qint64 total = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  // Takes the plain bytes of both paths, copied or inflated, so the size limit, hash and file see
  // the same data. The size is counted first: exactly kMaxImportBytes passes, while the piece that
  // goes one byte over is neither hashed nor written.
  auto sink = [&](QByteArrayView piece) {
    total += piece.size();
    if (total > kMaxImportBytes) {
      tooLarge = true;
      return false;
    }
    // The hash covers the plain bytes, so "x.sqlite" and "x.sqlite.gz" of the same database give
    // the same digest.
    hash.addData(piece);
    if (staging.write(piece.constData(), piece.size()) != piece.size()) {
      writeFailed = true;
      return false;
    }
    return true;
  };
  detail::GzipStream inflater;
  while (!source.atEnd()) {
    const QByteArray block = source.read(kReadBlock);
    if (block.isEmpty()) break;
    if (gzip) {
      // Both flags are checked because the sink may have refused the piece itself. Only a failure
      // with neither flag set is reported as a broken archive; the other two get their own
      // messages below.
      if (!inflater.feed(block, sink) && !tooLarge && !writeFailed)
        return failed(localize("압축(.gz)을 풀 수 없습니다 — 파일이 깨졌습니다"));
    } else {
      sink(block);
    }
    if (tooLarge) return failed(tooLargeText());
    if (writeFailed) return failed(localize("자료 파일을 쓸 수 없습니다"));
  }
  // Input that ends before the gzip stream does is caught here, after the loop has used up the
  // file.
  if (gzip && !inflater.complete()) return failed(localize("압축(.gz)을 풀 수 없습니다 — 파일이 깨졌습니다"));
  // QFile buffers its writes, so a full disk may show only at this flush. The digest is handed out
  // after it, never for a file that failed to be written.
  if (!staging.flush()) return failed(localize("자료 파일을 쓸 수 없습니다"));
  digest = hash.result();
  return {};
}

// recordFromCheck refuses a type outside this list. An accepted type also becomes the folder part
// of the module's file name.
const QStringList& importableKinds() {
  static const QStringList kinds = {
      QStringLiteral("bible"),    QStringLiteral("commentary"), QStringLiteral("lexicon"), QStringLiteral("dictionary"),
      QStringLiteral("crossref"), QStringLiteral("facts"),      QStringLiteral("topics"),  QStringLiteral("summary"),
      QStringLiteral("font"),     QStringLiteral("wordhelp"),   QStringLiteral("library"), QStringLiteral("vocab"),
      QStringLiteral("plan")};
  return kinds;
}

// After a successful rename the staging path no longer exists and this does nothing. A failed
// removal is ignored, so that it cannot hide the import's own result.
void removeQuietly(const QString& path) {
  if (QFileInfo::exists(path)) QFile::remove(path);
}

}  // namespace

bool isImportableKind(const QString& type) { return importableKinds().contains(type); }

// The whole id must match: 1 to 64 characters, the first a lower-case letter or digit. "kor.v2"
// passes; "Kor", ".kor" and "a/b" do not. The id becomes part of a path, so the ban on slashes and
// leading dots matters.
bool isValidModuleId(const QString& id) {
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9._-]{0,63}")));
  return pattern.match(id).hasMatch();
}

// Failures come back in the error field instead of as exceptions, and importModuleFile turns them
// into ModuleImportError. The staging file stays behind on every outcome; the caller renames or
// removes it.
ModuleFileCheck validateModuleFile(const QString& sourcePath, const QString& stagingPath, const QString& uiLanguage) {
  // The messages are localised on this worker thread, so it needs the caller's language before the
  // first of them is built.
  setThreadUiLang(appLanguageFromTag(uiLanguage));
  QByteArray digest;
  ModuleFileCheck copied = copyPlainBytes(sourcePath, stagingPath, digest);
  if (copied.error) return copied;

  QFile staged(stagingPath);
  // The literal has 15 visible characters and the closing zero byte, 16 in all. A shorter file
  // fails the comparison as well. This also stops an empty file, which SQLite itself would open as
  // an empty database.
  if (!staged.open(QIODevice::ReadOnly) || staged.read(16) != QByteArray("SQLite format 3\0", 16))
    return failed(notSqliteText());
  // Closed before SQLite opens the same path: with POSIX locks, closing another descriptor of the
  // file later would drop the locks SQLite holds on it.
  staged.close();

  ModuleFileCheck check;
  try {
    auto db = db::Database::open(stagingPath, db::OpenMode::Untrusted);
    // The inner try tells a database without a readable module_info table from a file that SQLite
    // cannot read at all, so each gets its own message.
    try {
      auto rows = db.prepare("SELECT key, value FROM module_info LIMIT 256");
      while (rows.step()) {
        // A row with a key that is not text or a NULL value is left out, so recordFromCheck sees
        // it as absent. When a key occurs twice, the row read last wins.
        if (sqlite3_column_type(rows.handle(), 0) == SQLITE_TEXT && !rows.isNull(1))
          check.values[rows.text(0)] = rows.text(1);
      }
    } catch (const db::SqliteError&) {
      return failed(localize("타르벤 모듈 파일이 아닙니다 (module_info 표가 없음)"));
    }
    // A Bible that has no verses would open and then show nothing anywhere; a
    // view in place of the table passes a name check and fails every start.
    const auto type = check.values.find(QStringLiteral("type"));
    if (type != check.values.end() && type->second == QStringLiteral("bible")) {
      auto table = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'verses'");
      if (!table.step()) return failed(localize("성경 모듈에 verses 표가 없습니다"));
    }
  } catch (const db::SqliteError&) {
    return failed(notSqliteText());
  }
  check.sha256 = QString::fromLatin1(digest.toHex());
  return check;
}

// Accepts a JSON object of titles by language or plain text. {"ko":"성경","en":"Bible"} gives both
// titles, the text My Notes is used for "ko" and "en" alike, and a missing or blank value gives
// the fallback titles.
TitleMap titleFromModuleInfo(const std::optional<QString>& titleText, const TitleMap& fallbackTitles) {
  const QString trimmed = titleText.value_or(QString()).trimmed();
  if (trimmed.isEmpty()) return fallbackTitles;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
  if (error.error == QJsonParseError::NoError && doc.isObject()) {
    TitleMap titles;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it)
      if (it.value().isString() && !it.value().toString().isEmpty()) titles.set(it.key(), it.value().toString());
    if (!titles.isEmpty()) return titles;
  }
  return TitleMap{{QStringLiteral("ko"), trimmed}, {QStringLiteral("en"), trimmed}};
}

namespace {

// The checks of the module's own values, and the record they give.
InstalledModule recordFromCheck(const ModuleManager& manager, const ModuleFileCheck& check,
                                const std::optional<QString>& expectedId, const std::optional<QString>& expectedType,
                                const std::optional<TitleMap>& fallbackTitles) {
  // None means the key is absent. A missing id or type turns into an empty string and fails the
  // checks below, while schema_version, version and title have defaults.
  auto value = [&](const char* key) -> std::optional<QString> {
    const auto it = check.values.find(QString::fromLatin1(key));
    if (it == check.values.end()) return std::nullopt;
    return it->second;
  };
  const QString id = value("id").value_or(QString());
  const QString type = value("type").value_or(QString());
  // "core" is the book list every start opens; a file must not stand in for it.
  if (!isValidModuleId(id) || id == QStringLiteral("core"))
    throw ModuleImportError(localize("모듈 id가 올바르지 않습니다 ({0})", {id}));
  if (expectedId && id != *expectedId)
    throw ModuleImportError(localize("다른 자료의 파일입니다 — 필요한 자료: {0}, 고른 파일: {1}", {*expectedId, id}));
  if (!isImportableKind(type)) throw ModuleImportError(localize("가져올 수 없는 자료 종류입니다 ({0})", {type}));
  if (expectedType && type != *expectedType)
    throw ModuleImportError(localize("자료 종류가 다릅니다 — 필요한 종류: {0}, 고른 파일: {1}", {*expectedType, type}));
  bool schemaOk = false;
  // A missing schema_version counts as 1. "0", "-1", "1.5" and "abc" are refused as invalid, and
  // with kModuleSchemaVersion at 1 a "2" asks the user to update the program.
  const int schema = value("schema_version").value_or(QStringLiteral("1")).trimmed().toInt(&schemaOk);
  if (!schemaOk || schema <= 0) throw ModuleImportError(localize("모듈 schema_version이 올바르지 않습니다"));
  if (schema > kModuleSchemaVersion)
    throw ModuleImportError(localize("이 자료를 읽으려면 타르벤를 새 버전으로 업데이트해야 합니다."));
  // Only a personal module may be replaced by a file. A record that is not personal has to be
  // deleted by the user first.
  if (const InstalledModule* existing = manager.installedRecord(id); existing && !existing->personal)
    throw ModuleImportError(localize("이미 서버에서 받은 자료입니다 ({0}) — 바꾸려면 먼저 지우세요", {id}));
  // Type "bible" and id "kor" give "bible/kor.sqlite", so a new file of the same type and id lands
  // on the old one.
  const QString file = type + QStringLiteral("/") + id + QStringLiteral(".sqlite");
  if (!ModuleManager::isSafeModuleFile(file))
    throw ModuleImportError(localize("{0}: 자료 파일 이름이 올바르지 않습니다 ({1})", {id, file}));
  QString version = value("version").value_or(QString()).trimmed();
  if (version.isEmpty()) version = QStringLiteral("0");

  InstalledModule record;
  record.id = id;
  record.version = version;
  record.type = type;
  record.file = file;
  record.sha256 = check.sha256;
  record.personal = true;
  record.title = titleFromModuleInfo(
      value("title"), fallbackTitles.value_or(TitleMap{{QStringLiteral("ko"), id}, {QStringLiteral("en"), id}}));
  return record;
}

}  // namespace

// The strings, callback and options are taken by value because the coroutine frame must keep them
// over the co_await. The manager is only referenced, so the caller has to keep it alive until the
// task ends.
QCoro::Task<InstalledModule> importModuleFile(ModuleManager& manager, QString path,
                                              std::function<void(const QString& id)> onReplacing,
                                              std::optional<QString> expectedId, std::optional<QString> expectedType,
                                              std::optional<TitleMap> fallbackTitles) {
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile()) throw ModuleImportError(localize("파일을 찾을 수 없습니다"));
  // Refuses an oversized file before anything is copied. For a gzip file this sees only the packed
  // size; the sink in copyPlainBytes limits the inflated bytes.
  if (info.size() > kMaxImportBytes) throw ModuleImportError(tooLargeText());
  if (!QDir().mkpath(manager.modulesDir())) throw ModuleFileError(manager.modulesDir());
  // A rename cannot cross file systems, so the copy is staged in the modules folder and not in the
  // system's temporary folder.
  const QString staging = manager.modulesDir() + QStringLiteral("/import-") +
                          QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) + QStringLiteral(".sqlite.part");
  const QString language = uiLangCode(uiLang());

  // The failure is held here until the staging file is removed, then thrown on unchanged.
  std::exception_ptr failure;
  InstalledModule record;
  try {
    auto worker = QtConcurrent::run(validateModuleFile, path, staging, language);
    const ModuleFileCheck check = co_await std::move(worker);
    if (check.error) throw ModuleImportError(*check.error);
    record = recordFromCheck(manager, check, expectedId, expectedType, fallbackTitles);
    const QString target = manager.moduleFilePath(record);
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) throw ModuleFileError(target);
    // Called as late as possible: every check has passed and the target folder exists, so a
    // rejected file never closes the reader's handles. If the rename then fails, the handles are
    // already closed and the caller has to reopen them.
    if (onReplacing) onReplacing(record.id);
    // One rename over the old file: a kill at any moment leaves the old module
    // or the new one in place, never neither.
    std::error_code renameError;
    std::filesystem::rename(QFile::encodeName(staging).toStdString(), QFile::encodeName(target).toStdString(),
                            renameError);
    if (renameError) throw ModuleFileError(target);
    // Recorded only after the rename, so a failed rename leaves the list of installed modules as
    // it was.
    manager.addLocal(record);
  } catch (...) {
    failure = std::current_exception();
  }
  removeQuietly(staging);
  if (failure) std::rethrow_exception(failure);
  co_return record;
}

// A copy, to be taken before an import changes the records; fillImportedItem looks up the replaced
// version in it.
std::map<QString, QString> installedVersions(const ModuleManager& manager) {
  std::map<QString, QString> versions;
  for (const auto& record : manager.installed()) versions[record.id] = record.version;
  return versions;
}

// Sets replacingModules, which restoreOpenVersions clears again, so the two calls belong together.
// The core module is not closed here, since recordFromCheck refuses the id "core".
void closeModuleHandles(AppController& controller, const QString& id, const QStringList& previousParallelIds) {
  auto& handles = controller.state<ModuleHandleRegistry>();
  controller.state<ModuleJobState>().replacingModules = true;
  controller.notifyModuleChanged(id);
  if (handles.currentBibleId() == id) {
    handles.closeCurrentBible();
    handles.clearBibleRows();
  }
  // One changed parallel closes them all; restoreOpenVersions later opens the whole earlier list
  // again, in its order.
  if (previousParallelIds.contains(id)) handles.closeParallels();
  handles.closeCachedHandles();
  if (controller.moduleManager) controller.moduleManager->clearLanguageCache();
}

void restoreOpenVersions(AppController& controller, const std::optional<QString>& previousCurrentId,
                         const QStringList& previousParallelIds) {
  auto& handles = controller.state<ModuleHandleRegistry>();
  controller.state<ModuleJobState>().replacingModules = false;
  // Reopens only when no Bible is open now and the earlier one is still installed, so a version
  // that stayed open through the import is left alone.
  if (!handles.currentBibleId() && previousCurrentId && controller.moduleManager &&
      controller.moduleManager->installedRecord(*previousCurrentId))
    handles.openBible(*previousCurrentId);
  if (handles.parallelIds().isEmpty() && !previousParallelIds.isEmpty()) handles.openParallels(previousParallelIds);
  if (handles.coreOpen()) handles.loadParallelRows();
}

QCoro::Task<> afterModulesImported(AppController& controller, std::vector<InstalledModule> modules,
                                   std::optional<QString> previousCurrentId) {
  auto& handles = controller.state<ModuleHandleRegistry>();
  // Drops the looked-up marks, so that a new Bible with word data is found.
  handles.afterModulesChanged();
  bool fonts = false;
  for (const auto& module : modules)
    if (module.type == QStringLiteral("font")) {
      // Erased before the reload below, so that no entry from the replaced font file outlasts it.
      controller.fontFamilies.erase(module.id);
      fonts = true;
    }
  if (fonts && handles.reloadFontModules) {
    auto reloading = handles.reloadFontModules();
    co_await std::move(reloading);
  }
  // Opens the first imported Bible only for a reader who had none. If the current Bible was itself
  // replaced, previousCurrentId is set and restoreOpenVersions brings it back instead.
  if (handles.coreOpen() && !previousCurrentId && !handles.currentBibleId())
    for (const auto& module : modules)
      if (module.type == QStringLiteral("bible")) {
        handles.openBible(module.id);
        break;
      }
}

// Runs after the import, when the module's real id replaces the file name or expected id the item
// started with. The size is that of the installed file, so a gzip import shows its unpacked size.
// fromVersion is none for a first install.
void fillImportedItem(AppController& controller, ModuleJob& job, ModuleJobItem& item, const InstalledModule& module,
                      const std::map<QString, QString>& versionsBefore) {
  item.id = module.id;
  item.title = moduleTitle(controller, module.id);
  const auto before = versionsBefore.find(module.id);
  item.fromVersion = before == versionsBefore.end() ? std::nullopt : std::optional<QString>(before->second);
  item.toVersion = module.version;
  const QFileInfo installed(controller.moduleManager->moduleFilePath(module));
  if (installed.exists()) item.downloadSize = installed.size();
  job.markItemDone(item);
}

QCoro::Task<InstalledModule> importModuleFileJob(AppController& controller, QString path,
                                                 std::optional<QString> displayTitle, std::optional<QString> expectedId,
                                                 std::optional<QString> expectedType,
                                                 std::optional<TitleMap> fallbackTitles) {
  std::shared_ptr<ModuleJob> job = startImportJob(controller);
  // The shared pointer keeps this manager alive over the awaits below, even if the controller is
  // given another one.
  std::shared_ptr<ModuleManager> manager = controller.moduleManager;
  const std::map<QString, QString> versionsBefore = installedVersions(*manager);
  auto item = std::make_shared<ModuleJobItem>();
  const QString lastSegment = QFileInfo(path).fileName();
  // The id inside the file is not known yet, so the expected id or else the file name stands in
  // for it.
  item->id = expectedId.value_or(lastSegment);
  item->title = displayTitle.value_or(lastSegment);
  job->addJobItem(item);
  job->startJobItem(*item);
  auto& state = controller.state<ModuleJobState>();
  state.moduleBusy = true;
  controller.notifyListeners();

  auto& handles = controller.state<ModuleHandleRegistry>();
  // Both must be read before the import starts: closing the handles makes the registry forget what
  // was open.
  const std::optional<QString> previousCurrentId = handles.currentBibleId();
  const QStringList previousParallelIds = handles.parallelIds();
  bool replaced = false;
  // replaced is captured by reference, which holds because this coroutine awaits the import and
  // its frame outlives the callback.
  auto onReplacing = [&controller, &replaced, job, item, previousParallelIds](const QString& id) {
    replaced = true;
    job->setItemStep(*item, UpdateStep::replacing);
    closeModuleHandles(controller, id, previousParallelIds);
  };

  std::exception_ptr failure;
  InstalledModule module;
  try {
    auto importing = importModuleFile(*manager, path, onReplacing, expectedId, expectedType, fallbackTitles);
    module = co_await std::move(importing);
    std::vector<InstalledModule> imported;
    imported.push_back(module);
    auto after = afterModulesImported(controller, std::move(imported), previousCurrentId);
    co_await std::move(after);
    fillImportedItem(controller, *job, *item, module, versionsBefore);
  } catch (const ModuleImportError& error) {
    job->markItemFailed(*item, error.message());
    failure = std::current_exception();
  } catch (...) {
    failure = std::current_exception();
    job->markItemFailed(*item, moduleErrorText(failure));
  }
  // replaced is still false when the file was rejected before the handles were closed, and then
  // there is nothing to reopen. After a failed rename it is true, and the old module opens again.
  if (replaced) restoreOpenVersions(controller, previousCurrentId, previousParallelIds);
  // Cleared, and the job finished, before the rethrow; otherwise a failed import would leave the
  // controller marked busy.
  state.moduleBusy = false;
  finishModuleJob(controller, *job);
  if (failure) std::rethrow_exception(failure);
  co_return module;
}

}  // namespace tarvene
