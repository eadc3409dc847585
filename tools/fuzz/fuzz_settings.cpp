// The settings file as the start reads it (a hand-edited or torn
// "settings.json"): loaded, every kind of value read, and written back.
#include "core/settings_store.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvene;
  const QString path = fuzz::fileOf(data, size, "settings.json");
  fuzz::refusalsAreFine([&] {
    auto settings = openSettingsStore(path);
    for (const char* key : {"uiLang", "modulesUrl", "syncMode", "fontScale", "recentVersions"}) {
      const QString k = QString::fromLatin1(key);
      (void)settings->getString(k);
      (void)settings->getInt(k);
      (void)settings->getBool(k);
      (void)settings->getStringList(k);
    }
    settings->setInt(QStringLiteral("fuzz"), 1);
    settings->waitForWrites();
  });
  return 0;
}
