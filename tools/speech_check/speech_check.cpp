// Speaks John 3:16 in English, Korean and Chinese through the program's device
// voice engine over the sound module's speech service, and prints the voices
// found and how long each verse took from the request to its end.
#include <QApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QTimer>
#include <cstdio>

#include "core/error_hooks.h"
#include "core/platform/plugins.h"
#include "media/media_backends.h"
#include "speech/device_voice_engine.h"
#include "speech/speak_text.h"

using namespace tarvene;

namespace {

// Both pointers refer to string literals. The language tag is read as Latin-1 and the text as
// UTF-8, so a new tag must stay within Latin-1.
struct Verse {
  const char* language;
  const char* text;
};

const Verse kVerses[] = {
    {"en", "For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him should "
           "not perish, but have everlasting life."},
    {"ko", "하나님이 세상을 이처럼 사랑하사 독생자를 주셨으니 이는 저를 믿는 자마다 멸망치 않고 영생을 얻게 하려 "
           "하심이니라"},
    {"zh-Hans", "神爱世人，甚至将他的独生子赐给他们，叫一切信他的，不至灭亡，反得永生。"},
};

// Takes its verses strictly one after another, since each speak() is awaited before the next
// begins. The parameters are references held across suspensions, so the caller must keep all three
// alive until the task ends.
QCoro::Task<> check(DeviceVoiceEngine& engine, platform::TextToSpeech& tts, int& failures) {
  // What the program does once its first screen is painted: the service readies in the background.
  QElapsedTimer ready;
  ready.start();
  tts.prepare();
  const int languages = static_cast<int>(tts.languages().size());
  // The time is read after languages() has returned, so it covers that call as well as prepare().
  std::printf("languages: %d, service ready %lld ms after prepare()\n", languages,
              static_cast<long long>(ready.elapsed()));
  for (const Verse& verse : kVerses) {
    const QString language = QString::fromLatin1(verse.language);
    const auto voices = engine.listDeviceVoices(language);
    std::printf("[%s] %d voices:", verse.language, static_cast<int>(voices.size()));
    // Names at most eight voices; the count printed before them is the full one.
    for (std::size_t i = 0; i < voices.size() && i < 8; ++i)
      std::printf(" \"%s\" (%s)", qPrintable(voices[i].name), qPrintable(voices[i].locale));
    std::printf("\n");
    QElapsedTimer timer;
    timer.start();
    // A SpeechError from either await costs only this verse: it is counted and the loop goes on to
    // the next language.
    try {
      co_await engine.prepare(language, 1.0);
      const qint64 prepared = timer.elapsed();
      std::printf("[%s] prepared in %lld ms with voice \"%s\"\n", verse.language, static_cast<long long>(prepared),
                  qPrintable(engine.voice()));
      // Restarted so that the spoken time leaves out the preparation.
      timer.restart();
      co_await engine.speak(QString::fromUtf8(verse.text));
      std::printf("[%s] John 3:16 spoken, Speaking -> Ready in %lld ms\n", verse.language,
                  static_cast<long long>(timer.elapsed()));
    } catch (const SpeechError& e) {
      ++failures;
      std::printf("[%s] failed: %s\n", verse.language, qPrintable(e.text()));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLibrary module(QString::fromUtf8(argc > 1 ? argv[1] : TARVENE_MEDIA_MODULE));
  // resolve() loads the library if needed, so a missing file and a missing symbol both end in the
  // null check below.
  auto make = reinterpret_cast<TarveneNewTextToSpeech>(module.resolve("tarveneNewTextToSpeech"));
  if (!make) {
    std::fprintf(stderr, "cannot load the sound module: %s\n", qPrintable(module.errorString()));
    return 2;
  }
  std::shared_ptr<platform::TextToSpeech> tts(make());
  DeviceVoiceEngine engine([&tts] { return tts.get(); });
  int failures = 0;
  // The coroutine reaches its captures through this lambda object, so it needs a named variable
  // that outlives app.exec(); a temporary would leave them dangling.
  auto run = [&]() -> QCoro::Task<> {
    co_await check(engine, *tts, failures);
    app.quit();
  };
  // Waits for the event loop, because a quit() before exec() would have no effect.
  QTimer::singleShot(0, &app, [&] { spawn(run()); });
  // One limit of 120 seconds for all three verses together. The 99 only marks failure: main still
  // returns 1.
  QTimer::singleShot(120000, &app, [&] {
    std::fprintf(stderr, "timed out\n");
    failures = 99;
    app.quit();
  });
  app.exec();
  tts.reset();
  return failures == 0 ? 0 : 1;
}
