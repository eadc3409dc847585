#pragma once
// One audio player for everything that plays a file: the read-aloud voices,
// the lectures and the pronunciations. It drives a player of the platform's
// (Qt Multimedia in the program's sound module, loaded at the first sound).
#include <QObject>
#include <QString>
#include <memory>

namespace tarvene::platform {
class AudioPlayer;
}

namespace tarvene {

class AudioPlayer : public QObject {
  Q_OBJECT
 public:
  enum class State { Stopped, Playing, Paused };
  // Plays forever when given as the loop count.
  static constexpr int kLoopForever = -1;

  explicit AudioPlayer(QObject* parent = nullptr);
  ~AudioPlayer() override;

  // Starts a local file from its beginning, replacing whatever was playing. A
  // file that does not exist or cannot be decoded ends in error() with a
  // localised text, and the player stays Stopped.
  void play(const QString& filePath);
  void pause();
  // Goes on from where pause() left; does nothing unless paused.
  void resume();
  // Back to the beginning; finished() is not emitted.
  void stop();
  // Moves to a position in milliseconds, kept within the file.
  void seek(qint64 ms);

  // Playback speed, 0.25..4 (1 is normal); applies at once and to later files.
  void setRate(double rate);
  double rate() const { return rate_; }
  // How many times a file plays through before finished(): 1 plays it once,
  // kLoopForever repeats it until stopped. Values below 1 count as 1.
  void setLoops(int count);
  int loops() const { return loops_; }
  // 0..1; applies at once and to later files.
  void setVolume(double volume);
  double volume() const { return volume_; }

  State state() const { return state_; }
  qint64 position() const;
  qint64 duration() const;
  QString source() const { return source_; }
  // The last error's text in the UI language; empty after a successful start.
  QString errorText() const { return errorText_; }

 Q_SIGNALS:
  void stateChanged(tarvene::AudioPlayer::State state);
  void positionChanged(qint64 ms);
  void durationChanged(qint64 ms);
  // The file played through every loop.
  void finished();
  // A loop ended and the file starts again from its beginning.
  void looped();
  // The file could not be played; `text` is for the user.
  void error(const QString& text);

 private:
  void setState(State state);
  void fail(const QString& text);

  std::shared_ptr<platform::AudioPlayer> player_;
  int loopsLeft_ = 0;
  State state_ = State::Stopped;
  QString source_;
  QString errorText_;
  double rate_ = 1.0;
  double volume_ = 1.0;
  int loops_ = 1;
};

}  // namespace tarvene
