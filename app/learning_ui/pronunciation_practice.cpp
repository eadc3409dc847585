/*
 * Plays recorded pronunciations one at a time and, on top of that, runs a practice through a list
 * of texts, with repeats and pauses in drill mode. A run looks up each text's recording in the
 * course and hands it to the player, whose completion callback moves the run to its next
 * repetition or text. Both layers keep a generation number that new work and stops raise, so
 * callbacks that belong to earlier work can be recognised. The player reports a replaced or
 * stopped playback just like one that ended normally, so the practice checks its own generation
 * before going on.
 */
#include "learning_ui/pronunciation_practice.h"

#include <QDir>
#include <algorithm>

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "speech/audio_player.h"

namespace tarvene {

namespace {
QString practiceFixed(const char* text) { return QString::fromUtf8(text); }
}  // namespace

// One playback's state. The signal and timer callbacks hold it weakly, and `complete` lets only
// the first of finished, error, timeout or stop reach the caller.
struct PronunciationPlayer::Pending {
  int generation = 0;
  Done done;
  QMetaObject::Connection finished, error;
  bool complete = false;
};

PronunciationPlayer::PronunciationPlayer(QString folder, Clock& clock, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), clock_(&clock), audio_(new AudioPlayer(this)) {}

PronunciationPlayer::~PronunciationPlayer() {
  ++generation_;
  if (auto pending = std::move(pending_)) finish(pending, std::nullopt);
  timeout_.reset();
  try {
    audio_->stop();
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("발음 재생을 멈추지 못했습니다: ") + QString::fromUtf8(error.what()));
  }
}

// `done` receives nullopt for a normal, replaced or stopped playback and a text for a failure. A
// rejected name is reported at once and leaves the current playback running.
void PronunciationPlayer::play(const QString& name, std::chrono::milliseconds timeout, double speed, Done done) {
  // Checked before anything is opened: only a course recording's own name, never a path.
  if (!isPronunciationName(name)) {
    done(QStringLiteral("Invalid pronunciation asset"));
    return;
  }
  // Ending the earlier playback runs its callback, which may call play() again. If this call took
  // 2 and that callback starts another that takes 3, the check below sees 3 instead of 2 and
  // yields to the newer request.
  const int mine = ++generation_;
  if (auto earlier = std::move(pending_)) finish(earlier, std::nullopt);  // its caller ends normally
  audio_->stop();
  if (generation_ != mine) {  // the earlier caller asked for something else meanwhile
    done(std::nullopt);
    return;
  }
  auto pending = std::make_shared<Pending>();
  pending->generation = mine;
  pending->done = std::move(done);
  // The state, both connections and the timeout are in place before audio_->play(), because an
  // error raised during that call must already find its way to finish().
  pending_ = pending;
  const std::weak_ptr<Pending> weak = pending;
  pending->finished = connect(audio_, &AudioPlayer::finished, this, guarded([this, weak] {
                                if (auto p = weak.lock()) finish(p, std::nullopt);
                              }));
  pending->error = connect(audio_, &AudioPlayer::error, this, guarded([this, weak](const QString& text) {
                             if (auto p = weak.lock()) finish(p, text);
                           }));
  timeout_ = clock_->singleShot(timeout, [this, weak] {
    if (auto p = weak.lock()) finish(p, practiceFixed("재생 시간이 지났습니다."));
  });
  audio_->setLoops(1);
  audio_->setRate(speed);
  audio_->play(QDir(folder_).filePath(name));  // a missing file fails at once, through error()
}

void PronunciationPlayer::stop() {
  ++generation_;
  if (auto pending = std::move(pending_)) finish(pending, std::nullopt);
  audio_->stop();
}

// All bookkeeping is done before the callback runs, since the callback may start the next playback
// and set pending_ and timeout_ afresh.
void PronunciationPlayer::finish(const std::shared_ptr<Pending>& pending, std::optional<QString> failure) {
  if (pending->complete) return;
  pending->complete = true;
  disconnect(pending->finished);
  disconnect(pending->error);
  if (timeout_) timeout_->cancel();
  if (pending_ == pending) pending_.reset();
  if (Done done = std::move(pending->done)) done(std::move(failure));
}

// `index` counts texts from 0 and `repetition` counts from 1. Outside a drill each text plays
// once; in a drill a repeat of 0 still gives one playback.
struct PronunciationPractice::Run {
  int generation = 0;
  QStringList texts;
  bool drill = false;
  Options options;
  int index = 0;
  int repetition = 1;
  int repetitions() const { return drill ? std::max(1, options.repeat) : 1; }
};

PronunciationPractice::PronunciationPractice(const ModernCourse& course, QString audioFolder, Clock& clock,
                                             std::function<void()> stopSpeech, QObject* parent)
    : QObject(parent),
      course_(course),
      clock_(&clock),
      stopSpeech_(std::move(stopSpeech)),
      player_(new PronunciationPlayer(std::move(audioFolder), clock, this)),
      status_(practiceFixed("준비")) {}

PronunciationPractice::~PronunciationPractice() {
  // Closing ends any run without a further word from it.
  ++generation_;
  // The generation had to rise first: player_->stop() may run the playback callback while `self`
  // is still set, and only the stale generation makes it return.
  pauseTimer_.reset();
  try {
    player_->stop();
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("발음 재생을 멈추지 못했습니다: ") + QString::fromUtf8(error.what()));
  }
}

// The clock is held by pointer and not owned, so it must outlive its use here.
void PronunciationPractice::setClock(Clock& clock) {
  clock_ = &clock;
  player_->setClock(clock);
}

bool PronunciationPractice::current(const std::shared_ptr<Run>& run) const { return run->generation == generation_; }

void PronunciationPractice::setStatus(const QString& status) {
  status_ = status;
  Q_EMIT changed();
}

// A request during a running practice is ignored. Signals and stopSpeech_ run outside code that
// may call stop(), so the run is checked again before it goes further.
void PronunciationPractice::run(const QStringList& texts, bool drill, Options options) {
  if (texts.isEmpty()) {
    Q_EMIT message(practiceFixed("먼저 사전에서 즐겨찾기 단어를 선택하세요."));
    return;
  }
  if (practising_) return;
  auto run = std::make_shared<Run>();
  run->generation = ++generation_;
  run->texts = texts;
  run->drill = drill;
  run->options = options;
  if (pauseTimer_) pauseTimer_->cancel();
  practising_ = true;
  Q_EMIT changed();
  player_->stop();
  if (!current(run)) return;
  if (stopSpeech_) stopSpeech_();
  if (!current(run)) return;
  step(run);
}

// Plays the current text, or completes the run once the index passes the last one. A text without
// a recording fails the whole run and is not skipped.
void PronunciationPractice::step(const std::shared_ptr<Run>& run) {
  if (!current(run)) return;
  if (run->index >= run->texts.size()) {
    practising_ = false;
    setStatus(practiceFixed("연습 완료"));
    return;
  }
  const QString text = run->texts.at(run->index);
  const auto found = course_.audio.constFind(text);
  if (found == course_.audio.constEnd()) {
    debugLog(QStringLiteral("발음 자료가 없습니다: ") + text);
    fail(run);
    return;
  }
  const ModernAudio audio = *found;
  currentText_ = text;
  setStatus(playingStatus(run->index + 1, static_cast<int>(run->texts.size()), run->repetition, run->repetitions()));
  const double speed = run->options.speed;
  QPointer<PronunciationPractice> self(this);
  player_->play(audio.file, pronunciationTimeout(audio.durationMs, speed), speed,
                [this, self, run](std::optional<QString> failure) {
                  if (!self || !current(run)) return;
                  if (failure) {
                    debugLog(QStringLiteral("발음을 재생하지 못했습니다: ") + *failure);
                    fail(run);
                    return;
                  }
                  if (!run->drill) {
                    next(run);
                    return;
                  }
                  // The pause follows every playback, the last one too.
                  const int seconds = run->options.pauseSeconds;
                  setStatus(pauseStatus(seconds));
                  pauseTimer_ = clock_->singleShot(std::chrono::seconds(seconds), [this, run] {
                    if (current(run)) next(run);
                  });
                });
}

// With two texts and a repeat of 2, the index and repetition go 0/1, 0/2, 1/1, 1/2; the next call
// makes the index 2 and step() completes the run.
void PronunciationPractice::next(const std::shared_ptr<Run>& run) {
  if (++run->repetition > run->repetitions()) {
    run->repetition = 1;
    ++run->index;
  }
  step(run);
}

// Stopping the player also silences audio that a timeout left playing, as finish() itself does not
// stop it. `practising_` is cleared before the signals, so a listener can start a new run.
void PronunciationPractice::fail(const std::shared_ptr<Run>& run) {
  if (!current(run)) return;
  try {
    player_->stop();
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("발음 재생을 멈추지 못했습니다: ") + QString::fromUtf8(error.what()));
  }
  if (!current(run)) return;
  practising_ = false;
  setStatus(practiceFixed("재생 실패"));
  Q_EMIT message(practiceFixed("저장된 발음을 재생할 수 없습니다. 앱 설치 파일과 출력 장치를 확인하세요."));
}

// Because the generation rises first, the callback that player_->stop() triggers cannot advance
// the run. The stopped status is set even when nothing was running.
void PronunciationPractice::stop() {
  ++generation_;  // a waiting run wakes, sees it is stale and ends
  if (pauseTimer_) pauseTimer_->cancel();
  try {
    player_->stop();
  } catch (const std::exception& error) {
    // Stopping never reports an error: the log keeps it.
    debugLog(QStringLiteral("발음 재생을 멈추지 못했습니다: ") + QString::fromUtf8(error.what()));
  }
  practising_ = false;
  setStatus(practiceFixed("중지"));
}

}  // namespace tarvene
