#pragma once
// An offline neural voice: its voice pack extracted into a cache folder, one
// speech worker that turns text into samples, the last six texts kept, and
// each utterance written as a WAV file and played through the audio player.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "speech/device_voice_engine.h"
#include "speech/speech_engine.h"

namespace tarvene {

class AudioPlayer;

// A pack's module files in their fixed order and the key naming their versions.
struct VoicePackFiles {
  QStringList files;
  QString key;
};
using VoicePackResolver = std::function<std::optional<VoicePackFiles>()>;

// A running speech worker as the engine talks to it.
class SpeechWorkerClient {
 public:
  virtual ~SpeechWorkerClient() = default;
  virtual int sampleRate() const = 0;
  // Completes with the samples, or throws SpeechError with the worker's text;
  // requests are served one after another in the order made.
  virtual QCoro::Task<std::vector<float>> requestSpeech(QString text, QString language, QString voice,
                                                        double speed) = 0;
  // Ends the worker; requests still pending fail with "읽기를 멈췄습니다".
  virtual void closeWorker() = 0;
};
// Starts a worker over an extracted model folder; throws SpeechError
// "고품질 음성을 열지 못했습니다: {0}" when the library or the model does not load.
using SpeechWorkerStarter = std::function<QCoro::Task<std::shared_ptr<SpeechWorkerClient>>(QString modelFolder)>;
// Extracts a pack's files into a key folder off the event loop.
using VoicePackExtractor = std::function<QCoro::Task<>(QStringList files, QString keyFolder)>;

// The WAV file of mono float samples as 16-bit PCM.
QByteArray encodeWav(const std::vector<float>& samples, int sampleRate);
// voice|language|rate|text
QString audioCacheKey(const QString& voice, const QString& language, double rate, const QString& text);

// One synthesis that several readers may wait for.
class PendingSamples : public QObject {
  Q_OBJECT
 public:
  bool done = false;
  std::vector<float> samples;
  std::exception_ptr failure;  // what it failed with, rethrown to every waiter
  void finish(std::vector<float> s);
  void fail(std::exception_ptr error);
 Q_SIGNALS:
  void finished();
};

class NeuralVoiceEngine : public QObject, public SpeechEngine {
  Q_OBJECT
 public:
  NeuralVoiceEngine(QString engineName, QString cacheFolder, VoicePackResolver resolver, SpeechWorkerStarter starter,
                    VoicePackExtractor extractor);
  ~NeuralVoiceEngine() override;

  QCoro::Task<> prepare(QString language, double rate) override;
  QCoro::Task<> speak(QString text) override;
  void stop() override;
  void setVolume(double volume) override;
  // Starts synthesizing a text into the cache without waiting; failures are dropped.
  void prefetch(const QString& text);
  bool hasVoicePack() const;
  // Closes the worker and forgets it and the cache, so the next use starts
  // over with the pack installed then.
  void resetNeuralEngine();

  QString engineName() const { return engineName_; }
  QString voice = QStringLiteral("F1");
  // Texts in the cache, oldest first (tests look at it).
  QStringList cachedKeys() const;
  // The file the last utterance was written to.
  QString lastFile() const { return lastFile_; }
  // Played through this player, made at the first utterance.
  std::function<std::unique_ptr<AudioPlayer>()> playerFactory;

 private:
  QCoro::Task<std::shared_ptr<SpeechWorkerClient>> ensureWorker();
  QCoro::Task<std::shared_ptr<SpeechWorkerClient>> startWorker(VoicePackFiles files);
  std::shared_ptr<PendingSamples> synthesizeCached(const QString& text);
  QCoro::Task<> runSynthesis(std::shared_ptr<PendingSamples> result, QString key, QString text, QString language,
                             QString voice, double rate);
  void forget(const QString& key, const std::shared_ptr<PendingSamples>& result);

  QString engineName_;
  QString cacheFolder_;
  VoicePackResolver resolver_;
  SpeechWorkerStarter starter_;
  VoicePackExtractor extractor_;
  std::shared_ptr<SpeechWorkerClient> worker_;
  QString workerKey_;
  std::shared_ptr<PendingSamples> starting_;  // a start under way: its waiters
  std::unique_ptr<AudioPlayer> player_;
  QString language_ = QStringLiteral("ko");
  double rate_ = 1.0;
  double volume_ = 1.0;
  int generation_ = 0;
  int fileCounter_ = 0;
  QString lastFile_;
  QPointer<UtteranceWait> playing_;
  std::vector<std::pair<QString, std::shared_ptr<PendingSamples>>> cache_;
};

}  // namespace tarvene
