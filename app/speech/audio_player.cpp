#include "speech/audio_player.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <algorithm>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"

namespace tarvene {

namespace {

QString audioErrorText(QMediaPlayer::Error error, const QString& fileName) {
  switch (error) {
    case QMediaPlayer::FormatError:
      return localize("이 오디오 형식은 재생할 수 없습니다: {0}", {fileName});
    case QMediaPlayer::AccessDeniedError:
      return localize("오디오 파일을 읽을 권한이 없습니다: {0}", {fileName});
    case QMediaPlayer::ResourceError:
      return localize("오디오 파일을 열 수 없습니다: {0}", {fileName});
    default:
      return localize("오디오를 재생하지 못했습니다: {0}", {fileName});
  }
}

}  // namespace

AudioPlayer::AudioPlayer(QObject* parent)
    : QObject(parent), player_(new QMediaPlayer(this)), output_(new QAudioOutput(this)) {
  player_->setAudioOutput(output_);
  connect(player_, &QMediaPlayer::positionChanged, this, guarded([this](qint64 ms) { Q_EMIT positionChanged(ms); }));
  connect(player_, &QMediaPlayer::durationChanged, this, guarded([this](qint64 ms) { Q_EMIT durationChanged(ms); }));
  connect(player_, &QMediaPlayer::errorOccurred, this, guarded([this](QMediaPlayer::Error error, const QString&) {
            if (error == QMediaPlayer::NoError) return;
            player_->stop();
            fail(audioErrorText(error, QFileInfo(source_).fileName()));
          }));
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, guarded([this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia && errorText_.isEmpty()) {
              player_->stop();
              fail(audioErrorText(QMediaPlayer::FormatError, QFileInfo(source_).fileName()));
            } else if (status == QMediaPlayer::EndOfMedia && state_ != State::Stopped) {
              setState(State::Stopped);
              Q_EMIT finished();
            }
          }));
}

AudioPlayer::~AudioPlayer() {
  // Signals from the backend must not reach a half-destroyed player.
  player_->disconnect(this);
  player_->stop();
}

void AudioPlayer::play(const QString& filePath) {
  player_->stop();
  source_ = filePath;
  errorText_.clear();
  const QFileInfo info(filePath);
  if (filePath.isEmpty() || !info.isFile()) {
    player_->setSource(QUrl());
    fail(localize("오디오 파일이 없습니다: {0}", {info.fileName().isEmpty() ? filePath : info.fileName()}));
    return;
  }
  if (!info.isReadable()) {
    player_->setSource(QUrl());
    fail(audioErrorText(QMediaPlayer::AccessDeniedError, info.fileName()));
    return;
  }
  player_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
  player_->setLoops(loops_ == kLoopForever ? QMediaPlayer::Infinite : loops_);
  player_->setPlaybackRate(rate_);
  output_->setVolume(static_cast<float>(volume_));
  if (!errorText_.isEmpty()) return;  // setSource reported the failure at once
  setState(State::Playing);
  player_->play();
}

void AudioPlayer::pause() {
  if (state_ != State::Playing) return;
  player_->pause();
  setState(State::Paused);
}

void AudioPlayer::resume() {
  if (state_ != State::Paused) return;
  setState(State::Playing);
  player_->play();
}

void AudioPlayer::stop() {
  player_->stop();
  setState(State::Stopped);
}

void AudioPlayer::seek(qint64 ms) {
  const qint64 length = player_->duration();
  ms = std::max<qint64>(0, ms);
  if (length > 0) ms = std::min(ms, length);
  player_->setPosition(ms);
}

void AudioPlayer::setRate(double rate) {
  rate_ = std::clamp(rate, 0.25, 4.0);
  player_->setPlaybackRate(rate_);
}

void AudioPlayer::setLoops(int count) {
  loops_ = count == kLoopForever ? kLoopForever : std::max(1, count);
  player_->setLoops(loops_ == kLoopForever ? QMediaPlayer::Infinite : loops_);
}

void AudioPlayer::setVolume(double volume) {
  volume_ = std::clamp(volume, 0.0, 1.0);
  output_->setVolume(static_cast<float>(volume_));
}

qint64 AudioPlayer::position() const { return player_->position(); }
qint64 AudioPlayer::duration() const { return player_->duration(); }

void AudioPlayer::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  Q_EMIT stateChanged(state);
}

void AudioPlayer::fail(const QString& text) {
  errorText_ = text;
  setState(State::Stopped);
  Q_EMIT error(text);
}

}  // namespace tarvene
