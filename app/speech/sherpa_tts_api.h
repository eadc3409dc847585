#pragma once
// The offline text-to-speech part of the speech library's C interface, as its
// 2.0 series documents it: the configuration records in the library's own
// field order (the library reads them by layout), and the signatures of the
// functions the worker resolves by name. Only what the worker fills is named
// for its use; the other model families stay zeroed.
#include <cstdint>

namespace tarvene::sherpa {

struct VitsModel {
  const char* model;
  const char* lexicon;
  const char* tokens;
  const char* dataDir;
  float noiseScale;
  float noiseScaleW;
  float lengthScale;
  const char* dictDir;
};

struct MatchaModel {
  const char* acousticModel;
  const char* vocoder;
  const char* lexicon;
  const char* tokens;
  const char* dataDir;
  float noiseScale;
  float lengthScale;
  const char* dictDir;
};

struct KokoroModel {
  const char* model;
  const char* voices;
  const char* tokens;
  const char* dataDir;
  float lengthScale;
  const char* dictDir;
  const char* lexicon;
  const char* lang;
};

struct KittenModel {
  const char* model;
  const char* voices;
  const char* tokens;
  const char* dataDir;
  float lengthScale;
};

struct ZipvoiceModel {
  const char* tokens;
  const char* encoder;
  const char* decoder;
  const char* vocoder;
  const char* dataDir;
  const char* lexicon;
  float featScale;
  float tShift;
  float targetRms;
  float guidanceScale;
};

struct PocketModel {
  const char* lmFlow;
  const char* lmMain;
  const char* encoder;
  const char* decoder;
  const char* textConditioner;
  const char* vocabJson;
  const char* tokenScoresJson;
  int32_t voiceEmbeddingCacheCapacity;
};

struct SupertonicModel {
  const char* durationPredictor;
  const char* textEncoder;
  const char* vectorEstimator;
  const char* vocoder;
  const char* ttsJson;
  const char* unicodeIndexer;
  const char* voiceStyle;
};

struct ModelConfig {
  VitsModel vits;
  int32_t numThreads;
  int32_t debug;
  const char* provider;
  MatchaModel matcha;
  KokoroModel kokoro;
  KittenModel kitten;
  ZipvoiceModel zipvoice;
  PocketModel pocket;
  SupertonicModel supertonic;
};

struct TtsConfig {
  ModelConfig model;
  const char* ruleFsts;
  int32_t maxNumSentences;
  const char* ruleFars;
  float silenceScale;
};

struct GenerationConfig {
  float silenceScale;
  float speed;
  int32_t sid;
  const float* referenceAudio;
  int32_t referenceAudioLength;
  int32_t referenceSampleRate;
  const char* referenceText;
  int32_t numSteps;
  const char* extra;  // model-specific settings as a JSON object
};

struct GeneratedAudio {
  const float* samples;
  int32_t n;
  int32_t sampleRate;
};

struct Tts;  // the library's opaque instance

using ProgressCallback = int32_t (*)(const float* samples, int32_t n, float progress, void* arg);

using CreateOfflineTts = const Tts* (*)(const TtsConfig* config);
using OfflineTtsSampleRate = int32_t (*)(const Tts* tts);
using GenerateWithConfig = const GeneratedAudio* (*)(const Tts* tts, const char* text, const GenerationConfig* config,
                                                     ProgressCallback callback, void* arg);
using DestroyGeneratedAudio = void (*)(const GeneratedAudio* audio);
using DestroyOfflineTts = void (*)(const Tts* tts);

}  // namespace tarvene::sherpa
