#pragma once
// The platform's audio player over Qt Multimedia, as the sound module gives it
// to the program (and the audio tests play through it).
#include <QAudioOutput>
#include <QMediaPlayer>
#include <memory>

#include "core/platform/plugins.h"

namespace tarvene {

// The media backend is made at the first use, so a start never waits for it.
class QtAudioPlayer final : public platform::AudioPlayer {
 public:
  void setSource(const QUrl& source) override { player().setSource(source); }
  void play() override { player().play(); }
  void pause() override { player().pause(); }
  void stop() override {
    if (player_) player_->stop();
  }
  void seek(qint64 positionMs) override { player().setPosition(positionMs); }
  void setRate(double rate) override { player().setPlaybackRate(rate); }
  void setVolume(double volume) override {
    player();
    output_->setVolume(static_cast<float>(volume));
  }
  qint64 position() const override { return player_ ? player_->position() : 0; }
  qint64 duration() const override { return player_ ? player_->duration() : 0; }
  platform::AudioPlayer::State state() const override { return player_ ? map(player_->playbackState()) : State::Stopped; }

 private:
  static platform::AudioPlayer::State map(QMediaPlayer::PlaybackState s) {
    switch (s) {
      case QMediaPlayer::PlayingState: return platform::AudioPlayer::State::Playing;
      case QMediaPlayer::PausedState: return platform::AudioPlayer::State::Paused;
      default: return platform::AudioPlayer::State::Stopped;
    }
  }
  QMediaPlayer& player() {
    if (!player_) {
      player_ = std::make_unique<QMediaPlayer>();
      output_ = std::make_unique<QAudioOutput>();
      player_->setAudioOutput(output_.get());
      connect(player_.get(), &QMediaPlayer::playbackStateChanged, this,
              [this](QMediaPlayer::PlaybackState s) { Q_EMIT stateChanged(map(s)); });
      connect(player_.get(), &QMediaPlayer::positionChanged, this, &platform::AudioPlayer::positionChanged);
      connect(player_.get(), &QMediaPlayer::durationChanged, this, &platform::AudioPlayer::durationChanged);
      connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus st) {
        if (st == QMediaPlayer::EndOfMedia) Q_EMIT finished();
        // A file that does not decode may end here without an error of its own.
        if (st == QMediaPlayer::InvalidMedia) Q_EMIT errorOccurred(player_->errorString());
      });
      connect(player_.get(), &QMediaPlayer::errorOccurred, this,
              [this](QMediaPlayer::Error, const QString& message) { Q_EMIT errorOccurred(message); });
    }
    return *player_;
  }
  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QAudioOutput> output_;
};

}  // namespace tarvene
