/*
 * Plays one local file at a time on the platform's player and turns its callbacks into a state,
 * signals and an error text for the user. play() goes back to Stopped, checks the file, then hands
 * over source, rate and volume before it starts the sound. The finished callback decides between
 * another loop and the end. State changes go through setState() and failures through fail(), which
 * also calls it. Without a platform player the settings are still kept, and play() ends in an
 * error.
 */
#include "speech/audio_player.h"

#include <QFileInfo>
#include <QUrl>
#include <algorithm>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/platform/plugins.h"

namespace tarvene {

AudioPlayer::AudioPlayer(QObject* parent) : QObject(parent), player_(platform::createAudioPlayer()) {
  if (!player_) return;
  using P = platform::AudioPlayer;
  connect(player_.get(), &P::positionChanged, this, guarded([this](qint64 ms) { Q_EMIT positionChanged(ms); }));
  connect(player_.get(), &P::durationChanged, this, guarded([this](qint64 ms) { Q_EMIT durationChanged(ms); }));
  connect(player_.get(), &P::errorOccurred, this, guarded([this](const QString& message) {
            // fail() has already reported this source, so a further message from the player would
            // tell the user twice.
            if (state_ == State::Stopped && !errorText_.isEmpty()) return;
            player_->stop();
            const QString name = QFileInfo(source_).fileName();
            fail(message.isEmpty() ? localize("오디오를 재생하지 못했습니다: {0}", {name})
                                   : localize("오디오를 재생하지 못했습니다: {0}", {name + QStringLiteral(" (") +
                                                                                      message + QLatin1Char(')')}));
          }));
  connect(player_.get(), &P::finished, this, guarded([this] {
            if (state_ == State::Stopped) return;
            // loopsLeft_ counts the running pass too: with 3 loops it goes 3, 2, 1 over two
            // restarts and ends at 0.
            if (loops_ == kLoopForever || --loopsLeft_ > 0) {
              player_->seek(0);
              player_->play();
              Q_EMIT looped();
              return;
            }
            setState(State::Stopped);
            Q_EMIT finished();
          }));
}

AudioPlayer::~AudioPlayer() {
  if (!player_) return;
  // The platform's player may outlive this one (a shared player): it must not call back.
  player_->disconnect(this);
  if (state_ != State::Stopped) player_->stop();
}

void AudioPlayer::play(const QString& filePath) {
  if (player_ && state_ != State::Stopped) player_->stop();
  setState(State::Stopped);
  source_ = filePath;
  errorText_.clear();
  const QFileInfo info(filePath);
  if (filePath.isEmpty() || !info.isFile()) {
    fail(localize("오디오 파일이 없습니다: {0}", {info.fileName().isEmpty() ? filePath : info.fileName()}));
    return;
  }
  if (!info.isReadable()) {
    fail(localize("오디오 파일을 읽을 권한이 없습니다: {0}", {info.fileName()}));
    return;
  }
  if (!player_) {
    fail(localize("오디오 파일을 열 수 없습니다: {0}", {info.fileName()}));
    return;
  }
  loopsLeft_ = loops_;
  // Set before setSource(), because an error raised inside that call goes through fail() to
  // Stopped; set afterwards, this would overwrite it and the check below would miss the failure.
  setState(State::Playing);
  player_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
  player_->setRate(rate_);
  player_->setVolume(volume_);
  if (state_ != State::Playing) return;  // the source failed at once
  player_->play();
}

void AudioPlayer::pause() {
  // Playing is reached only with a player present, so this check also covers the null case.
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
  if (player_ && state_ != State::Stopped) player_->stop();
  setState(State::Stopped);
}

void AudioPlayer::seek(qint64 ms) {
  if (!player_) return;
  // A length of 0 gives no upper bound, so then just negative positions are corrected; in a 60000
  // ms file 90000 becomes 60000.
  const qint64 length = player_->duration();
  ms = std::max<qint64>(0, ms);
  if (length > 0) ms = std::min(ms, length);
  player_->seek(ms);
}

void AudioPlayer::setRate(double rate) {
  rate_ = std::clamp(rate, 0.25, 4.0);
  if (player_) player_->setRate(rate_);
}

// 0 and -5 become 1, while -1 is kLoopForever and is kept.
void AudioPlayer::setLoops(int count) { loops_ = count == kLoopForever ? kLoopForever : std::max(1, count); }

void AudioPlayer::setVolume(double volume) {
  volume_ = std::clamp(volume, 0.0, 1.0);
  if (player_) player_->setVolume(volume_);
}

qint64 AudioPlayer::position() const { return player_ ? player_->position() : 0; }
qint64 AudioPlayer::duration() const { return player_ ? player_->duration() : 0; }

void AudioPlayer::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  Q_EMIT stateChanged(state);
}

void AudioPlayer::fail(const QString& text) {
  // Stored before the state changes, so a stateChanged() listener can already read it.
  errorText_ = text;
  setState(State::Stopped);
  Q_EMIT error(text);
}

}  // namespace tarvene
