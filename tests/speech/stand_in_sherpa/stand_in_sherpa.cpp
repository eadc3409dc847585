// A stand-in for the speech library, exporting the functions the speech worker
// resolves: it keeps what it was configured and asked with, and answers each
// generate call with a tone of 100 samples per UTF-8 byte of the chunk. A
// chunk holding "nan" answers samples that are not numbers, one holding
// "silent" answers none; a model folder whose path holds "broken" cannot be
// created. Written for the tests, from the library's published interface.
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "speech/sherpa_tts_api.h"

using namespace tarvene::sherpa;

namespace {

struct StandInTts {
  bool kokoro = false;
  int sampleRate = 0;
};

struct Record {
  std::mutex mutex;
  std::string config;  // the last configuration, as "family threads paths… | fsts"
  std::vector<std::string> calls;  // one line a generate call: "sid speed steps extra | text"
  int created = 0, destroyed = 0, audiosFreed = 0;
};

Record& record() {
  static Record r;
  return r;
}

std::string text(const char* s) { return s ? std::string(s) : std::string("(null)"); }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const Tts* SherpaOnnxCreateOfflineTts(const TtsConfig* config) {
  const ModelConfig& m = config->model;
  const bool kokoro = m.kokoro.model != nullptr;
  const std::string folder = kokoro ? text(m.kokoro.model) : text(m.supertonic.durationPredictor);
  std::lock_guard lock(record().mutex);
  if (kokoro)
    record().config = "kokoro " + std::to_string(m.numThreads) + " " + text(m.provider) + " " + text(m.kokoro.model) +
                      " " + text(m.kokoro.voices) + " " + text(m.kokoro.tokens) + " " + text(m.kokoro.dataDir) + " " +
                      text(m.kokoro.lexicon) + " " + text(m.kokoro.lang) + " | " + text(config->ruleFsts);
  else
    record().config = "supertonic " + std::to_string(m.numThreads) + " " + text(m.provider) + " " +
                      text(m.supertonic.durationPredictor) + " " + text(m.supertonic.textEncoder) + " " +
                      text(m.supertonic.vectorEstimator) + " " + text(m.supertonic.vocoder) + " " +
                      text(m.supertonic.ttsJson) + " " + text(m.supertonic.unicodeIndexer) + " " +
                      text(m.supertonic.voiceStyle) + " | " + text(config->ruleFsts);
  record().config += " max " + std::to_string(config->maxNumSentences) + " silence " +
                     std::to_string(config->silenceScale);
  if (folder.find("broken") != std::string::npos) return nullptr;
  ++record().created;
  return reinterpret_cast<const Tts*>(new StandInTts{kokoro, kokoro ? 24000 : 44100});
}

__attribute__((visibility("default"))) int32_t SherpaOnnxOfflineTtsSampleRate(const Tts* tts) {
  return reinterpret_cast<const StandInTts*>(tts)->sampleRate;
}

__attribute__((visibility("default"))) const GeneratedAudio* SherpaOnnxOfflineTtsGenerateWithConfig(
    const Tts* tts, const char* utf8, const GenerationConfig* config, ProgressCallback, void*) {
  const std::string chunk = text(utf8);
  {
    std::lock_guard lock(record().mutex);
    record().calls.push_back(std::to_string(config->sid) + " " + std::to_string(config->speed) + " " +
                             std::to_string(config->numSteps) + " " + text(config->extra) + " | " + chunk);
  }
  auto* audio = new GeneratedAudio{};
  audio->sampleRate = reinterpret_cast<const StandInTts*>(tts)->sampleRate;
  if (chunk.find("silent") != std::string::npos) return audio;
  const auto n = static_cast<int32_t>(chunk.size() * 100);
  auto* samples = new float[static_cast<std::size_t>(n)];
  const bool broken = chunk.find("nan") != std::string::npos;
  for (int32_t i = 0; i < n; ++i)
    samples[i] = broken ? std::nanf("") : 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) /
                                                          static_cast<float>(audio->sampleRate));
  audio->samples = samples;
  audio->n = n;
  return audio;
}

__attribute__((visibility("default"))) void SherpaOnnxDestroyOfflineTtsGeneratedAudio(const GeneratedAudio* audio) {
  {
    std::lock_guard lock(record().mutex);
    ++record().audiosFreed;
  }
  delete[] audio->samples;
  delete audio;
}

__attribute__((visibility("default"))) void SherpaOnnxDestroyOfflineTts(const Tts* tts) {
  {
    std::lock_guard lock(record().mutex);
    ++record().destroyed;
  }
  delete reinterpret_cast<const StandInTts*>(tts);
}

// For the tests: what the library was configured and asked with.
__attribute__((visibility("default"))) void TarveneStandInRecord(std::string* config, std::vector<std::string>* calls,
                                                                 int* created, int* destroyed, int* audiosFreed) {
  std::lock_guard lock(record().mutex);
  *config = record().config;
  *calls = record().calls;
  *created = record().created;
  *destroyed = record().destroyed;
  *audiosFreed = record().audiosFreed;
}

__attribute__((visibility("default"))) void TarveneStandInReset() {
  std::lock_guard lock(record().mutex);
  record().config.clear();
  record().calls.clear();
  record().created = record().destroyed = record().audiosFreed = 0;
}
}
