// The program's sound: the media player and the system's speech engine. Built
// as a module of its own that the program loads when sound is first asked
// for (plugins/qt_plugins.cpp), so their libraries are not loaded at start.
#include "media/media_backends.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTextToSpeech>
#include <QVoice>
#include <algorithm>
#include <memory>

namespace {
using namespace tarvene::platform;

// The media backend is made at the first use, so a start never waits for it.
class QtAudioPlayer final : public AudioPlayer {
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
  State state() const override { return player_ ? map(player_->playbackState()) : State::Stopped; }

 private:
  static State map(QMediaPlayer::PlaybackState s) {
    switch (s) {
      case QMediaPlayer::PlayingState: return State::Playing;
      case QMediaPlayer::PausedState: return State::Paused;
      default: return State::Stopped;
    }
  }
  QMediaPlayer& player() {
    if (!player_) {
      player_ = std::make_unique<QMediaPlayer>();
      output_ = std::make_unique<QAudioOutput>();
      player_->setAudioOutput(output_.get());
      connect(player_.get(), &QMediaPlayer::playbackStateChanged, this,
              [this](QMediaPlayer::PlaybackState s) { Q_EMIT stateChanged(map(s)); });
      connect(player_.get(), &QMediaPlayer::positionChanged, this, &AudioPlayer::positionChanged);
      connect(player_.get(), &QMediaPlayer::durationChanged, this, &AudioPlayer::durationChanged);
      connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus st) {
        if (st == QMediaPlayer::EndOfMedia) Q_EMIT finished();
      });
      connect(player_.get(), &QMediaPlayer::errorOccurred, this,
              [this](QMediaPlayer::Error, const QString& message) { Q_EMIT errorOccurred(message); });
    }
    return *player_;
  }
  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QAudioOutput> output_;
};

// The engine loads the system's speech back end, which takes a while and may
// start threads: it is made when speech is first asked for, not at start-up.
class QtTextToSpeech final : public TextToSpeech {
 public:
  QList<DeviceVoice> voices() const override {
    QList<DeviceVoice> out;
    QTextToSpeech& tts = engine();
    for (const QVoice& v : tts.availableVoices()) out.append({v.name(), v.name(), tts.locale().bcp47Name()});
    return out;
  }
  void speak(const QString& text, const QString& voiceId, double rate, double volume) override {
    QTextToSpeech& tts = engine();
    for (const QVoice& v : tts.availableVoices())
      if (v.name() == voiceId) tts.setVoice(v);
    // QTextToSpeech takes -1..1 around the normal rate.
    tts.setRate(std::clamp(rate - 1.0, -1.0, 1.0));
    tts.setVolume(std::clamp(volume, 0.0, 1.0));
    speaking_ = true;
    tts.say(text);
  }
  void stop() override {
    speaking_ = false;
    if (engine_) engine_->stop();
  }
  bool isSpeaking() const override { return engine_ && engine_->state() == QTextToSpeech::Speaking; }

 private:
  QTextToSpeech& engine() const {
    if (engine_) return *engine_;
    engine_ = std::make_unique<QTextToSpeech>();
    auto* self = const_cast<QtTextToSpeech*>(this);
    connect(engine_.get(), &QTextToSpeech::stateChanged, self, [self](QTextToSpeech::State s) {
      if (s == QTextToSpeech::Ready && self->speaking_) {
        self->speaking_ = false;
        Q_EMIT self->utteranceFinished();
      } else if (s == QTextToSpeech::Error) {
        self->speaking_ = false;
        Q_EMIT self->errorOccurred(self->engine_->errorString());
      }
    });
    return *engine_;
  }

  mutable std::unique_ptr<QTextToSpeech> engine_;
  bool speaking_ = false;
};

}  // namespace

extern "C" Q_DECL_EXPORT AudioPlayer* tarveneNewAudioPlayer() { return new QtAudioPlayer; }
extern "C" Q_DECL_EXPORT TextToSpeech* tarveneNewTextToSpeech() { return new QtTextToSpeech; }
