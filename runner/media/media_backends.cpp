// The program's sound: the media player and the system's speech engine. Built
// as a module of its own that the program loads when sound is first asked
// for (plugins/qt_plugins.cpp), so their libraries are not loaded at start.
#include "media/media_backends.h"

#include "media/qt_audio_player.h"
#include "speech/speech_engine.h"

#include <QLibrary>
#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>
#include <QSemaphore>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <type_traits>
#include <vector>
#include <memory>

namespace {
using namespace tarvene::platform;

QString baseOf(const QString& tag) { return tarvene::baseLanguageCode(tag); }

// The language speech-dispatcher gives each voice, by voice name, read from
// its own client library; empty where there is none. The toolkit keeps that
// code only for the languages it knows.
std::map<QString, QString> dispatcherVoiceLanguages() {
  struct SpdVoice {
    char* name;
    char* language;
    char* variant;
  };
  using Open = void* (*)(const char*, const char*, const char*, int);
  using Close = void (*)(void*);
  using Modules = char** (*)(void*);
  using SetModule = int (*)(void*, const char*);
  using Voices = SpdVoice** (*)(void*);
  std::map<QString, QString> out;
  QLibrary library(QStringLiteral("speechd"), 2);
  auto open = reinterpret_cast<Open>(library.resolve("spd_open"));
  auto close = reinterpret_cast<Close>(library.resolve("spd_close"));
  auto modules = reinterpret_cast<Modules>(library.resolve("spd_list_modules"));
  auto setModule = reinterpret_cast<SetModule>(library.resolve("spd_set_output_module"));
  auto voices = reinterpret_cast<Voices>(library.resolve("spd_list_synthesis_voices"));
  if (!open || !close || !modules || !setModule || !voices) return out;
  void* connection = open("tarvene-voices", "main", nullptr, 0 /* single-threaded */);
  if (!connection) return out;
  auto freeVoices = reinterpret_cast<void (*)(SpdVoice**)>(library.resolve("free_spd_voices"));
  auto freeModules = reinterpret_cast<void (*)(char**)>(library.resolve("free_spd_modules"));
  auto take = [&] {
    SpdVoice** list = voices(connection);
    for (int i = 0; list && list[i]; ++i)
      if (list[i]->name && list[i]->language)
        out.emplace(QString::fromUtf8(list[i]->name), QString::fromUtf8(list[i]->language));
    if (list && freeVoices) freeVoices(list);
  };
  if (char** names = modules(connection)) {
    for (int i = 0; names[i]; ++i)
      if (setModule(connection, names[i]) == 0) take();
    if (freeModules) freeModules(names);
  } else {
    take();
  }
  close(connection);
  return out;
}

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
             for (const QLocale& l : engine().availableLocales())
               if (!isFolded(l)) tags << l.bcp47Name();
             for (const ExtraVoice& extra : extras())
               if (!tags.contains(extra.tag)) tags << extra.tag;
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
             if (match != locales.end() && !isFolded(*match)) {
               tts.setLocale(*match);
               return true;
             }
             if (!mayBeExtra(tag)) return false;
             // A language the toolkit files elsewhere: its locale, then one of its voices.
             for (const ExtraVoice& extra : extras()) {
               if (extra.tag.compare(tag, Qt::CaseInsensitive) != 0) continue;
               tts.setLocale(extra.holder);
               for (const QVoice& v : tts.availableVoices())
                 if (v.name() == extra.name) tts.setVoice(v);
               return true;
             }
             return false;
           })
        .value_or(false);
  }
  QList<DeviceVoice> voices(const QString& base) const override {
    return run([this, base] {
             QList<DeviceVoice> out;
             QStringList names;
             QTextToSpeech& tts = engine();
             const QLocale before = tts.locale();
             QStringList visited;
             for (const QLocale& l : tts.availableLocales()) {
               if (isFolded(l)) continue;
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
             if (mayBeExtra(base))
               for (const ExtraVoice& extra : extras())
                 if (baseOf(extra.tag) == base && !names.contains(extra.name)) {
                   names << extra.name;
                   out.append({extra.name, extra.name, extra.tag});
                 }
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
  void prepare() override {
    // Queued on the speech thread, never waited for: the engine and its voice list come first there.
    QMetaObject::invokeMethod(
        worker_, [this] { engine().availableLocales(); }, Qt::QueuedConnection);
  }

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

  // A voice of a language the toolkit has no locale of its own for, under the
  // locale it is filed in, by the program's tag for it.
  struct ExtraVoice {
    QString tag;
    QLocale holder;
    QString name;
  };

  // Languages the toolkit does not know come back as the C locale (which reads
  // "en"), Cantonese as a language of its own: their voices are listed by the
  // program's tags instead.
  static bool isFolded(const QLocale& l) {
    return l.language() == QLocale::C || l.language() == QLocale::AnyLanguage || l.language() == QLocale::Cantonese;
  }

  // Only Chinese is filed elsewhere: other languages never pay for reading
  // speech-dispatcher's whole voice list a second time.
  static bool mayBeExtra(const QString& tag) { return baseOf(tag) == QLatin1String("zh"); }

  // On the speech thread only; read once.
  const std::vector<ExtraVoice>& extras() const {
    if (extras_) return *extras_;
    extras_.emplace();
    QTextToSpeech& tts = engine();
    const QLocale before = tts.locale();
    std::optional<std::map<QString, QString>> dispatcher;
    for (const QLocale& l : tts.availableLocales()) {
      if (!isFolded(l)) continue;
      const bool unknown = l.language() != QLocale::Cantonese;
      if (unknown && !dispatcher) dispatcher = dispatcherVoiceLanguages();
      tts.setLocale(l);
      for (const QVoice& v : tts.availableVoices()) {
        QString code = QStringLiteral("yue");
        if (unknown) {
          const auto it = dispatcher->find(v.name());
          if (it == dispatcher->end()) continue;
          code = it->second;
        }
        const QString tag = tarvene::programLanguageTag(code);
        // Only the codes the program names otherwise: the rest stay unknown.
        if (tag == code) continue;
        extras_->push_back({tag, l, v.name()});
      }
    }
    tts.setLocale(before);
    // A voice's plain form before its variants ("Chinese (Mandarin)" before "...+Adam").
    std::stable_sort(extras_->begin(), extras_->end(), [](const ExtraVoice& a, const ExtraVoice& b) {
      return !a.name.contains(QLatin1Char('+')) && b.name.contains(QLatin1Char('+'));
    });
    return *extras_;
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
  mutable std::optional<std::vector<ExtraVoice>> extras_;
  bool speaking_ = false;
  bool begun_ = false;
};

}  // namespace

extern "C" Q_DECL_EXPORT AudioPlayer* tarveneNewAudioPlayer() { return new tarvene::QtAudioPlayer; }
extern "C" Q_DECL_EXPORT TextToSpeech* tarveneNewTextToSpeech() { return new QtTextToSpeech; }
