#include "learning_ui/course_lecture_player.h"

#include <QFileInfo>

#include "core/error_hooks.h"
#include "speech/audio_player.h"

namespace tarvene {

CourseLecturePlayer::CourseLecturePlayer(QString folder, std::function<void()> stopSpeech, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), stopSpeech_(std::move(stopSpeech)), player_(new AudioPlayer(this)) {
  connect(player_, &AudioPlayer::positionChanged, this, guarded([this](qint64 ms) {
            position_ = ms;
            Q_EMIT changed();
          }));
  connect(player_, &AudioPlayer::durationChanged, this, guarded([this](qint64 ms) {
            duration_ = ms;
            Q_EMIT changed();
          }));
  connect(player_, &AudioPlayer::finished, this, guarded([this] {
            if (!repeat_) current_.reset();
            position_ = 0;
            Q_EMIT changed();
          }));
  connect(player_, &AudioPlayer::error, this, guarded([this](const QString& text) {
            current_.reset();
            position_ = 0;
            Q_EMIT changed();
            Q_EMIT failed(QString::fromUtf8("음성을 재생하지 못했습니다: ") + text);
          }));
}

CourseLecturePlayer::~CourseLecturePlayer() { player_->stop(); }

std::optional<QString> CourseLecturePlayer::play(const CourseResource& entry) {
  QString path;
  try {
    path = learningAssetFile(folder_, entry);
  } catch (const std::exception& error) {
    return QString::fromUtf8("음성을 재생하지 못했습니다: ") + QString::fromUtf8(error.what());
  }
  if (!QFileInfo(path).isFile()) return QString::fromUtf8("이 컴퓨터에 음성 파일이 없습니다. 공식 자료를 열어 들어 주세요.");
  if (stopSpeech_) stopSpeech_();
  player_->stop();
  player_->setLoops(repeat_ ? AudioPlayer::kLoopForever : 1);
  player_->setRate(speed_);
  current_ = entry.title;
  paused_ = false;
  position_ = 0;
  player_->play(path);
  Q_EMIT changed();
  return std::nullopt;
}

void CourseLecturePlayer::stop() {
  player_->stop();
  current_.reset();
  position_ = 0;
  Q_EMIT changed();
}

std::optional<QString> CourseLecturePlayer::togglePause() {
  if (!current_) return QString::fromUtf8("재생 실패: ") + QString::fromUtf8("재생 중인 강의가 없습니다.");
  if (paused_)
    player_->resume();
  else
    player_->pause();
  paused_ = !paused_;
  Q_EMIT changed();
  return std::nullopt;
}

std::optional<QString> CourseLecturePlayer::seek(qint64 ms) {
  player_->seek(std::max<qint64>(0, ms));
  position_ = player_->position();
  Q_EMIT changed();
  return std::nullopt;
}

std::optional<QString> CourseLecturePlayer::setSpeed(double speed) {
  player_->setRate(speed);
  speed_ = speed;
  Q_EMIT changed();
  return std::nullopt;
}

std::optional<QString> CourseLecturePlayer::setRepeat(bool on) {
  player_->setLoops(on ? AudioPlayer::kLoopForever : 1);
  repeat_ = on;
  Q_EMIT changed();
  return std::nullopt;
}

}  // namespace tarvene
