// The program's sound: the media player and the system's speech engine. Built
// as a module of its own that the program loads when sound is first asked
// for (plugins/qt_plugins.cpp), so their libraries are not loaded at start.
#include "media/media_backends.h"

#include "media/qt_audio_player.h"

#include <QTextToSpeech>
#include <QVoice>
#include <QLocale>
#include <QSemaphore>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <memory>

namespace {
using namespace tarvene::platform;

// The system's speech engine lives on a thread of its own and is made there at
// the first call (loading the back end takes a while and may start threads).
// Every call waits at most ten seconds for it: a speech service that hangs
// makes the call fail instead of holding the window. A call that timed out
// still runs later on that thread, which is why the engine never goes away
// while one may be pending.
class QtTextToSpeech final : public TextToSpeech {
 public:
  QtTextToSpeech() {
    thread_.setObjectName(QStringLiteral("tarvene-speech"));
    thread_.start();
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
  }
  ~QtTextToSpeech() override {
    run([this] {
      engine_.reset();
      return true;
    });
    worker_->deleteLater();
    thread_.quit();
    thread_.wait(3000);
  }

  QStringList languages() const override {
    return run([this] {
             QStringList tags;
             for (const QLocale& l : engine().availableLocales()) tags << l.bcp47Name();
             return tags;
           })
        .value_or(QStringList{});
  }
  bool setLanguage(const QString& tag) override {
    return run([this, tag] {
             const QLocale wanted(tag);
             QTextToSpeech& tts = engine();
             const auto locales = tts.availableLocales();
             auto match = std::find_if(locales.begin(), locales.end(), [&](const QLocale& l) {
               return l.bcp47Name().compare(tag, Qt::CaseInsensitive) == 0 ||
                      (l.language() == wanted.language() && l.territory() == wanted.territory());
             });
             if (match == locales.end()) return false;
             tts.setLocale(*match);
             return true;
           })
        .value_or(false);
  }
  QList<DeviceVoice> voices(const QString& base) const override {
    return run([this, base] {
             QList<DeviceVoice> out;
             QStringList names;
             QTextToSpeech& tts = engine();
             const QLocale before = tts.locale();
             auto baseOf = [](const QString& tag) {
               return tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
             };
             QStringList visited;
             for (const QLocale& l : tts.availableLocales()) {
               // Languages the toolkit does not know come back as the C locale, which reads "en".
               if (l.language() == QLocale::C || l.language() == QLocale::AnyLanguage) continue;
               const QString tag = l.bcp47Name();
               if (baseOf(tag) != base || visited.contains(tag)) continue;
               visited << tag;
               tts.setLocale(l);
               for (const QVoice& v : tts.availableVoices()) {
                 // Each voice by its own locale, once.
                 const QString locale = v.locale().language() == QLocale::C ? tag : v.locale().bcp47Name();
                 if (baseOf(locale) != base || names.contains(v.name())) continue;
                 names << v.name();
                 out.append({v.name(), v.name(), locale});
               }
             }
             tts.setLocale(before);
             return out;
           })
        .value_or(QList<DeviceVoice>{});
  }
  bool speak(const QString& text, const QString& voiceId, double rate, double volume) override {
    speaking_ = true;
    begun_ = false;
    const bool started = run([this, text, voiceId, rate, volume] {
                           QTextToSpeech& tts = engine();
                           if (tts.state() == QTextToSpeech::Error) return false;
                           if (!voiceId.isEmpty())
                             for (const QVoice& v : tts.availableVoices())
                               if (v.name() == voiceId) tts.setVoice(v);
                           // QTextToSpeech takes -1..1 around the normal rate: half and double speed are its ends.
                           tts.setRate(std::clamp(std::log2(std::max(rate, 0.01)), -1.0, 1.0));
                           tts.setVolume(std::clamp(volume, 0.0, 1.0));
                           tts.say(text);
                           return true;
                         }).value_or(false);
    if (!started) speaking_ = false;
    return started;
  }
  void stop() override {
    speaking_ = false;
    run([this] {
      if (engine_) engine_->stop();
      return true;
    });
  }
  bool isSpeaking() const override { return speaking_; }

 private:
  template <typename F>
  std::optional<std::invoke_result_t<F>> run(F fn) const {
    using R = std::invoke_result_t<F>;
    struct Call {
      QSemaphore done;
      std::optional<R> value;
    };
    auto call = std::make_shared<Call>();
    QMetaObject::invokeMethod(
        worker_,
        [call, fn = std::move(fn)]() mutable {
          call->value = fn();
          call->done.release();
        },
        Qt::QueuedConnection);
    if (!call->done.tryAcquire(1, 10000)) return std::nullopt;
    return std::move(call->value);
  }

  // On the speech thread only.
  QTextToSpeech& engine() const {
    if (engine_) return *engine_;
    engine_ = std::make_unique<QTextToSpeech>();
    auto* self = const_cast<QtTextToSpeech*>(this);
    // Delivered on the window's thread, in the order the engine changed state.
    connect(engine_.get(), &QTextToSpeech::stateChanged, self, [self](QTextToSpeech::State s) {
      if (s == QTextToSpeech::Speaking) {
        self->begun_ = true;
      } else if (s == QTextToSpeech::Ready && self->speaking_ && self->begun_) {
        // A Ready left over from the utterance before this one comes before its Speaking.
        self->speaking_ = false;
        Q_EMIT self->utteranceFinished();
      } else if (s == QTextToSpeech::Error && self->speaking_) {
        self->speaking_ = false;
        Q_EMIT self->errorOccurred(QStringLiteral("speech engine error"));
      }
    });
    connect(engine_.get(), &QTextToSpeech::errorOccurred, self,
            [self](QTextToSpeech::ErrorReason, const QString& message) {
              if (!self->speaking_) return;
              self->speaking_ = false;
              Q_EMIT self->errorOccurred(message);
            });
    return *engine_;
  }

  QThread thread_;
  QObject* worker_ = nullptr;
  mutable std::unique_ptr<QTextToSpeech> engine_;
  bool speaking_ = false;
  bool begun_ = false;
};

}  // namespace

extern "C" Q_DECL_EXPORT AudioPlayer* tarveneNewAudioPlayer() { return new tarvene::QtAudioPlayer; }
extern "C" Q_DECL_EXPORT TextToSpeech* tarveneNewTextToSpeech() { return new QtTextToSpeech; }
