/*
 * Plays one lecture recording at a time and keeps its title, position, length, pause, rate and
 * repeat state for a panel to show. play() finds the file and starts an AudioPlayer, whose signals
 * then update the state; changed tells listeners to read it again. The commands return an empty
 * optional on success and a message otherwise, while errors during playback arrive through failed.
 */
#include "learning_ui/course_lecture_player.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "core/error_hooks.h"
#include "speech/audio_player.h"

namespace tarvene {

namespace {

QString lectureFixed(const char* text) { return QString::fromUtf8(text); }

}  // namespace

const std::vector<double>& CourseLecturePlayer::rates() {
  // setRate() accepts exactly these values, so a picker should offer this list.
  static const std::vector<double> values{0.75, 1.0, 1.25, 1.5};
  return values;
}

CourseLecturePlayer::CourseLecturePlayer(QStringList folders, std::function<void()> stopSpeech, QObject* parent)
    : QObject(parent), folders_(std::move(folders)), stopSpeech_(std::move(stopSpeech)), player_(new AudioPlayer(this)) {
  connect(player_, &AudioPlayer::positionChanged, this, guarded([this](qint64 ms) {
            position_ = ms;
            Q_EMIT changed();
          }));
  connect(player_, &AudioPlayer::durationChanged, this, guarded([this](qint64 ms) {
            duration_ = ms;
            Q_EMIT changed();
          }));
  // The end of the file: without repeat the panel goes back to its hint; with
  // it the player starts the file again and the title stays.
  connect(player_, &AudioPlayer::finished, this, guarded([this] {
            if (!repeat_) current_.reset();
            position_ = 0;
            Q_EMIT changed();
          }));
  connect(player_, &AudioPlayer::looped, this, guarded([this] {
            position_ = 0;
            Q_EMIT changed();
          }));
  connect(player_, &AudioPlayer::error, this, guarded([this](const QString& text) {
            // The state is cleared before failed goes out, so its listeners already find no
            // current lecture.
            current_.reset();
            position_ = 0;
            Q_EMIT changed();
            Q_EMIT failed(lectureFixed("음성을 재생하지 못했습니다: ") + text);
          }));
}

CourseLecturePlayer::~CourseLecturePlayer() {
  // The page is closing: nothing it listens to may call back.
  player_->disconnect(this);
  player_->stop();
}

QString CourseLecturePlayer::lectureFile(const CourseResource& entry) const {
  return locateLearningAssetFile(folders_, entry);
}

// The file is located and checked before anything is stopped: a missing file leaves the running
// lecture or speech alone.
std::optional<QString> CourseLecturePlayer::play(const CourseResource& entry) {
  QString path;
  try {
    path = lectureFile(entry);
  } catch (const std::exception& error) {
    return lectureFixed("음성을 재생하지 못했습니다: ") + QString::fromUtf8(error.what());
  }
  // Not an error: the lecture is to be heard at its official source.
  if (!QFileInfo(path).isFile()) return lectureFixed("이 컴퓨터에 음성 파일이 없습니다. 공식 자료를 열어 들어 주세요.");
  if (stopSpeech_) stopSpeech_();
  player_->stop();
  // Repeat and rate may have been chosen while nothing was playing, so they are applied at each
  // start.
  player_->setLoops(repeat_ ? AudioPlayer::kLoopForever : 1);
  player_->setRate(rate_);
  current_ = entry.title;
  paused_ = false;
  position_ = 0;
  player_->play(path);
  Q_EMIT changed();
  return std::nullopt;
}

void CourseLecturePlayer::stop() {
  player_->stop();
  // The pause mark stays; the next start clears it.
  current_.reset();
  position_ = 0;
  Q_EMIT changed();
}

// Without a current lecture there is nothing to pause, and a message comes back.
std::optional<QString> CourseLecturePlayer::togglePause() {
  if (!current_) return lectureFixed("재생 실패: 재생 중인 강의가 없습니다.");
  if (paused_)
    player_->resume();
  else
    player_->pause();
  paused_ = !paused_;
  Q_EMIT changed();
  return std::nullopt;
}

std::optional<QString> CourseLecturePlayer::seek(double ms) {
  // NaN and infinities are refused because llround has no usable result for them.
  if (!std::isfinite(ms)) return lectureFixed("이동 실패: ") + QString::number(ms);
  // llround: halves away from zero, as 12345.5 → 12346.
  player_->seek(std::llround(ms));
  position_ = player_->position();
  Q_EMIT changed();
  return std::nullopt;
}

std::optional<QString> CourseLecturePlayer::setRate(std::optional<double> rate) {
  // No rate means no choice was made: nothing changes and no error is reported.
  if (!rate) return std::nullopt;
  // An exact comparison works as the four rates are exact in binary; 1.1 is refused.
  if (std::find(rates().begin(), rates().end(), *rate) == rates().end())
    return lectureFixed("배속 변경 실패: ") + QString::number(*rate);
  player_->setRate(*rate);
  rate_ = *rate;
  Q_EMIT changed();
  return std::nullopt;
}

std::optional<QString> CourseLecturePlayer::setRepeat(bool on) {
  // Takes effect on the current playback and is kept for the next play().
  player_->setLoops(on ? AudioPlayer::kLoopForever : 1);
  repeat_ = on;
  Q_EMIT changed();
  return std::nullopt;
}

}  // namespace tarvene
