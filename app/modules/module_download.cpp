// Staged downloads: each module is streamed, inflated, hashed and written to a
// ".part" file beside its target, chunk by chunk, and checked before anything
// in the modules folder changes.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>
#include <filesystem>

#include "core/crypto/crypto.h"
#include "core/file_write.h"
#include "core/versions.h"
#include "modules/gzip_stream.h"
#include "modules/module_errors.h"
#include "modules/module_manager.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tarvene {

namespace {

void removeIfExists(const QString& path) {
  if (QFileInfo::exists(path)) QFile::remove(path);
}

}  // namespace

// The first 16 characters of the sha256 go into the query, so changed content gets a new address
// and a cache cannot answer with the old file. Sources that are not http or https get no query.
QUrl ModuleManager::moduleDownloadUrl(const CatalogueEntry& entry) const {
  QUrl url = baseUrl_.resolved(QUrl(entry.file + QStringLiteral(".gz")));
  if (url.scheme().startsWith(QStringLiteral("http"))) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), entry.sha256.left(16));
    url.setQuery(query);
  }
  return url;
}

QCoro::Task<std::vector<StagedDownload>> ModuleManager::prepareDownloads(CatalogueEntry entry,
                                                                         ProgressCallback onProgress,
                                                                         StepCallback onStep) {
  if (!catalogue_) co_await refreshCatalogue();
  const ModuleCatalogue catalogue = *catalogue_;
  if (catalogue.minAppSchema > 1)
    throw ModuleStateError("이 자료를 읽으려면 타르벤를 새 버전으로 업데이트해야 합니다.");

  std::vector<CatalogueEntry> order;
  QSet<QString> visited;
  // Depth first: requirements are pushed before the module that needs them. Marking an id as
  // visited before the recursion ends cycles: if A requires B and B requires A, the order is B, A.
  // A requirement is added only when it is missing or older than the catalogue's version, but the
  // requested entry itself is added even when it is already installed.
  std::function<void(const CatalogueEntry&)> addWithRequirements = [&](const CatalogueEntry& e) {
    if (visited.contains(e.id)) return;
    visited.insert(e.id);
    for (const QString& id : e.requirements) {
      const CatalogueEntry* required = catalogueEntryById(catalogue, id);
      if (!required) throw ModuleStateError("필수 모듈 {0}이(가) manifest에 없습니다", {id});
      const InstalledModule* r = installedRecord(id);
      if (!r || compareVersions(required->version, r->version) > 0) addWithRequirements(*required);
    }
    order.push_back(e);
  };
  addWithRequirements(entry);

  // One file per module: a catalogue that gives two modules the same file would
  // have one download overwrite the other.
  for (size_t i = 0; i < order.size(); ++i) {
    const auto& e = order[i];
    // Compares only with earlier entries, so the third one is checked against the first two and
    // never against itself.
    const bool repeated = std::any_of(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(i),
                                      [&](const auto& o) { return o.file == e.file; });
    if (repeated || !sharedFileOwner(e.file, e.id).isEmpty())
      throw ModuleFormatError("{0}: 자료 파일 이름이 올바르지 않습니다 ({1})", {e.id, e.file});
  }

  std::vector<StagedDownload> staged;
  std::exception_ptr failure;
  try {
    for (const auto& e : order) {
      const bool requested = e.id == entry.id;
      // Only the requested module reports progress and steps; its requirements download silently.
      ProgressCallback progress = requested ? onProgress : ProgressCallback{};
      StepCallback step = requested ? onStep : StepCallback{};
      auto download = downloadEntry(e, std::move(progress), std::move(step));
      staged.push_back(co_await std::move(download));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The group is staged as a whole or not at all: if the third download fails, the two finished
    // part files are removed as well. downloadEntry has already removed the part file of the
    // failed one.
    discardStagedDownloads(staged);
    std::rethrow_exception(failure);
  }
  co_return staged;
}

QCoro::Task<StagedDownload> ModuleManager::downloadEntry(CatalogueEntry entry, ProgressCallback onProgress,
                                                         StepCallback onStep) {
  // The name is a file below the modules folder and, as an address, below the
  // source; a local-folder source reads it decoded, so "%2f" would be a "/"
  // there. The check holds for the text as given and decoded once.
  const QString decodedFile = QUrl::fromPercentEncoding(entry.file.toUtf8());
  if (!isSafeModuleFile(entry.file) || !isSafeModuleFile(decodedFile))
    throw ModuleFormatError("{0}: 자료 파일 이름이 올바르지 않습니다 ({1})", {entry.id, entry.file});
  // The catalogue's sizes serve as limits further down, so they are bounded themselves before a
  // folder or file is created.
  if (entry.size < 1 || entry.size > kMaxModuleBytes)
    throw ModuleFormatError("{0}: 자료 크기가 올바르지 않습니다 ({1})", {entry.id, QString::number(entry.size)});
  if (entry.gzSize < 1 || entry.gzSize > kMaxModuleBytes)
    throw ModuleFormatError("{0}: 자료 크기가 올바르지 않습니다 ({1})", {entry.id, QString::number(entry.gzSize)});

  const QString target = moduleFilePath(entry.file);
  const QString part = target + QStringLiteral(".part");
  // Two downloads never share a part file: the second is refused.
  if (activePartFiles_.contains(part))
    throw ModuleStateError("다른 자료를 받거나 가져오는 중입니다. 끝난 뒤 다시 해 주세요.");
  if (!QDir().mkpath(QFileInfo(target).absolutePath()))
    throw ModuleFileError(QFileInfo(target).absolutePath() + QStringLiteral(": cannot create the folder"));
  // After a successful return the name stays registered, which keeps a second download away from
  // the staged file until commitDownloads or releasePartFile takes it out.
  activePartFiles_.insert(part);

  if (onStep) onStep(UpdateStep::downloading);
  std::unique_ptr<ModuleResponse> response;
  std::exception_ptr failure;
  QFile file(part);
  try {
    auto sending = client_.send(moduleDownloadUrl(entry), client_.timeouts.response);
    response = co_await std::move(sending);
    if (response->status() != 200)
      throw ModuleHttpError(response->status(), "{0} 다운로드 실패 (HTTP {1})",
                            {entry.id, QString::number(response->status())});
    const qint64 limit = entry.gzSize + kCompressedSlackBytes;
    // A declared length over the limit is refused before the part file is opened. The count in the
    // loop covers answers that declare no length or a wrong one.
    if (auto length = response->contentLength(); length && *length > limit)
      throw ModuleFormatError("{0}: 받는 자료가 목록에 적힌 크기보다 큽니다", {entry.id});
    response->setIdleLimit(client_.timeouts.idle);

    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw ModuleFileError(part + QStringLiteral(": ") + file.errorString());
    detail::GzipStream inflater;
    crypto::Sha256 sha;
    qint64 received = 0;
    qint64 written = 0;
    while (auto chunk = co_await response->read()) {
      received += chunk->size();
      if (received > limit) throw ModuleFormatError("{0}: 받는 자료가 목록에 적힌 크기보다 큽니다", {entry.id});
      // Progress counts compressed bytes. As the limit allows some slack above gzSize, the first
      // number can end slightly higher than the second.
      if (onProgress) onProgress(received, entry.gzSize);
      const bool ok = inflater.feed(*chunk, [&](QByteArrayView piece) {
        // The size is checked before the piece is hashed or written, so a small archive that
        // inflates without end cannot fill the disk. With size 1000 and two pieces of 600, the
        // second makes 1200 and throws while the file still holds 600. The exception passes
        // through feed to the catch below.
        written += piece.size();
        if (written > entry.size)
          throw ModuleFormatError("{0}: 크기가 다릅니다 ({1}보다 큼)", {entry.id, QString::number(entry.size)});
        sha.update(piece);
        if (const QString failure = writeAll(file, piece); !failure.isEmpty())
          throw ModuleFileError(part + QStringLiteral(": ") + failure);
      });
      if (!ok) throw ModuleFormatError("{0}: 압축을 풀지 못했습니다", {entry.id});
    }
    // The buffer has to be flushed before fsync, which sees only what the system has already
    // received. Both come before the rename in commitDownloads, so that the final name does not
    // point to data still waiting to be written.
    if (const QString failure = flushFile(file); !failure.isEmpty())
      throw ModuleFileError(part + QStringLiteral(": ") + failure);
#ifdef Q_OS_UNIX
    ::fsync(file.handle());
#endif
    file.close();
    if (onStep) onStep(UpdateStep::verifying);
    const QString digest = QString::fromLatin1(sha.finish().toHex());
    // The limit above catches only too much data; this comparison catches a stream that ended
    // early.
    if (written != entry.size)
      throw ModuleFormatError("{0}: 크기가 다릅니다 ({1} ≠ {2})",
                              {entry.id, QString::number(written), QString::number(entry.size)});
    // toHex gives lower-case digits and the comparison is case-sensitive, so the catalogue's hash
    // must be lower-case too.
    if (digest != entry.sha256) throw ModuleFormatError("{0}: sha256이 맞지 않습니다", {entry.id});
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The file is closed before it is removed, because Windows does not delete an open file. Its
    // name is released last, once the path is free for another attempt.
    if (response) response->abort();
    file.close();
    removeIfExists(part);
    activePartFiles_.remove(part);
    std::rethrow_exception(failure);
  }
  co_return StagedDownload{entry, part, target};
}

void ModuleManager::releasePartFile(const QString& partFile) {
  removeIfExists(partFile);
  activePartFiles_.remove(partFile);
}

void ModuleManager::discardStagedDownloads(const std::vector<StagedDownload>& staged) {
  for (const auto& s : staged) releasePartFile(s.partFile);
}

// Renames each part file over its target and records the module. The list comes with requirements
// first, so a failure midway leaves no module installed ahead of what it needs. With A and B
// staged and B failing, A stays installed and recorded, B's part file is deleted, and the error is
// rethrown.
void ModuleManager::commitDownloads(const std::vector<StagedDownload>& staged) {
  std::exception_ptr failure;
  try {
    for (const auto& s : staged) {
      std::error_code ec;
      std::filesystem::rename(s.partFile.toStdString(), s.targetFile.toStdString(), ec);
      if (ec) throw ModuleFileError(s.targetFile + QStringLiteral(": ") + QString::fromStdString(ec.message()));
      activePartFiles_.remove(s.partFile);
      const auto& e = s.entry;
      putInstalled(InstalledModule{e.id, e.version, e.type, e.file, e.sha256, std::nullopt, false, std::nullopt});
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Runs after success as well; the renamed part files no longer exist, so nothing is deleted for
  // them.
  discardStagedDownloads(staged);
  // Saved even after a failure, so the stored list matches the files that were already moved.
  saveInstalled();
  if (failure) std::rethrow_exception(failure);
}

void ModuleManager::removeInstalledModule(const QString& id) {
  const InstalledModule* r = installedRecord(id);
  if (!r) return;
  const QString path = moduleFilePath(*r);
  // The file goes before the record: if it cannot be deleted, the exception leaves the module
  // listed as installed. A file that is already gone counts as deleted.
  if (QFileInfo::exists(path) && !QFile::remove(path)) throw ModuleFileError(path + QStringLiteral(": cannot delete"));
  installed_.erase(std::find_if(installed_.begin(), installed_.end(), [&](const auto& o) { return o.id == id; }));
  ownTitles_.erase(id);
  saveInstalled();
}

}  // namespace tarvene
