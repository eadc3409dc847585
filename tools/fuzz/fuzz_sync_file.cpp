// Other devices' sync files as they arrive: the plain JSON form and the sealed
// TVS1 container (gzip inside AES-GCM), decoded as a round decodes them, then
// read as an export document. The first byte picks the form: even a
// "tarvene-sync-<id>.json" file, odd a ".enc" one under a fixed key. Started
// with TARVENE_FUZZ_WRITE_SEED=<folder> and TARVENE_FUZZ_DOCUMENT=<export
// document>, it instead writes one seed of each form, as a round writes them.
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "sync/sync_file.h"
#include "sync/sync_key.h"
#include "userdb/user_database.h"

namespace {
const tarvene::SyncKey& fixedKey() {
  static const tarvene::SyncKey key = tarvene::deriveSyncKey(QStringLiteral("ABCDEFGHJKLMNPQRSTUV"));
  return key;
}

void writeSeed(const QString& path, char first, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QByteArray(1, first) + bytes) != bytes.size() + 1)
    std::exit(1);
  file.close();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace tarvene;
  const char* folder = std::getenv("TARVENE_FUZZ_WRITE_SEED");
  const char* document = std::getenv("TARVENE_FUZZ_DOCUMENT");
  if (!folder || !document) return 0;
  QFile in(QString::fromLocal8Bit(document));
  if (!in.open(QIODevice::ReadOnly)) std::exit(1);
  const QByteArray doc = in.readAll();
  SyncIdentity plain{QStringLiteral("bbbb000000000002"), QStringLiteral("Linux · seed"), std::nullopt};
  SyncIdentity sealed = plain;
  sealed.key = fixedKey();
  writeSeed(QString::fromLocal8Bit(folder) + QStringLiteral("/plain.json"), '\0', encodeSyncPayload(plain, doc));
  writeSeed(QString::fromLocal8Bit(folder) + QStringLiteral("/sealed.enc"), '\1', encodeSyncPayload(sealed, doc));
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvene;
  if (size == 0) return 0;
  const bool sealed = data[0] & 1;
  SyncIdentity me{QStringLiteral("aaaa000000000001"), QStringLiteral("Linux · fuzz"), std::nullopt};
  if (sealed) me.key = fixedKey();
  const QString name = QStringLiteral("tarvene-sync-bbbb000000000002") + (sealed ? QStringLiteral(".enc") : QStringLiteral(".json"));
  fuzz::refusalsAreFine([&] {
    const QByteArray text = decodeSyncPayload(me, name, fuzz::bytesOf(data + 1, size - 1));
    (void)readDeviceName(text);
    (void)UserDatabase::decodeUserDocument(text);
  });
  return 0;
}
