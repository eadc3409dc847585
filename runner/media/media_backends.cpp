// The program's sound: the media player and the system's speech engine. Built
// as a module of its own that the program loads when sound is first asked
// for (plugins/qt_plugins.cpp), so their libraries are not loaded at start.
#include "media/media_backends.h"

#include "media/qt_audio_player.h"

#include <QTextToSpeech>
#include <QVoice>
#include <algorithm>
#include <memory>

namespace {
using namespace tarvene::platform;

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

extern "C" Q_DECL_EXPORT AudioPlayer* tarveneNewAudioPlayer() { return new tarvene::QtAudioPlayer; }
extern "C" Q_DECL_EXPORT TextToSpeech* tarveneNewTextToSpeech() { return new QtTextToSpeech; }
