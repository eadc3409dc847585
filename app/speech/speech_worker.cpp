#include "speech/speech_worker.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QWaitCondition>
#include <cmath>
#include <deque>
#include <map>
#include <stdexcept>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "speech/device_voice_engine.h"
#include "speech/speak_text.h"

namespace tarvene {

QStringList splitAtClauses(const QString& piece, int limit) {
  static const QRegularExpression clause(QStringLiteral("(?<=[,，、;])\\s*"));
  QStringList out;
  QString current;
  for (const QString& part : piece.split(clause)) {
    if (!current.isEmpty() && current.size() + part.size() > limit) {
      out << current.trimmed();
      current = part;
    } else {
      current = current.isEmpty() ? part : current + QLatin1Char(' ') + part;
    }
  }
  if (!current.trimmed().isEmpty()) out << current.trimmed();
  return out;
}

QStringList splitForSpeech(const QString& text, const QString& language) {
  const QString base = baseLanguageCode(language);
  const int limit =
      base == QLatin1String("ko") || base == QLatin1String("ja") || base == QLatin1String("zh") ? 120 : 280;
  static const QRegularExpression sentence(QStringLiteral("(?<=[.!?])\\s+|(?<=[。？！])\\s*"));
  QStringList pieces;
  QString current;
  for (const QString& s : text.trimmed().split(sentence)) {
    if (s.isEmpty()) continue;
    if (!current.isEmpty() && current.size() + 1 + s.size() <= limit) {
      current += QLatin1Char(' ') + s;
    } else {
      if (!current.isEmpty()) pieces << current;
      current = s;
    }
  }
  if (!current.isEmpty()) pieces << current;
  QStringList out;
  for (const QString& piece : pieces) {
    if (piece.size() > limit * 3 / 2)
      out << splitAtClauses(piece, limit);
    else
      out << piece;
  }
  return out;
}

std::vector<float> synthesizeChunks(const QString& text, const QString& language, int sampleRate,
                                    const ChunkGenerator& generate) {
  const auto silence = static_cast<std::size_t>(std::lround(sampleRate * 0.18));
  std::vector<float> out;
  bool first = true;
  for (const QString& chunk : splitForSpeech(text, language)) {
    if (!first) out.insert(out.end(), silence, 0.0f);
    first = false;
    std::vector<float> samples = generate(chunk);
    if (samples.empty()) throw std::runtime_error("No valid speech generated");
    for (float s : samples)
      if (!std::isfinite(s)) throw std::runtime_error("No valid speech generated");
    out.insert(out.end(), samples.begin(), samples.end());
  }
  return out;
}

int kokoroSpeakerNumber(const QString& speaker) {
  static const std::map<QString, int> numbers{{QStringLiteral("zf_001"), 3},  {QStringLiteral("zf_017"), 10},
                                              {QStringLiteral("zf_032"), 21}, {QStringLiteral("zm_009"), 58},
                                              {QStringLiteral("zm_025"), 65}, {QStringLiteral("zm_033"), 69}};
  const auto it = numbers.find(speaker);
  return it == numbers.end() ? 3 : it->second;
}

int supertonicSpeakerNumber(const QString& voice) {
  static const QStringList voices{QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"),
                                  QStringLiteral("F4"), QStringLiteral("F5"), QStringLiteral("M1"),
                                  QStringLiteral("M2"), QStringLiteral("M3"), QStringLiteral("M4"),
                                  QStringLiteral("M5")};
  return std::max<int>(0, static_cast<int>(voices.indexOf(voice)));
}

QString speechLibraryFolder() {
  const QString env = qEnvironmentVariable("TARVENE_SHERPA_DLL");
  return env.isEmpty() ? QCoreApplication::applicationDirPath() : QDir(env).absolutePath();
}

QString speechLibraryPath(const QString& folder) {
  return QDir(folder).absoluteFilePath(QStringLiteral("libsherpa-onnx-c-api.so"));
}

QString onnxRuntimePath(const QString& folder) {
  return QDir(folder).absoluteFilePath(QStringLiteral("libonnxruntime.so"));
}

namespace {

// The library's functions the worker calls.
struct SherpaFunctions {
  void* (*createOfflineTts)(const void* config) = nullptr;
  int (*sampleRate)(const void* tts) = nullptr;
  void* generateWithConfig = nullptr;
  void* destroyGeneratedAudio = nullptr;
  void (*destroyOfflineTts)(const void* tts) = nullptr;
};

// Loads ONNX Runtime (when it lies there) and then the speech library, both by
// their absolute paths, and resolves the functions; throws the failure's text.
SherpaFunctions loadSherpa(QLibrary& onnx, QLibrary& sherpa) {
  const QString folder = speechLibraryFolder();
  const QString runtime = onnxRuntimePath(folder);
  if (QFileInfo::exists(runtime)) {
    onnx.setFileName(runtime);
    if (!onnx.load()) throw std::runtime_error(onnx.errorString().toStdString());
  }
  const QString library = speechLibraryPath(folder);
  if (!QFileInfo::exists(library))
    throw std::runtime_error(("The speech library is not installed: " + library).toStdString());
  sherpa.setFileName(library);
  if (!sherpa.load()) throw std::runtime_error(sherpa.errorString().toStdString());
  SherpaFunctions f;
  f.createOfflineTts = reinterpret_cast<decltype(f.createOfflineTts)>(sherpa.resolve("SherpaOnnxCreateOfflineTts"));
  f.sampleRate = reinterpret_cast<decltype(f.sampleRate)>(sherpa.resolve("SherpaOnnxOfflineTtsSampleRate"));
  f.generateWithConfig = reinterpret_cast<void*>(sherpa.resolve("SherpaOnnxOfflineTtsGenerateWithConfig"));
  f.destroyGeneratedAudio = reinterpret_cast<void*>(sherpa.resolve("SherpaOnnxDestroyOfflineTtsGeneratedAudio"));
  f.destroyOfflineTts = reinterpret_cast<decltype(f.destroyOfflineTts)>(sherpa.resolve("SherpaOnnxDestroyOfflineTts"));
  if (!f.createOfflineTts || !f.sampleRate || !f.generateWithConfig || !f.destroyGeneratedAudio ||
      !f.destroyOfflineTts)
    throw std::runtime_error(("The speech library lacks its text-to-speech functions: " + library).toStdString());
  return f;
}

// The model files each family needs, checked before the library sees the folder.
void checkModelFolder(const QString& folder) {
  const QDir dir(folder);
  const bool kokoro = dir.exists(QStringLiteral("kokoro.json"));
  const QStringList needed =
      kokoro ? QStringList{QStringLiteral("model.onnx"), QStringLiteral("voices.bin"), QStringLiteral("tokens.txt"),
                           QStringLiteral("espeak-ng-data")}
             : QStringList{QStringLiteral("duration_predictor.onnx"), QStringLiteral("text_encoder.onnx"),
                           QStringLiteral("vector_estimator.onnx"), QStringLiteral("vocoder.onnx"),
                           QStringLiteral("tts.json"), QStringLiteral("unicode_indexer.bin"),
                           QStringLiteral("voice.bin")};
  for (const QString& name : needed)
    if (!dir.exists(name)) throw std::runtime_error(("Missing model file: " + name).toStdString());
}

}  // namespace

// The worker thread: loads the libraries, builds the instance and serves the
// queue in order; the main side hears back through queued calls.
class ThreadSpeechWorker : public SpeechWorkerClient {
 public:
  explicit ThreadSpeechWorker(QString modelFolder) : modelFolder_(std::move(modelFolder)) {}
  ~ThreadSpeechWorker() override { closeWorker(); }

  int sampleRate() const override { return sampleRate_; }

  // Runs the start on the worker's thread; ready() or failed() follows.
  void start() {
    thread_ = QThread::create([this] { run(); });
    thread_->setObjectName(QStringLiteral("TarveneVoice"));
    thread_->start();
  }

  QCoro::Task<std::vector<float>> requestSpeech(QString text, QString language, QString voice,
                                                double speed) override {
    auto result = std::make_shared<PendingSamples>();
    {
      QMutexLocker lock(&mutex_);
      if (closed_) throw SpeechError(QStringLiteral("읽기를 멈췄습니다"));
      queue_.push_back({nextId_++, text, language, voice, speed, result});
    }
    wake_.wakeAll();
    if (!result->done) co_await qCoro(result.get(), &PendingSamples::finished);
    if (result->failure) std::rethrow_exception(result->failure);
    co_return std::vector<float>(result->samples);
  }

  void closeWorker() override {
    std::deque<Request> left;
    {
      QMutexLocker lock(&mutex_);
      if (closed_) return;
      closed_ = true;
      left.swap(queue_);
    }
    wake_.wakeAll();
    for (auto& r : left)
      r.result->fail(std::make_exception_ptr(SpeechError(QStringLiteral("읽기를 멈췄습니다"))));
    if (thread_) {
      thread_->wait();
      delete thread_;
      thread_ = nullptr;
    }
  }

  // done("") when the worker is ready, done(text) when its start failed; on the window's thread.
  UtteranceWait started;

 private:
  struct Request {
    int id;
    QString text, language, voice;
    double speed;
    std::shared_ptr<PendingSamples> result;
  };

  void run() {
    QLibrary onnx, sherpa;
    try {
      const SherpaFunctions functions = loadSherpa(onnx, sherpa);
      Q_UNUSED(functions);
      checkModelFolder(modelFolder_);
      // The instance is built from the library's configuration structures,
      // which this build does not declare: no model can be opened yet.
      throw std::runtime_error("This build cannot configure the speech library's models");
    } catch (const std::exception& e) {
      const QString text = QString::fromUtf8(e.what());
      QMetaObject::invokeMethod(
          &started, [this, text] { Q_EMIT started.done(text.isEmpty() ? QStringLiteral("?") : text); },
          Qt::QueuedConnection);
    }
  }

  QString modelFolder_;
  QThread* thread_ = nullptr;
  QMutex mutex_;
  QWaitCondition wake_;
  std::deque<Request> queue_;
  bool closed_ = false;
  int nextId_ = 0;
  int sampleRate_ = 0;
};

QCoro::Task<std::shared_ptr<SpeechWorkerClient>> startSpeechWorker(QString modelFolder) {
  auto worker = std::make_shared<ThreadSpeechWorker>(modelFolder);
  auto ended = qCoro(&worker->started, &UtteranceWait::done);
  worker->start();
  const QString error = co_await std::move(ended);
  if (!error.isEmpty()) {
    worker->closeWorker();
    throw SpeechError(QStringLiteral("고품질 음성을 열지 못했습니다: {0}"), {error});
  }
  co_return worker;
}

}  // namespace tarvene
