#pragma once
// The course's lecture player: the screen's own audio player with the state
// the lectures tab shows (the lecture in the player, paused, repeat, rate,
// position and duration). It is idle (no lecture), playing, or paused.
// Failures come back as the texts the screen shows.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "learning/course_resources.h"

namespace tarvene {

class AudioPlayer;

class CourseLecturePlayer : public QObject {
  Q_OBJECT
 public:
  // The rates the picker offers.
  static const std::vector<double>& rates();

  // `folders`: where a lecture's file is looked up, in order (the learner's own
  // copies in the data folder, then the recordings shipped beside the program);
  // `stopSpeech` stops reading aloud before a lecture starts.
  CourseLecturePlayer(QStringList folders, std::function<void()> stopSpeech, QObject* parent = nullptr);
  ~CourseLecturePlayer() override;

  // The file the lecture plays from: the first folder holding it, else the
  // first folder's path (which does not exist). Throws InvalidResourcePath.
  QString lectureFile(const CourseResource& entry) const;

  // Each returns the text to show when it failed, none when it did what it says.
  std::optional<QString> play(const CourseResource& entry);
  // Throws what the player throws; the caller reports it.
  void stop();
  std::optional<QString> togglePause();
  // Milliseconds, rounded to the nearest whole one (halves away from zero).
  std::optional<QString> seek(double ms);
  // None leaves the rate as it is.
  std::optional<QString> setRate(std::optional<double> rate);
  std::optional<QString> setRepeat(bool on);

  const std::optional<QString>& currentLecture() const { return current_; }
  bool paused() const { return paused_; }
  bool repeat() const { return repeat_; }
  double rate() const { return rate_; }
  qint64 position() const { return position_; }
  qint64 duration() const { return duration_; }
  AudioPlayer& player() { return *player_; }

 Q_SIGNALS:
  // Anything the tab shows changed.
  void changed();
  // The player could not play the file: the text for the user.
  void failed(const QString& text);

 private:
  QStringList folders_;
  std::function<void()> stopSpeech_;
  AudioPlayer* player_;
  std::optional<QString> current_;
  bool paused_ = false;
  bool repeat_ = false;
  double rate_ = 1.0;
  qint64 position_ = 0;
  qint64 duration_ = 0;
};

}  // namespace tarvene
