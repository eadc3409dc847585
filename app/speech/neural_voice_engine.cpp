/*
 * Synthesizes text in a voice pack's worker, keeps the latest results in memory and plays them as
 * WAV files. speak() and prefetch() both go through synthesizeCached(), which gives one shared
 * PendingSamples per voice, language, rate and text; runSynthesis() fills it with the worker that
 * ensureWorker() starts or reuses. prepare() comes first, as it sets the language and rate of the
 * requests. stop() raises generation_, and a speak() that wakes to a different number ends
 * quietly, though its synthesis runs on.
 */
#include "speech/neural_voice_engine.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "speech/audio_player.h"
#include "speech/device_voice_engine.h"
#include "speech/speak_text.h"
#include "speech/voice_packs.h"

namespace tarvene {

namespace {
constexpr std::size_t kAudioCacheSize = 6;
constexpr int kPlayFiles = 4;
}  // namespace

// Writes a 44-byte header and then 16-bit mono PCM, all little-endian. Three samples make 50
// bytes: the RIFF size is 42, which leaves out the first 8 bytes, and the data size is 6.
QByteArray encodeWav(const std::vector<float>& samples, int sampleRate) {
  const auto n = static_cast<quint32>(samples.size());
  // The buffer starts uninitialized, so the header writes must add up to exactly 44 bytes.
  QByteArray out(44 + 2 * static_cast<qsizetype>(n), Qt::Uninitialized);
  char* p = out.data();
  auto put32 = [&p](quint32 v) {
    qToLittleEndian(v, p);
    p += 4;
  };
  auto put16 = [&p](quint16 v) {
    qToLittleEndian(v, p);
    p += 2;
  };
  auto tag = [&p](const char* four) {
    std::memcpy(p, four, 4);
    p += 4;
  };
  tag("RIFF");
  put32(2 * n + 36);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  // From here: PCM, one channel, sample rate, bytes per second, bytes per frame, bits per sample.
  // They depend on each other; 24000 Hz gives 48000 bytes per second at 2 bytes per frame.
  put16(1);
  put16(1);
  put32(static_cast<quint32>(sampleRate));
  put32(static_cast<quint32>(sampleRate) * 2);
  put16(2);
  put16(16);
  tag("data");
  put32(2 * n);
  for (float s : samples) {
    // NaN is caught first because std::clamp would let it through to the integer conversion; it
    // becomes silence. 1.0 gives 32767 and -1.0 gives -32767.
    const double clamped = std::isnan(s) ? 0.0 : std::clamp(static_cast<double>(s), -1.0, 1.0);
    put16(static_cast<quint16>(static_cast<qint16>(std::round(clamped * 32767.0))));
  }
  return out;
}

QString audioCacheKey(const QString& voice, const QString& language, double rate, const QString& text) {
  QString number = QString::number(rate, 'g', 15);
  // Whole rates get a decimal part, so 1 is written "1.0", while 1.25 and exponent forms stay as
  // they are.
  if (!number.contains(QLatin1Char('.')) && !number.contains(QLatin1Char('e'))) number += QStringLiteral(".0");
  return voice + QLatin1Char('|') + language + QLatin1Char('|') + number + QLatin1Char('|') + text;
}

// The samples and `done` are set before the signal, because waiters test `done` first and would
// otherwise wait for a signal already sent.
void PendingSamples::finish(std::vector<float> s) {
  samples = std::move(s);
  done = true;
  Q_EMIT finished();
}

void PendingSamples::fail(std::exception_ptr error) {
  failure = std::move(error);
  done = true;
  Q_EMIT finished();
}

NeuralVoiceEngine::NeuralVoiceEngine(QString engineName, QString cacheFolder, VoicePackResolver resolver,
                                     SpeechWorkerStarter starter, VoicePackExtractor extractor)
    : engineName_(std::move(engineName)),
      cacheFolder_(std::move(cacheFolder)),
      resolver_(std::move(resolver)),
      starter_(std::move(starter)),
      extractor_(std::move(extractor)) {}

NeuralVoiceEngine::~NeuralVoiceEngine() {
  if (worker_) worker_->closeWorker();
}

bool NeuralVoiceEngine::hasVoicePack() const { return resolver_ && resolver_().has_value(); }

QCoro::Task<> NeuralVoiceEngine::prepare(QString language, double rate) {
  language_ = language.toLower().section(QLatin1Char('-'), 0, 0);
  // Entries made at the old rate can no longer match a key, so they are dropped. A change of
  // language clears nothing, as the key holds the language.
  if (rate != rate_) cache_.clear();
  rate_ = rate;
  co_await ensureWorker();
}

QCoro::Task<std::shared_ptr<SpeechWorkerClient>> NeuralVoiceEngine::ensureWorker() {
  // The pack is resolved at each call, so a changed pack key is noticed and leads to a new worker.
  const auto files = resolver_ ? resolver_() : std::nullopt;
  if (!files) throw SpeechError(QStringLiteral("고품질 음성 팩이 없습니다"));
  // A copy: QCoro moves what co_return names.
  if (worker_ && workerKey_ == files->key) co_return std::shared_ptr<SpeechWorkerClient>(worker_);
  if (starting_) {
    // One start for every caller: wait for it and share its outcome.
    auto waiting = starting_;
    if (!waiting->done) co_await qCoro(waiting.get(), &PendingSamples::finished);
    if (waiting->failure) std::rethrow_exception(waiting->failure);
    // The worker may have been reset between the end of the start and this point.
    if (!worker_) throw SpeechError(QStringLiteral("고품질 음성 팩이 없습니다"));
    co_return std::shared_ptr<SpeechWorkerClient>(worker_);
  }
  if (worker_) worker_->closeWorker();
  worker_.reset();
  workerKey_.clear();
  // The cached samples belong to the former pack. Requests still waiting hold their result through
  // their own shared pointer and are not cut off.
  cache_.clear();
  // Serves here just as a one-time event for the other callers; its samples stay empty.
  auto start = std::make_shared<PendingSamples>();
  starting_ = start;
  std::exception_ptr failure;
  std::shared_ptr<SpeechWorkerClient> worker;
  try {
    auto task = startWorker(*files);
    worker = co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  // Cleared before the waiters are woken, so one that asks again begins a new start instead of
  // joining this finished one.
  if (starting_ == start) starting_.reset();
  if (failure) {
    start->fail(failure);
    std::rethrow_exception(failure);
  }
  // Waiters read worker_ as soon as they resume, so it is set before finish().
  worker_ = worker;
  workerKey_ = files->key;
  start->finish({});
  co_return std::shared_ptr<SpeechWorkerClient>(worker_);
}

QCoro::Task<std::shared_ptr<SpeechWorkerClient>> NeuralVoiceEngine::startWorker(VoicePackFiles files) {
  const QString engineFolder = QDir(cacheFolder_).filePath(QStringLiteral("voice/") + engineName_);
  const QString keyName = voicePackFolderName(files.key);
  const QString keyFolder = QDir(engineFolder).filePath(keyName);
  if (extractor_) {
    auto extraction = extractor_(files.files, keyFolder);
    co_await std::move(extraction);
  }
  // Runs after the extraction has succeeded; if that throws, the folders of other packs are still
  // there.
  removeOtherVoicePackFolders(engineFolder, keyName);
  if (!starter_) throw SpeechError(QStringLiteral("고품질 음성 팩이 없습니다"));
  auto start = starter_(keyFolder);
  co_return co_await std::move(start);
}

std::shared_ptr<PendingSamples> NeuralVoiceEngine::synthesizeCached(const QString& text) {
  const QString key = audioCacheKey(voice, language_, rate_, text);
  // A result still in the making counts as a hit, so speak() after prefetch() joins the synthesis
  // already running.
  for (const auto& [k, result] : cache_)
    if (k == key) return result;
  // The entry added first goes, however recently it was used: a seventh text pushes out the first.
  if (cache_.size() >= kAudioCacheSize) cache_.erase(cache_.begin());
  auto result = std::make_shared<PendingSamples>();
  // Added before the synthesis starts, since that may fail at once and forget() must then find the
  // entry.
  cache_.emplace_back(key, result);
  spawn(runSynthesis(result, key, text, language_, voice, rate_));
  return result;
}

QCoro::Task<> NeuralVoiceEngine::runSynthesis(std::shared_ptr<PendingSamples> result, QString key, QString text,
                                              QString language, QString voiceName, double rate) {
  // The engine may be destroyed while this waits for the worker or the samples, so it is checked
  // before use in the handler.
  QPointer<NeuralVoiceEngine> self(this);
  try {
    auto ensure = ensureWorker();
    std::shared_ptr<SpeechWorkerClient> worker = co_await std::move(ensure);
    auto request = worker->requestSpeech(text, language, voiceName, rate);
    std::vector<float> samples = co_await std::move(request);
    result->finish(std::move(samples));
  } catch (...) {
    // A failure is never kept: the next request of the text tries again.
    if (self) self->forget(key, result);
    // Woken after the entry is gone, so a waiter that asks again gets a new synthesis.
    result->fail(std::current_exception());
  }
}

void NeuralVoiceEngine::forget(const QString& key, const std::shared_ptr<PendingSamples>& result) {
  // The result is compared as well as the key: after the cache was cleared, a late failure must
  // not remove a newer entry for the same text.
  std::erase_if(cache_, [&](const auto& entry) { return entry.first == key && entry.second == result; });
}

QStringList NeuralVoiceEngine::cachedKeys() const {
  QStringList keys;
  for (const auto& entry : cache_) keys << entry.first;
  return keys;
}

void NeuralVoiceEngine::prefetch(const QString& text) {
  if (!hasVoicePack()) return;
  synthesizeCached(text);
}

QCoro::Task<> NeuralVoiceEngine::speak(QString text) {
  const int generation = generation_;
  QPointer<NeuralVoiceEngine> self(this);
  auto result = synthesizeCached(text);
  if (!result->done) co_await qCoro(result.get(), &PendingSamples::finished);
  // `self` is tested first, because generation_ is a member and cannot be read once the engine is
  // gone.
  if (!self || generation != generation_) co_return;
  if (result->failure) std::rethrow_exception(result->failure);
  if (!worker_) co_return;
  const QString folder = QDir(cacheFolder_).filePath(QStringLiteral("voice-play/") + engineName_);
  QDir().mkpath(folder);
  // The names rotate from v0.wav to v3.wav and the fifth utterance overwrites the first, so the
  // file played last is not the one being rewritten.
  const QString file = QDir(folder).filePath(QStringLiteral("v%1.wav").arg(fileCounter_ % kPlayFiles));
  ++fileCounter_;
  {
    // The inner scope closes the file before the player opens it, and the flush brings out write
    // errors while they can still be reported.
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(encodeWav(result->samples, worker_->sampleRate())) < 0 || !out.flush())
      throw SpeechError(QStringLiteral("소리 내어 읽지 못했습니다: {0}"), {out.errorString()});
  }
  lastFile_ = file;
  if (generation != generation_) co_return;
  if (!player_) player_ = playerFactory ? playerFactory() : std::make_unique<AudioPlayer>();
  auto wait = std::make_unique<UtteranceWait>();
  UtteranceWait* w = wait.get();
  connect(player_.get(), &AudioPlayer::finished, w, [w] { Q_EMIT w->done(QString()); });
  connect(player_.get(), &AudioPlayer::error, w, [w](const QString& message) { Q_EMIT w->done(message); });
  // Ends the wait if the engine is destroyed during playback.
  connect(this, &NeuralVoiceEngine::destroyed, w, [w] { Q_EMIT w->done(QString()); });
  playing_ = w;
  // Listening starts before play(), which reports a missing or unreadable file from inside the
  // call.
  auto ended = qCoro(w, &UtteranceWait::done);
  player_->setVolume(volume_);
  player_->play(file);
  const QString error = co_await std::move(ended);
  if (!error.isEmpty() && self && generation == generation_)
    throw SpeechError(QStringLiteral("소리 내어 읽지 못했습니다: {0}"), {error});
}

void NeuralVoiceEngine::stop() {
  // Raised first, because done() can resume speak() at once and it must already see the new
  // number. AudioPlayer::stop() emits no finished(), so the wait is ended by hand.
  ++generation_;
  if (player_) player_->stop();
  if (playing_) Q_EMIT playing_->done(QString());
}

void NeuralVoiceEngine::setVolume(double volume) {
  volume_ = std::clamp(volume, 0.0, 1.0);
  if (player_) player_->setVolume(volume_);
}

// Language, rate and voice stay as set; the next request starts a worker again through
// ensureWorker().
void NeuralVoiceEngine::resetNeuralEngine() {
  if (worker_) worker_->closeWorker();
  worker_.reset();
  workerKey_.clear();
  cache_.clear();
}

}  // namespace tarvene
