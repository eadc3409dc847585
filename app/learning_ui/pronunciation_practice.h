#pragma once
// The modern course's recordings: the PronunciationPlayer plays one packaged
// recording at a time and reports its end; PronunciationPractice plays a list
// of course texts once each, or as the listen-pause-repeat drill with a
// silent pause after every playback. Both order their steps with generation
// numbers: a newer request or a stop supersedes what was waiting, which then
// ends without a word. Timers come from the clock they are given, so tests
// move time by hand.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "learning/modern_course.h"

namespace tarvene {

class AudioPlayer;
class Clock;
class Timer;

class PronunciationPlayer : public QObject {
  Q_OBJECT
 public:
  // Called once per play: none when it ended (or was superseded), else the failure's text.
  using Done = std::function<void(std::optional<QString> failure)>;
  // `folder`: the recordings' folder.
  PronunciationPlayer(QString folder, Clock& clock, QObject* parent = nullptr);
  ~PronunciationPlayer() override;

  // Refuses a name that is not a course recording's before anything is opened.
  void play(const QString& name, std::chrono::milliseconds timeout, double speed, Done done);
  // Supersedes a waiting playback (its caller hears a normal end) and stops the sound.
  void stop();
  void setClock(Clock& clock) { clock_ = &clock; }
  int generation() const { return generation_; }
  AudioPlayer& audio() { return *audio_; }

 private:
  struct Pending;
  void finish(const std::shared_ptr<Pending>& pending, std::optional<QString> failure);

  QString folder_;
  Clock* clock_;
  AudioPlayer* audio_;
  std::shared_ptr<Pending> pending_;
  std::unique_ptr<Timer> timeout_;  // of the playback waited for
  int generation_ = 0;
};

class PronunciationPractice : public QObject {
  Q_OBJECT
 public:
  struct Options {
    double speed = 1.0;
    int repeat = 3;
    int pauseSeconds = 4;
  };
  // `course` outlives the practice; `stopSpeech` silences reading aloud before a run.
  PronunciationPractice(const ModernCourse& course, QString audioFolder, Clock& clock,
                        std::function<void()> stopSpeech, QObject* parent = nullptr);
  ~PronunciationPractice() override;

  // Plays the texts in order: with `drill`, each `options.repeat` times with a
  // pause after every playback; otherwise each once. Refused while a run goes on.
  void run(const QStringList& texts, bool drill, Options options);
  // Ends a run at once, also during a pause; never fails.
  void stop();
  // The timers of later steps come from this clock.
  void setClock(Clock& clock);

  bool practising() const { return practising_; }
  const QString& status() const { return status_; }
  const QString& currentText() const { return currentText_; }
  PronunciationPlayer& player() { return *player_; }

 Q_SIGNALS:
  // practising(), status() or currentText() changed.
  void changed();
  // A text for the screen's snack bar.
  void message(const QString& text);

 private:
  struct Run;
  void step(const std::shared_ptr<Run>& run);
  void next(const std::shared_ptr<Run>& run);
  void fail(const std::shared_ptr<Run>& run);
  bool current(const std::shared_ptr<Run>& run) const;
  void setStatus(const QString& status);

  const ModernCourse& course_;
  Clock* clock_;
  std::function<void()> stopSpeech_;
  PronunciationPlayer* player_;
  std::unique_ptr<Timer> pauseTimer_;
  int generation_ = 0;
  bool practising_ = false;
  QString status_;
  QString currentText_;
};

}  // namespace tarvene
