#pragma once
// The neural voices' worker: a thread of its own that loads the speech
// library (with its ONNX Runtime) by absolute path and answers synthesis
// requests one after another; the text splitting and the joining of chunks.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "speech/neural_voice_engine.h"

namespace tarvene {

// Sentences packed into chunks of at most 120 UTF-16 units for ko, ja and zh
// (280 otherwise); a chunk over one and a half times that is cut at its clauses.
QStringList splitForSpeech(const QString& text, const QString& language);
QStringList splitAtClauses(const QString& piece, int limit);

// One chunk's samples as the library generates them.
using ChunkGenerator = std::function<std::vector<float>(const QString& chunk)>;
// The whole text: its chunks in order with 0.18 s of silence between them.
// Throws std::runtime_error "No valid speech generated" for a chunk without
// samples or with one that is not finite.
std::vector<float> synthesizeChunks(const QString& text, const QString& language, int sampleRate,
                                    const ChunkGenerator& generate);

// Kokoro's speaker numbers ("zm_009" → 58; unlisted → 3) and Supertonic's (F1 → 0 … M5 → 9; unlisted → 0).
int kokoroSpeakerNumber(const QString& speaker);
int supertonicSpeakerNumber(const QString& voice);

// Where the speech library is looked for: the folder TARVENE_SHERPA_DLL names,
// else the program's own folder; the file names are joined to it, never left
// to the loader's search order.
QString speechLibraryFolder();
QString speechLibraryPath(const QString& folder);
QString onnxRuntimePath(const QString& folder);

// Starts the worker over an extracted model folder. Throws SpeechError
// "고품질 음성을 열지 못했습니다: {0}" when the libraries or the model do not load.
QCoro::Task<std::shared_ptr<SpeechWorkerClient>> startSpeechWorker(QString modelFolder);

}  // namespace tarvene
