// The secret vault "tarvene_vault.json" as found on disk (torn, edited or
// planted), opened under a fixed master key and read. Started with
// TARVENE_FUZZ_WRITE_SEED=<file>, it instead writes a vault of two secrets.
#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <memory>

#include "fuzz_support.h"
#include "sync/secret_store.h"

namespace {
class FixedKey : public tarvene::MasterKeySource {
 public:
  QByteArray masterKey() override { return QByteArray(32, '\x5a'); }
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace tarvene;
  const char* seed = std::getenv("TARVENE_FUZZ_WRITE_SEED");
  if (!seed) return 0;
  const QString folder = fuzz::emptyFolder("seed-vault");
  {
    SecretStore store(folder, std::make_unique<FixedKey>());
    store.saveVault({{QStringLiteral("google.refreshToken"), QStringLiteral("1//seed-token")},
                     {QStringLiteral("sync.key"), QStringLiteral("ABCDEFGHJKLMNPQRSTUV")}});
  }
  fuzz::exitWithSeed(folder + QStringLiteral("/tarvene_vault.json"), seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvene;
  const QString folder = fuzz::emptyFolder("vault");
  fuzz::writeInputAs(folder + QStringLiteral("/tarvene_vault.json"), data, size);
  fuzz::refusalsAreFine([&] {
    SecretStore store(folder, std::make_unique<FixedKey>());
    const auto values = store.loadVault();
    (void)values;
  });
  return 0;
}
