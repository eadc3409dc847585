#pragma once
// The course's lecture player: the screen's own audio player with the state
// the lectures tab shows (the lecture in the player, paused, repeat, speed,
// position and duration). Failures come back as the texts the screen shows.
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "learning/course_resources.h"

namespace tarvene {

class AudioPlayer;

class CourseLecturePlayer : public QObject {
  Q_OBJECT
 public:
  // `folder`: where lecture files are looked up; `stopSpeech` stops reading aloud before a lecture starts.
  CourseLecturePlayer(QString folder, std::function<void()> stopSpeech, QObject* parent = nullptr);
  ~CourseLecturePlayer() override;

  // Each returns the text to show when it failed, none when it did what it says.
  std::optional<QString> play(const CourseResource& entry);
  void stop();
  std::optional<QString> togglePause();
  std::optional<QString> seek(qint64 ms);
  std::optional<QString> setSpeed(double speed);
  std::optional<QString> setRepeat(bool on);

  const std::optional<QString>& currentLecture() const { return current_; }
  bool paused() const { return paused_; }
  bool repeat() const { return repeat_; }
  double speed() const { return speed_; }
  qint64 position() const { return position_; }
  qint64 duration() const { return duration_; }
  AudioPlayer& player() { return *player_; }

 Q_SIGNALS:
  // Anything the tab shows changed.
  void changed();
  // The player could not play the file: the text for the user.
  void failed(const QString& text);

 private:
  QString folder_;
  std::function<void()> stopSpeech_;
  AudioPlayer* player_;
  std::optional<QString> current_;
  bool paused_ = false;
  bool repeat_ = false;
  double speed_ = 1.0;
  qint64 position_ = 0;
  qint64 duration_ = 0;
};

}  // namespace tarvene
