#pragma once
// The neural voices' packs: installed modules of kind "voice" whose files
// (a table files(name, data)) are unpacked into a folder the speech worker
// loads, once per combination of module versions.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

#include "speech/neural_voice_engine.h"

namespace tarvene {

class ModuleManager;

// The multilingual pack: "voice-supertonic" and "voice-supertonic-ve", keyed by their versions.
std::optional<VoicePackFiles> resolveMultilingualVoicePack(const ModuleManager& modules);
// The Chinese pack: "voice-kokoro-zh" and its parts (the catalogue's
// requirements beginning "voice-kokoro-zh-", else parts 1 to 4), keyed by a hash.
std::optional<VoicePackFiles> resolveChineseVoicePack(const ModuleManager& modules);

// The folder name of a pack key: the key itself when it is a plain name
// (letters, digits, ".", "+", "_", "-", no ".."), else a hash of it, so a
// version text never names a folder outside the cache.
QString voicePackFolderName(const QString& key);
// Deletes every folder of an engine's cache except the current key's; only
// folders directly inside engineFolder, never through a link.
void removeOtherVoicePackFolders(const QString& engineFolder, const QString& keepName);

// A stored file name the extraction accepts: relative, "/"-separated, with no
// "..", "\", ":", NUL, empty part or trailing "/".
bool isSafeVoicePackName(const QString& name);

// Unpacks the pack files into the key folder (later files overwrite earlier
// ones), joins and checks the Kokoro model or converts the Supertonic assets,
// then writes the marker ".complete-v2"; a folder with the marker is left as
// it is. Throws VoicePackError; no marker is written on a failure.
void extractVoicePack(const QStringList& files, const QString& keyFolder);
// The same off the event loop.
QCoro::Task<> extractVoicePackInBackground(QStringList files, QString keyFolder);
// unicode_indexer.json → unicode_indexer.bin, the ten voice styles → voice.bin.
void convertSupertonicAssets(const QString& folder);

class VoicePackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tarvene
