/*
 * Runs one sync round as a coroutine: it lists the shared place, merges the changed files of other
 * devices into the user database, then exports the result and uploads it if its hash differs or
 * the own file is missing. Decoding, encoding and merging into a database on disk run on worker
 * threads, which hand failures back as exception pointers. The memo carries file versions, device
 * names and the last uploaded hash from round to round; it is parsed from and written to the
 * settings as JSON. Merging has to come before the export, so that the own file already contains
 * what was just received.
 */
#include "sync/sync_round.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>
#include <exception>
#include <set>

#include "core/db/sqlite.h"
#include "core/debug_log.h"
#include "core/settings_store.h"
#include "sync/sync_file.h"
#include "sync/sync_transport.h"
#include "userdb/user_database.h"
#include "userdb/user_errors.h"

namespace tarvene {

namespace {

// A file decoded off the event loop: the document's text, read row by row
// when it is merged.
struct DecodedSyncFile {
  std::optional<QString> deviceName;
  QByteArray text;
  std::exception_ptr error;
};

// The arguments are taken by value, so the worker owns its data whatever happens to the caller. An
// exception goes into the result, and the caller rethrows it on its own side.
DecodedSyncFile decodeSyncFileOffLoop(SyncIdentity identity, QString name, QByteArray bytes) {
  DecodedSyncFile out;
  try {
    out.text = decodeSyncPayload(identity, name, bytes);
    // Drops this function's hold on the encoded bytes, which are not needed once the document is
    // unpacked.
    bytes = QByteArray();
    out.deviceName = readDeviceName(out.text);
  } catch (...) {
    out.error = std::current_exception();
  }
  return out;
}

// Rows a merge step takes: a step is one short transaction, so the program's
// own writes on its connection wait at most that long behind a large file.
constexpr std::size_t kMergeRowsPerStep = 1000;

// The merge of a file off the event loop, on a connection of its own to the
// user database.
std::exception_ptr mergeOnOwnConnection(QString path, QDateTime now, QByteArray text) {
  try {
    // The clock of this connection stands still at the time passed in, so all steps of one merge
    // see the same time.
    auto own = UserDatabase::init(db::Database::open(path, db::OpenMode::ReadWrite), [now] { return now; });
    own->importUserTextInSteps(text, kMergeRowsPerStep);
    return nullptr;
  } catch (...) {
    return std::current_exception();
  }
}

struct EncodedSyncFile {
  QByteArray bytes;
  std::exception_ptr error;
};

EncodedSyncFile encodeSyncFileOffLoop(SyncIdentity identity, QByteArray document) {
  EncodedSyncFile out;
  try {
    out.bytes = encodeSyncPayload(identity, document);
  } catch (...) {
    out.error = std::current_exception();
  }
  return out;
}

std::optional<QString> lookup(const std::map<QString, QString>& map, const QString& key) {
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// The file system error has to be caught before std::exception, so that the path ends up in the
// text.
QString roundFailureText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const SyncFileSystemError& e) {
    return e.message() + QStringLiteral(": ") + e.path();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("?");
  }
}

// Devices by id, each keeping the place of its first insertion.
class DeviceList {
 public:
  // A later entry for the same id replaces the earlier one in place, so a device with two files
  // still takes one row.
  void set(SyncDevice device) {
    for (auto& d : devices_)
      if (d.id == device.id) {
        d = std::move(device);
        return;
      }
    devices_.push_back(std::move(device));
  }
  bool has(const QString& id) const {
    return std::any_of(devices_.begin(), devices_.end(), [&](const SyncDevice& d) { return d.id == id; });
  }
  // Empties the list; call it once, at the end.
  std::vector<SyncDevice> take() { return std::move(devices_); }

 private:
  std::vector<SyncDevice> devices_;
};

}  // namespace

SyncMemo parseSyncMemo(const std::optional<QString>& text) {
  if (!text) return {};
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return {};
  const QJsonObject object = doc.object();
  SyncMemo memo;
  for (const auto& [member, map] : {std::pair{QStringLiteral("seen"), &memo.seen}, std::pair{QStringLiteral("names"), &memo.names}}) {
    if (!object.contains(member)) continue;
    // A member of the wrong type discards the whole memo, including what was already read. The
    // cost is that files are read again and the own file is written again.
    if (!object.value(member).isObject()) return {};
    const QJsonObject inner = object.value(member).toObject();
    for (auto it = inner.begin(); it != inner.end(); ++it)
      if (it.value().isString()) (*map)[it.key()] = it.value().toString();
  }
  // A missing or null hash stays unset. It then equals no computed hash, so the next round
  // uploads.
  if (object.contains(QStringLiteral("hash")) && !object.value(QStringLiteral("hash")).isNull()) {
    if (!object.value(QStringLiteral("hash")).isString()) return {};
    memo.hash = object.value(QStringLiteral("hash")).toString();
  }
  return memo;
}

QString serializeSyncMemo(const SyncMemo& memo) {
  QJsonObject seen, names;
  for (const auto& [k, v] : memo.seen) seen.insert(k, v);
  for (const auto& [k, v] : memo.names) names.insert(k, v);
  QJsonObject object{{QStringLiteral("seen"), seen}, {QStringLiteral("names"), names}};
  object.insert(QStringLiteral("hash"), memo.hash ? QJsonValue(*memo.hash) : QJsonValue(QJsonValue::Null));
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

SyncMemo loadSyncMemo(SettingsStore& settings, const QString& modeName) {
  return parseSyncMemo(settings.getString(QStringLiteral("syncMemo.") + modeName));
}

void saveSyncMemo(SettingsStore& settings, const QString& modeName, const SyncMemo& memo) {
  settings.setString(QStringLiteral("syncMemo.") + modeName, serializeSyncMemo(memo));
}

// Target and database are parameters by value and live in the coroutine frame, so the references
// taken below stay valid across every co_await.
QCoro::Task<SyncResult> runSyncRound(SyncTarget target, std::shared_ptr<UserDatabase> database) {
  SyncTransport& transport = *target.transport;
  const SyncIdentity& me = target.identity;
  SyncMemo& memo = target.memo;
  const QString ownName = ownSyncFileName(me);
  const bool keyed = me.key.has_value();

  auto listTask = transport.list();
  const std::vector<SyncFileEntry> entries = co_await std::move(listTask);
  DeviceList devices;
  bool ownPresent = false;
  int merged = 0;
  for (const SyncFileEntry& entry : entries) {
    const auto id = parseSyncFileName(entry.name);
    if (!id) continue;
    if (*id == me.deviceId) {
      if (entry.name == ownName) ownPresent = true;
      continue;  // own files are never merged
    }
    const bool sealed = entry.name.endsWith(QLatin1String(".enc"));
    // A file without a remembered version yields nullopt and counts as changed. With "v7"
    // remembered, a listed "v7" is skipped and "v8" is read again. The skipped device still gets
    // its row, with the name from the memo.
    if (lookup(memo.seen, entry.name) == entry.version) {
      devices.set({*id, lookup(memo.names, entry.name), entry.modified, false, false});
      continue;
    }
    if (keyed && !sealed) {
      // Plain files are not merged in Google mode.
      if (!devices.has(*id)) devices.set({*id, lookup(memo.names, entry.name), entry.modified, false, false});
      continue;
    }
    // Without a key a sealed file can't be opened. Its version is not remembered, so it is looked
    // at afresh each round.
    if (!keyed && sealed) {
      devices.set({*id, std::nullopt, entry.modified, true, false});
      continue;
    }
    std::exception_ptr failure;
    try {
      // Checked before the transfer, so a file listed as too large is never fetched. A file
      // without a listed size goes on to the read.
      if (entry.size && *entry.size > kMaxSyncFileBytes) throw FormatError("동기화 파일이 너무 큽니다");
      auto readTask = transport.read(entry);
      QByteArray bytes = co_await std::move(readTask);
      auto decoding = QtConcurrent::run(decodeSyncFileOffLoop, me, entry.name, std::move(bytes));
      DecodedSyncFile decoded = co_await std::move(decoding);
      if (decoded.error) std::rethrow_exception(decoded.error);
      // An in-memory database has no file that a second connection could open, so this merge runs
      // right here.
      if (database->inMemory()) {
        database->importUserData(decoded.text);
      } else {
        auto merging = QtConcurrent::run(mergeOnOwnConnection, database->connection().path(), database->now(),
                                         std::move(decoded.text));
        if (std::exception_ptr failed = co_await std::move(merging)) std::rethrow_exception(failed);
      }
      const auto& name = decoded.deviceName;
      if (name) memo.names[entry.name] = *name;
      // Set only after the merge succeeded. Set earlier, a failed merge would look done and the
      // file would be skipped until its next change.
      memo.seen[entry.name] = entry.version;
      devices.set({*id, name, entry.modified, false, false});
      ++merged;
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) continue;
    try {
      std::rethrow_exception(failure);
    } catch (const SyncKeyMismatch&) {
      // The version is not remembered, so the file is tried again each round and opens once the
      // keys match.
      devices.set({*id, std::nullopt, entry.modified, true, false});
    } catch (const FormatError& e) {
      // Only a file that will never read gives its version up.
      debugLog(QStringLiteral("동기화 파일을 건너뜀: ") + entry.name + QStringLiteral(": ") + QString::fromUtf8(e.what()));
      memo.seen[entry.name] = entry.version;
      devices.set({*id, lookup(memo.names, entry.name), entry.modified, false, false});
    } catch (...) {
      // A transfer, a missing file or a busy database: tried again next round.
      debugLog(QStringLiteral("동기화 파일을 이번에는 건너뜀: ") + entry.name + QStringLiteral(": ") + roundFailureText(failure));
    }
  }

  std::set<QString> listed;
  for (const auto& entry : entries) listed.insert(entry.name);
  // Forgets files that are no longer listed, which keeps the memo from growing. A file that comes
  // back later is read again, even with its old version.
  std::erase_if(memo.seen, [&](const auto& item) { return !listed.contains(item.first); });
  std::erase_if(memo.names, [&](const auto& item) { return !listed.contains(item.first); });

  const QByteArray document = addDeviceHeader(me, database->exportUserData());
  // Rows merged above change the export and with it the hash, so they normally lead to an upload
  // in the same round. If nothing changed, only the export time differs, the hash stays equal and
  // the write is left out.
  const QString hash = syncContentHash(me, document);
  if (!ownPresent || memo.hash != hash) {
    auto workTask = QtConcurrent::run(encodeSyncFileOffLoop, me, document);
    EncodedSyncFile encoded = co_await std::move(workTask);
    if (encoded.error) std::rethrow_exception(encoded.error);
    auto writeTask = transport.write(ownName, std::move(encoded.bytes));
    co_await std::move(writeTask);
    // Reached only when the write went through. If it throws, the round ends without a result, and
    // the caller receives neither this hash nor the new versions.
    memo.hash = hash;
  }
  // After a switch between plain and sealed files, the own file with the old ending is still
  // there. It goes only now, when the file under the current name is in place.
  for (const auto& entry : entries)
    if (parseSyncFileName(entry.name) == me.deviceId && entry.name != ownName) co_await transport.remove(entry.name);

  SyncResult result;
  result.merged = merged;
  result.devices.push_back({me.deviceId, me.deviceName, QDateTime::currentDateTime(), false, true});
  for (auto& device : devices.take()) result.devices.push_back(std::move(device));
  result.memo = std::move(memo);
  co_return result;
}

}  // namespace tarvene
