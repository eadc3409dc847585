/*
 * Turns text into speech samples on a thread of its own. A start loads the speech library, checks
 * the model folder and builds one instance, and its outcome comes back as a signal. Requests then
 * wait in a queue under a mutex; the thread takes them one by one, cuts each text into chunks,
 * generates these with short silences between and posts the samples or the failure back. Closing
 * fails what is still queued, lets the chunk under way finish and joins the thread.
 */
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
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWaitCondition>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "speech/device_voice_engine.h"
#include "speech/sherpa_tts_api.h"
#include "speech/speak_text.h"

namespace tarvene {

// Cuts after a comma, 、 or semicolon, which stays with the words before it, and packs the parts
// greedily, joined by a space. With limit 120, parts of 70, 40 and 30 characters give 111 and then
// 30, as 111 + 30 exceeds the limit. A single part longer than the limit stays whole.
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

// Packs sentences up to the limit, counting the joining space; a sentence longer than that starts
// as a piece of its own. Empty or blank text gives an empty list.
QStringList splitForSpeech(const QString& text, const QString& language) {
  const QString base = baseLanguageCode(language);
  const int limit =
      base == QLatin1String("ko") || base == QLatin1String("ja") || base == QLatin1String("zh") ? 120 : 280;
  // A full stop needs white space after it to end a sentence, so "3.5" stays in one piece; the
  // full-width marks end one even with no space following.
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
    // A long sentence is tolerated up to one and a half times the limit: at 120, one of 150
    // characters stays whole and one of 181 is cut at its clauses; at 280 the threshold is 420.
    if (piece.size() > limit * 3 / 2)
      out << splitAtClauses(piece, limit);
    else
      out << piece;
  }
  return out;
}

// One failed chunk fails the whole text: the samples gathered so far are dropped with the
// exception, whether it is thrown here or by generate. Text without chunks gives an empty result
// and no call to generate.
std::vector<float> synthesizeChunks(const QString& text, const QString& language, int sampleRate,
                                    const ChunkGenerator& generate) {
  // 0.18 seconds as a count of samples: 4320 at a rate of 24000.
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
  // An unknown name falls back to 3, the number of zf_001.
  return it == numbers.end() ? 3 : it->second;
}

int supertonicSpeakerNumber(const QString& voice) {
  static const QStringList voices{QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"),
                                  QStringLiteral("F4"), QStringLiteral("F5"), QStringLiteral("M1"),
                                  QStringLiteral("M2"), QStringLiteral("M3"), QStringLiteral("M4"),
                                  QStringLiteral("M5")};
  // indexOf gives -1 for an unknown name, which max raises to 0, the number of F1; M1 is 5.
  return std::max<int>(0, static_cast<int>(voices.indexOf(voice)));
}

QString speechLibraryFolder() {
  // The variable holds a folder, despite its ending; a relative one is resolved against the
  // working directory. Unset and empty are treated alike.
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
  sherpa::CreateOfflineTts createOfflineTts = nullptr;
  sherpa::OfflineTtsSampleRate sampleRate = nullptr;
  sherpa::GenerateWithConfig generateWithConfig = nullptr;
  sherpa::DestroyGeneratedAudio destroyGeneratedAudio = nullptr;
  sherpa::DestroyOfflineTts destroyOfflineTts = nullptr;
};

// Loads ONNX Runtime (when it lies there) and then the speech library, both by
// their absolute paths, and resolves the functions; throws the failure's text.
SherpaFunctions loadSherpa(QLibrary& onnx, QLibrary& sherpa) {
  const QString folder = speechLibraryFolder();
  const QString runtime = onnxRuntimePath(folder);
  // Loaded before the speech library, so that a dependency on it can be met by this copy. When the
  // file is absent, finding the runtime is left to the system's loader.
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
  // resolve gives null for a missing symbol; the results are checked together below, so
  // SherpaEngine can call them without a test.
  f.createOfflineTts = reinterpret_cast<decltype(f.createOfflineTts)>(sherpa.resolve("SherpaOnnxCreateOfflineTts"));
  f.sampleRate = reinterpret_cast<decltype(f.sampleRate)>(sherpa.resolve("SherpaOnnxOfflineTtsSampleRate"));
  f.generateWithConfig =
      reinterpret_cast<decltype(f.generateWithConfig)>(sherpa.resolve("SherpaOnnxOfflineTtsGenerateWithConfig"));
  f.destroyGeneratedAudio = reinterpret_cast<decltype(f.destroyGeneratedAudio)>(
      sherpa.resolve("SherpaOnnxDestroyOfflineTtsGeneratedAudio"));
  f.destroyOfflineTts = reinterpret_cast<decltype(f.destroyOfflineTts)>(sherpa.resolve("SherpaOnnxDestroyOfflineTts"));
  if (!f.createOfflineTts || !f.sampleRate || !f.generateWithConfig || !f.destroyGeneratedAudio ||
      !f.destroyOfflineTts)
    throw std::runtime_error(("The speech library lacks its text-to-speech functions: " + library).toStdString());
  return f;
}

// The model files each family needs, checked before the library sees the folder.
void checkModelFolder(const QString& folder) {
  const QDir dir(folder);
  // SherpaEngine's constructor makes the same kokoro.json test; the two must agree, or the wrong
  // family's files are checked.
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

// The text-to-speech instance over one model folder, built from the two
// configurations the voice packs come in: Kokoro (the Chinese voice, told by
// its kokoro.json) and Supertonic (the multilingual voice).
class SherpaEngine {
 public:
  // Fills the configuration of one model family and leaves the other zeroed. When it throws for a
  // null instance the destructor does not run, and there is nothing to release.
  SherpaEngine(const SherpaFunctions& f, const QString& folder) : f_(f) {
    const QDir dir(folder);
    kokoro_ = dir.exists(QStringLiteral("kokoro.json"));
    // The configuration holds bare char pointers, so each path is encoded for the file system and
    // stored in strings_, which keeps its bytes alive past the lambda.
    const auto path = [&](const char* name) { return keep(QFile::encodeName(dir.absoluteFilePath(QString::fromUtf8(name)))); };
    const auto paths = [&](std::initializer_list<const char*> names) {
      QByteArray joined;
      for (const char* name : names) {
        if (!joined.isEmpty()) joined += ',';
        joined += QFile::encodeName(dir.absoluteFilePath(QString::fromUtf8(name)));
      }
      return keep(joined);
    };
    sherpa::TtsConfig config{};
    // One thread fewer than the machine offers, held between 1 and 4: 8 give 4, 3 give 2 and 1
    // gives 1.
    config.model.numThreads = std::clamp(QThread::idealThreadCount() - 1, 1, 4);
    config.model.debug = 0;
    config.model.provider = "cpu";
    if (kokoro_) {
      sherpa::KokoroModel& k = config.model.kokoro;
      k.model = path("model.onnx");
      k.voices = path("voices.bin");
      k.tokens = path("tokens.txt");
      k.dataDir = path("espeak-ng-data");
      k.lengthScale = 1.0f;
      k.lexicon = paths({"lexicon-us-en.txt", "lexicon-zh.txt"});
      k.lang = "en-us";
      config.ruleFsts = paths({"date-zh.fst", "number-zh.fst", "phone-zh.fst"});
    } else {
      sherpa::SupertonicModel& m = config.model.supertonic;
      m.durationPredictor = path("duration_predictor.onnx");
      m.textEncoder = path("text_encoder.onnx");
      m.vectorEstimator = path("vector_estimator.onnx");
      m.vocoder = path("vocoder.onnx");
      m.ttsJson = path("tts.json");
      m.unicodeIndexer = path("unicode_indexer.bin");
      m.voiceStyle = path("voice.bin");
      config.ruleFsts = "";
    }
    config.maxNumSentences = 1;
    config.ruleFars = "";
    config.silenceScale = 0.2f;
    tts_ = f_.createOfflineTts(&config);
    if (!tts_) throw std::runtime_error("Failed to create offline tts. Please check your config");
    sampleRate_ = f_.sampleRate(tts_);
  }
  ~SherpaEngine() {
    if (tts_) f_.destroyOfflineTts(tts_);
  }
  SherpaEngine(const SherpaEngine&) = delete;
  SherpaEngine& operator=(const SherpaEngine&) = delete;

  int sampleRate() const { return sampleRate_; }

  // One generate call per chunk; `stopped` is asked before each one.
  std::vector<float> synthesize(const QString& text, const QString& language, const QString& voice, double speed,
                                const std::function<bool()>& stopped) {
    sherpa::GenerationConfig generation{};
    generation.silenceScale = 0.2f;
    generation.speed = static_cast<float>(speed);
    generation.sid = kokoro_ ? kokoroSpeakerNumber(voice) : supertonicSpeakerNumber(voice);
    generation.referenceText = "";
    generation.numSteps = 16;
    // The language goes to the library as a JSON text: quoted through the JSON writer, never pasted.
    const QByteArray extra =
        kokoro_ ? QByteArray()
                : QJsonDocument(QJsonObject{{QStringLiteral("lang"), language}, {QStringLiteral("num_steps"), 16}})
                      .toJson(QJsonDocument::Compact);
    // generation points into extra, which therefore has to live until the last generate call;
    // synthesizeChunks runs to its end before this method returns.
    generation.extra = kokoro_ ? nullptr : extra.constData();
    return synthesizeChunks(text, language, sampleRate_, [&](const QString& chunk) {
      // A stop takes effect between chunks: the exception leaves through synthesizeChunks, while a
      // call already inside the library runs to its end.
      if (stopped()) throw SpeechError(QStringLiteral("읽기를 멈췄습니다"));
      const QByteArray utf8 = chunk.toUtf8();
      const sherpa::GeneratedAudio* audio = f_.generateWithConfig(tts_, utf8.constData(), &generation, nullptr, nullptr);
      std::vector<float> samples;
      if (audio) {
        // The samples are copied out before the library's buffer is destroyed. A null or empty
        // answer leaves the vector empty, which synthesizeChunks turns into a failure.
        if (audio->samples && audio->n > 0) samples.assign(audio->samples, audio->samples + audio->n);
        f_.destroyGeneratedAudio(audio);
      }
      return samples;
    });
  }

 private:
  const char* keep(QByteArray bytes) {
    strings_.push_back(std::move(bytes));
    return strings_.back().constData();
  }

  SherpaFunctions f_;
  bool kokoro_ = false;
  const sherpa::Tts* tts_ = nullptr;
  int sampleRate_ = 0;
  std::deque<QByteArray> strings_;  // the configuration's texts, alive while the instance is made
};

}  // namespace

// The worker thread: loads the libraries, builds the instance and serves the
// queue in order; the main side hears back through queued calls.
class ThreadSpeechWorker : public SpeechWorkerClient {
 public:
  explicit ThreadSpeechWorker(QString modelFolder) : modelFolder_(std::move(modelFolder)) {}
  ~ThreadSpeechWorker() override { closeWorker(); }

  int sampleRate() const override { return sampleRate_.load(); }

  // Runs the start on the worker's thread; ready() or failed() follows.
  void start() {
    thread_ = QThread::create([this] { run(); });
    thread_->setObjectName(QStringLiteral("TarveneVoice"));
    thread_->start();
  }

  // The caller is resumed on its own thread, since PendingSamples is created there and the worker
  // posts its answer to that object.
  QCoro::Task<std::vector<float>> requestSpeech(QString text, QString language, QString voice,
                                                double speed) override {
    auto result = std::make_shared<PendingSamples>();
    {
      // The lock covers the closed test and the push together, so no request can enter the queue
      // after closeWorker has emptied it.
      QMutexLocker lock(&mutex_);
      if (closed_) throw SpeechError(QStringLiteral("읽기를 멈췄습니다"));
      queue_.push_back({nextId_++, text, language, voice, speed, result});
    }
    wake_.wakeAll();
    if (!result->done) co_await qCoro(result.get(), &PendingSamples::finished);
    if (result->failure) std::rethrow_exception(result->failure);
    co_return std::vector<float>(result->samples);
  }

  // A repeated call returns early. The first one blocks until the model load or the chunk under
  // way is over, as the thread looks at closed_ between those steps.
  void closeWorker() override {
    std::deque<Request> left;
    {
      QMutexLocker lock(&mutex_);
      if (closed_) return;
      closed_ = true;
      left.swap(queue_);
    }
    wake_.wakeAll();
    // Failed outside the lock, because code resumed by it may call requestSpeech, which takes the
    // same mutex.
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
    int id = 0;
    QString text, language, voice;
    double speed = 1.0;
    std::shared_ptr<PendingSamples> result;
  };

  // The instance is made, used and destroyed on this thread, so no lock guards it. After a failed
  // start the queue is not served, and startSpeechWorker closes the worker.
  void run() {
    QLibrary onnx, sherpa;
    std::unique_ptr<SherpaEngine> engine;
    try {
      const SherpaFunctions functions = loadSherpa(onnx, sherpa);
      checkModelFolder(modelFolder_);
      engine = std::make_unique<SherpaEngine>(functions, modelFolder_);
      // Stored before the ready signal is posted, so whoever it wakes reads the model's rate and
      // not the initial 0.
      sampleRate_ = engine->sampleRate();
    } catch (const std::exception& e) {
      const QString text = QString::fromUtf8(e.what());
      // Queued to the thread `started` lives on; Qt discards the call if that object is destroyed
      // first. An empty text means success, so a failure without a text is sent as "?".
      QMetaObject::invokeMethod(
          &started, [this, text] { Q_EMIT started.done(text.isEmpty() ? QStringLiteral("?") : text); },
          Qt::QueuedConnection);
      return;
    }
    QMetaObject::invokeMethod(&started, [this] { Q_EMIT started.done(QString()); }, Qt::QueuedConnection);
    const auto stopped = [this] {
      QMutexLocker lock(&mutex_);
      return closed_;
    };
    // One request after another, in the order they came.
    for (;;) {
      Request request;
      {
        // The condition is tested again after each wake-up. The lock ends with this block, so
        // requestSpeech and closeWorker can take it during a long synthesis.
        QMutexLocker lock(&mutex_);
        while (!closed_ && queue_.empty()) wake_.wait(&mutex_);
        if (closed_) break;
        request = std::move(queue_.front());
        queue_.pop_front();
      }
      std::vector<float> samples;
      std::exception_ptr failure;
      try {
        samples = engine->synthesize(request.text, request.language, request.voice, request.speed, stopped);
      } catch (const SpeechError&) {
        // Kept unchanged, so a stop reaches the caller with its own text and is not wrapped as a
        // voice failure.
        failure = std::current_exception();
      } catch (const std::exception& e) {
        failure = std::make_exception_ptr(
            SpeechError(QStringLiteral("고품질 음성이 읽지 못했습니다: {0}"), {QString::fromUtf8(e.what())}));
      }
      // The answer (id, samples) or (id, failure), on the window's thread.
      auto result = request.result;
      // The lambda holds a share of result, so the receiver still exists when the call runs; the
      // samples are moved into it, not copied.
      QMetaObject::invokeMethod(
          result.get(),
          [result, failure, samples = std::move(samples)]() mutable {
            if (failure)
              result->fail(failure);
            else
              result->finish(std::move(samples));
          },
          Qt::QueuedConnection);
    }
    engine.reset();
  }

  QString modelFolder_;
  QThread* thread_ = nullptr;
  // Guards queue_, closed_ and nextId_; closed_ goes from false to true once and is not reset.
  QMutex mutex_;
  QWaitCondition wake_;
  std::deque<Request> queue_;
  bool closed_ = false;
  int nextId_ = 0;
  std::atomic<int> sampleRate_{0};
};

// Gives a worker that is ready to serve, or throws with the start's error text. Dropping the last
// reference closes it through the destructor.
QCoro::Task<std::shared_ptr<SpeechWorkerClient>> startSpeechWorker(QString modelFolder) {
  auto worker = std::make_shared<ThreadSpeechWorker>(modelFolder);
  // Set up before the thread starts, so that the signal with the outcome cannot come before the
  // wait.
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
