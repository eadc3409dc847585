/*
 * Reads a zip archive's central directory, extracts its module members one at a time to a staging
 * file and passes each to importModuleFile. importZip drives this: listing and inflating run in
 * worker threads that hand failures back as localised text, and a member's failure becomes its
 * ZipImportResult while the loop moves on. importZipJob wraps that loop as one job: it notes the
 * open versions, turns importZip's callbacks into job items and afterwards restores what a
 * replacement closed, on success and failure alike.
 */
#include "modules/zip_import.h"

#include <zlib.h>
#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "modules/module_errors.h"
#include "modules/module_file_import.h"
#include "modules/module_handles.h"
#include "modules/module_jobs.h"

namespace tarvene {

namespace {

// The end record is 22 bytes plus a comment whose length is a 16-bit field, so it starts at most
// 65,557 bytes before the end of the file.
constexpr qint64 kEndRecordSize = 22;
constexpr qint64 kEndSearchWindow = kEndRecordSize + 65535;
constexpr qint64 kZipReadBlock = 1024 * 1024;

QString damagedText() { return localize(".zip 파일이 손상되었습니다."); }
QString methodText() { return localize("이 .zip의 압축 방식은 읽을 수 없습니다. 일반 zip으로 다시 묶어 주세요."); }
QString zipTooLargeText() { return localize("파일이 너무 큽니다 ({0} MB까지)", {QStringLiteral("1024")}); }

// Little-endian: the bytes 34 12 give 0x1234. The uchar casts keep a byte of 0x80 or more from
// sign-extending. Neither this nor u32 checks bounds, so the caller makes sure that two or four
// bytes remain.
quint16 u16(const QByteArray& b, qsizetype at) {
  return static_cast<quint16>(static_cast<uchar>(b[at]) | (static_cast<uchar>(b[at + 1]) << 8));
}
quint32 u32(const QByteArray& b, qsizetype at) {
  return static_cast<quint32>(u16(b, at)) | (static_cast<quint32>(u16(b, at + 2)) << 16);
}

QString lastSegment(const QString& name) { return name.section(QLatin1Char('/'), -1); }

void removeStagingQuietly(const QString& path) {
  if (QFileInfo::exists(path)) QFile::remove(path);
}

// Raw deflate into a sink that may refuse more.
std::optional<QString> inflateRaw(QFile& in, qint64 compressedSize, const std::function<bool(QByteArrayView)>& sink,
                                  const bool deflated, std::optional<QString>& sinkError) {
  z_stream z{};
  // Negative window bits select raw deflate, which is what zip holds: no zlib header or checksum
  // surrounds the data.
  if (deflated && inflateInit2(&z, -15) != Z_OK) return damagedText();
  std::optional<QString> error;
  // Stored data has no end marker, so it counts as ended from the start. Deflated data must reach
  // Z_STREAM_END; a stream cut short is reported as damaged.
  bool ended = !deflated;
  qint64 left = compressedSize;
  char out[64 * 1024];
  while (left > 0 && !error) {
    const QByteArray block = in.read(std::min(left, kZipReadBlock));
    if (block.isEmpty()) {
      error = damagedText();
      break;
    }
    left -= block.size();
    if (!deflated) {
      if (!sink(block)) error = sinkError;
      continue;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.constData()));
    z.avail_in = static_cast<uInt>(block.size());
    while (z.avail_in > 0 && !ended && !error) {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      const int rc = inflate(&z, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END) {
        error = damagedText();
        break;
      }
      const auto produced = static_cast<qsizetype>(sizeof out - z.avail_out);
      if (produced > 0 && !sink(QByteArrayView(out, produced))) error = sinkError;
      if (rc == Z_STREAM_END) ended = true;
    }
  }
  if (deflated) inflateEnd(&z);
  if (!error && !ended) error = damagedText();
  return error;
}

}  // namespace

// Finds the end record, follows it to the central directory and reads one ZipMember per record.
// The caller opens the file. The directory's offset and size are checked against the file's length
// before that block is read.
std::vector<ZipMember> readZipDirectory(QFile& file) {
  const qint64 length = file.size();
  if (length < kEndRecordSize) throw ModuleImportError(damagedText());
  const qint64 window = std::min(length, kEndSearchWindow);
  if (!file.seek(length - window)) throw ModuleImportError(damagedText());
  const QByteArray tail = file.read(window);
  if (tail.size() != window) throw ModuleImportError(damagedText());
  qsizetype end = -1;
  // Backwards, so the signature nearest the end of the file wins. Starting 22 bytes before the end
  // leaves room for the fixed fields read below.
  for (qsizetype at = window - kEndRecordSize; at >= 0; --at)
    if (u32(tail, at) == 0x06054B50u) {
      end = at;
      break;
    }
  if (end < 0) throw ModuleImportError(damagedText());
  const quint16 count = u16(tail, end + 10);
  const quint32 size = u32(tail, end + 12);
  const quint32 offset = u32(tail, end + 16);
  // All-ones fields are how zip64 says that the real values are in another record, which this
  // reader does not support.
  if (count == 0xFFFF || offset == 0xFFFFFFFFu) throw ModuleImportError(methodText());
  if (count > kMaxZipMembers)
    throw ModuleImportError(localize(".zip 안 파일이 너무 많습니다 ({0}개까지)", {QString::number(kMaxZipMembers)}));
  // Widened to 64 bits first, so that offset plus size cannot wrap round in 32 bits and pass the
  // test.
  if (length < static_cast<qint64>(offset) + size || !file.seek(offset)) throw ModuleImportError(damagedText());
  const QByteArray block = file.read(size);
  if (block.size() != static_cast<qsizetype>(size)) throw ModuleImportError(damagedText());

  std::vector<ZipMember> members;
  qsizetype at = 0;
  while (static_cast<int>(members.size()) < count) {
    // The position may already lie past the block, because the skip at the end of the loop is not
    // checked. The signed difference is then negative and this test stops the loop before any
    // read.
    if (block.size() - at < 46 || u32(block, at) != 0x02014B50u) break;
    const quint16 n = u16(block, at + 28);
    const quint16 m = u16(block, at + 30);
    const quint16 k = u16(block, at + 32);
    if (block.size() - at - 46 < n) break;
    ZipMember member;
    member.flags = u16(block, at + 8);
    member.method = u16(block, at + 10);
    member.compressedSize = u32(block, at + 20);
    member.uncompressedSize = u32(block, at + 24);
    member.localHeaderOffset = u32(block, at + 42);
    member.name = QString::fromUtf8(block.mid(at + 46, n)).replace(QLatin1Char('\\'), QLatin1Char('/'));
    members.push_back(std::move(member));
    // Name, extra field and comment follow the fixed 46 bytes: lengths of 12, 4 and 0 put the next
    // record 62 bytes further on.
    at += 46 + n + m + k;
  }
  if (static_cast<int>(members.size()) < count) throw ModuleImportError(damagedText());
  return members;
}

namespace {

// The worker's answer: a failure travels as text, and readZipDirectoryInWorker throws it again on
// the awaiting side.
struct DirectoryListing {
  std::vector<ZipMember> members;
  std::optional<QString> error;
};

DirectoryListing listInWorker(const QString& path, const QString& uiLanguage) {
  setThreadUiLang(appLanguageFromTag(uiLanguage));
  DirectoryListing listing;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    listing.error = localize("파일을 찾을 수 없습니다");
    return listing;
  }
  try {
    listing.members = readZipDirectory(file);
  } catch (const ModuleImportError& e) {
    listing.error = e.message();
  }
  return listing;
}

}  // namespace

QCoro::Task<std::vector<ZipMember>> readZipDirectoryInWorker(QString path, QString uiLanguage) {
  auto worker = QtConcurrent::run(listInWorker, path, uiLanguage);
  DirectoryListing listing = co_await std::move(worker);
  if (listing.error) throw ModuleImportError(*listing.error);
  co_return std::move(listing.members);
}

// Writes one member to outPath. Data of a method other than 8 is copied as it is, so the caller
// must let only 0 and 8 through, as importZip does. After a failure outPath may hold a partial
// file, which the caller removes.
std::optional<QString> extractZipMember(const QString& zipPath, const ZipMember& member, const QString& outPath,
                                        const QString& uiLanguage) {
  setThreadUiLang(appLanguageFromTag(uiLanguage));
  QFile in(zipPath);
  QFile out(outPath);
  if (!in.open(QIODevice::ReadOnly)) return localize("파일을 찾을 수 없습니다");
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return localize("자료 파일을 쓸 수 없습니다");
  const qint64 length = in.size();
  const qint64 offset = member.localHeaderOffset;
  if (length < offset + 30 || !in.seek(offset)) return damagedText();
  const QByteArray header = in.read(30);
  if (header.size() != 30 || u32(header, 0) != 0x04034B50u) return damagedText();
  // The data starts after the local header's own name and extra field, whose lengths may differ
  // from the directory's: offset 100, a 12-byte name and 8 extra bytes give 150. The compressed
  // size comes from the directory, since a local header may leave it zero.
  const qint64 start = offset + 30 + u16(header, 26) + u16(header, 28);
  if (length < start + member.compressedSize || !in.seek(start)) return damagedText();

  // A member may not inflate far beyond what its record declares: a bomb stops
  // here instead of filling the disk up to the overall limit.
  const qint64 bound = std::min<qint64>(kMaxImportBytes, qint64(member.uncompressedSize) + kZipInflateSlackBytes);
  qint64 total = 0;
  std::optional<QString> sinkError;
  // The first bytes tell a module file (SQLite, or gzip of one) from anything
  // else: an archive member of a gigabyte that is neither is refused there,
  // not after it has been inflated in full.
  QByteArray head;
  auto headIsModule = [&head] {
    return head.startsWith(QByteArray("\x1F\x8B", 2)) || head.startsWith(QByteArray("SQLite format 3\0", 16));
  };
  constexpr qsizetype kHead = 16;
  auto sink = [&](QByteArrayView chunk) {
    // Chunks may be shorter than 16 bytes, so the head is gathered across calls and judged once,
    // when it is full.
    if (head.size() < kHead) {
      head += chunk.first(std::min<qsizetype>(chunk.size(), kHead - head.size()));
      if (head.size() == kHead && !headIsModule()) {
        sinkError = localize("타르벤 모듈 파일(SQLite)이 아닙니다");
        return false;
      }
    }
    total += chunk.size();
    if (total > bound) {
      sinkError = zipTooLargeText();
      return false;
    }
    if (out.write(chunk.constData(), chunk.size()) != chunk.size()) {
      sinkError = localize("자료 파일을 쓸 수 없습니다");
      return false;
    }
    return true;
  };
  if (auto error = inflateRaw(in, member.compressedSize, sink, member.method == 8, sinkError)) return error;
  // A member shorter than 16 bytes never reached the test in the sink. Only the two-byte gzip mark
  // can still match here.
  if (head.size() < kHead && !headIsModule()) return localize("타르벤 모듈 파일(SQLite)이 아닙니다");
  // Buffered bytes may fail to reach the disk only now, for example when it is full.
  if (!out.flush()) return localize("자료 파일을 쓸 수 없습니다");
  return std::nullopt;
}

bool isModuleFileName(const QString& name) {
  const QString lower = name.toLower();
  return lower.endsWith(QStringLiteral(".sqlite")) || lower.endsWith(QStringLiteral(".sqlite.gz"));
}

// Folder entries and the side files macOS adds. importZip passes over these without a result,
// whereas other files that are not modules get an error.
bool isSkippedZipName(const QString& name) {
  return name.endsWith(QLatin1Char('/')) || name.contains(QStringLiteral("__MACOSX/")) ||
         lastSegment(name).startsWith(QStringLiteral("._"));
}

// Returns a result for each entry that is not skipped, in directory order. onMemberStart comes
// only for names that look like modules, onMemberDone for every result. An unreadable archive
// throws, and so does an exception in a member other than the two module error types.
QCoro::Task<std::vector<ZipImportResult>> importZip(
    ModuleManager& manager, QString zipPath, std::function<void(const QString& id)> onReplacing,
    std::function<void(const QString& name, int index, int total)> onMemberStart,
    std::function<void(const ZipImportResult& result)> onMemberDone) {
  if (!QFileInfo(zipPath).isFile()) throw ModuleImportError(localize("파일을 찾을 수 없습니다"));
  const QString language = uiLangCode(uiLang());
  auto listing = readZipDirectoryInWorker(zipPath, language);
  const std::vector<ZipMember> members = co_await std::move(listing);
  if (!QDir().mkpath(manager.modulesDir())) throw ModuleFileError(manager.modulesDir());

  int total = 0;
  // The same tests as in the loop below, so that index runs from 0 to total - 1.
  for (const auto& m : members)
    if (!isSkippedZipName(m.name) && isModuleFileName(m.name)) ++total;
  const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch() * 1000);
  std::vector<ZipImportResult> results;
  int index = 0;
  int extraction = 0;
  for (const ZipMember& member : members) {
    if (isSkippedZipName(member.name)) continue;
    ZipImportResult result;
    result.name = member.name;
    if (!isModuleFileName(member.name)) {
      result.error = localize("타르벤 모듈 파일(.sqlite·.sqlite.gz)이 아닙니다");
    } else {
      if (onMemberStart) onMemberStart(member.name, index, total);
      ++index;
      if (member.flags & 1u) {
        result.error = localize("암호가 걸린 .zip은 가져올 수 없습니다.");
      } else if (member.method != 0 && member.method != 8) {
        result.error = methodText();
      } else if (member.uncompressedSize > kMaxImportBytes || member.compressedSize > kMaxImportBytes) {
        result.error = zipTooLargeText();
      } else {
        // Named from the time and a counter, so two members called a.sqlite in different folders
        // do not share a file and the archive's names play no part in the path.
        const QString staging = manager.modulesDir() + QStringLiteral("/import-zip-") + stamp + QStringLiteral("-") +
                                QString::number(extraction) + QStringLiteral(".part");
        // Held back so that the staging file is removed before an unexpected exception leaves the
        // loop.
        std::exception_ptr unexpected;
        try {
          auto extracting = QtConcurrent::run(extractZipMember, zipPath, member, staging, language);
          const std::optional<QString> extractError = co_await std::move(extracting);
          if (extractError) throw ModuleImportError(*extractError);
          auto importing = importModuleFile(manager, staging, onReplacing);
          result.module = co_await std::move(importing);
        } catch (const ModuleImportError& e) {
          result.error = e.message();
        } catch (const ModuleFileError&) {
          result.error = moduleErrorText(std::current_exception());
        } catch (...) {
          unexpected = std::current_exception();
        }
        removeStagingQuietly(staging);
        ++extraction;
        if (unexpected) std::rethrow_exception(unexpected);
      }
    }
    results.push_back(result);
    if (onMemberDone) onMemberDone(result);
  }
  co_return results;
}

QCoro::Task<std::vector<ZipImportResult>> importZipJob(AppController& controller, QString zipPath) {
  std::shared_ptr<ModuleJob> job = startImportJob(controller);
  std::shared_ptr<ModuleManager> manager = controller.moduleManager;
  // Read before the import, which changes the installed versions.
  const std::map<QString, QString> versionsBefore = installedVersions(*manager);
  auto& state = controller.state<ModuleJobState>();
  state.moduleBusy = true;
  controller.notifyListeners();
  auto& handles = controller.state<ModuleHandleRegistry>();
  const std::optional<QString> previousCurrentId = handles.currentBibleId();
  const QStringList previousParallelIds = handles.parallelIds();
  bool replaced = false;
  std::shared_ptr<ModuleJobItem> current;

  auto newItem = [job](const QString& name) {
    auto item = std::make_shared<ModuleJobItem>();
    item->id = lastSegment(name);
    item->title = item->id;
    job->addJobItem(item);
    return item;
  };
  auto onMemberStart = [&, job](const QString& name, int, int total) {
    job->plannedCount = total;
    current = newItem(name);
    job->startJobItem(*current);
  };
  auto onReplacing = [&, job](const QString& id) {
    replaced = true;
    if (current) job->setItemStep(*current, UpdateStep::replacing);
    closeModuleHandles(controller, id, previousParallelIds);
  };
  auto onMemberDone = [&, job](const ZipImportResult& result) {
    std::shared_ptr<ModuleJobItem> item = current;
    // A member refused for its name had no start callback, so there is no current item and one is
    // made here. Otherwise the item from onMemberStart is finished.
    if (!item || item->id != lastSegment(result.name) || isFinalStep(item->step)) item = newItem(result.name);
    current.reset();
    if (!result.module) {
      item->step = UpdateStep::skipped;
      item->error = result.error.value_or(QString());
      job->notify();
    } else {
      fillImportedItem(controller, *job, *item, *result.module, versionsBefore);
    }
  };

  // Kept instead of thrown at once: the open versions, the busy flag and the end of the job are
  // dealt with below before the caller sees the failure.
  std::exception_ptr failure;
  std::vector<ZipImportResult> results;
  try {
    auto importing = importZip(*manager, zipPath, onReplacing, onMemberStart, onMemberDone);
    results = co_await std::move(importing);
    std::vector<InstalledModule> modules;
    for (const auto& r : results)
      if (r.module) modules.push_back(*r.module);
    auto after = afterModulesImported(controller, std::move(modules), previousCurrentId);
    co_await std::move(after);
    job->plannedCount = 0;
  } catch (const ModuleImportError& error) {
    failure = std::current_exception();
    job->endModuleJob(error.message());
  } catch (...) {
    failure = std::current_exception();
    job->endModuleJob(moduleErrorText(failure));
  }
  // Also needed after a failure, since members replaced earlier have had their handles closed.
  if (replaced) restoreOpenVersions(controller, previousCurrentId, previousParallelIds);
  state.moduleBusy = false;
  finishModuleJob(controller, *job, job->error);
  if (failure) std::rethrow_exception(failure);
  co_return results;
}

}  // namespace tarvene
