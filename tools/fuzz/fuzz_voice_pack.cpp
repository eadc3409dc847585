// Voice packs (SQLite files of name and data rows, then the Kokoro model
// joined and checked or the Supertonic assets converted): unpacked into a
// scratch folder, which is emptied after every input.
#include <QDir>

#include "fuzz_support.h"
#include "speech/voice_packs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvene;
  const QString pack = fuzz::fileOf(data, size, "voice.sqlite");
  const QString key = QFileInfo(pack).absolutePath() + QStringLiteral("/voice-key");
  fuzz::refusalsAreFine([&] { extractVoicePack({pack}, key); });
  QDir(key).removeRecursively();
  return 0;
}
