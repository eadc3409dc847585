// The neural voice over a fake worker: its cache (repeats synthesized once,
// failures never kept, six texts, emptied by a new rate), a stop while a text
// is synthesized, the four rotating files, a pack update that replaces the
// worker and its folder, and the router falling back to the device voice
// when the worker does not open.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/platform/plugins.h"
#include "speech/audio_player.h"
#include "speech/speak_text.h"
#include "speech/voice_packs.h"
#include "speech/voice_router.h"
#include "speech_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Parameters by value: the task outlives the expression that starts it.
QCoro::Task<bool> speakOnce(NeuralVoiceEngine* engine, QString text) {
  // An exception from speak() passes through this co_await to whoever asks for the result. The
  // engine is a bare pointer and must outlive the task.
  co_await engine->speak(std::move(text));
  co_return true;
}

class NeuralVoice : public ::testing::Test {
 protected:
  NeuralVoice() {
    // Each player handed out is also kept in the fixture, so a test can end its playback by hand
    // or see that none was made. The factory captures the fixture, so it must be replaced before
    // the fixture goes.
    platform::registerAudioPlayerFactory([this] {
      auto player = std::make_shared<test::FakeAudioPlayer>();
      players.push_back(player);
      return player;
    });
  }
  ~NeuralVoice() override { test::installFakePlugins(); }

  // The callbacks read the fixture's fields when they are called, not when the engine is built, so
  // a test can change the pack key or workerOpens between two prepare() calls. They capture the
  // fixture, so it must outlive the engine.
  std::unique_ptr<NeuralVoiceEngine> makeEngine() {
    auto engine = std::make_unique<NeuralVoiceEngine>(
        QStringLiteral("supertonic"), cache.path(),
        [this]() -> std::optional<VoicePackFiles> {
          if (!installed) return std::nullopt;
          return VoicePackFiles{{QStringLiteral("a.sqlite")}, key};
        },
        [this](QString folder) -> QCoro::Task<std::shared_ptr<SpeechWorkerClient>> {
          // Recorded before the open check, so the list also holds folders of workers that failed
          // to open.
          startedFolders << folder;
          if (!workerOpens) throw SpeechError(QStringLiteral("고품질 음성을 열지 못했습니다: {0}"), {QStringLiteral("no")});
          workers.push_back(std::make_shared<test::FakeSpeechWorker>());
          co_return std::shared_ptr<SpeechWorkerClient>(workers.back());
        },
        [](QStringList, QString keyFolder) -> QCoro::Task<> {
          // The pack files are ignored. Only the folder is made, so that the update test can see
          // it removed.
          QDir().mkpath(keyFolder);
          co_return;
        });
    return engine;
  }
  // The newest worker; calling this before a prepare() has started one is undefined behaviour.
  test::FakeSpeechWorker& worker() { return *workers.back(); }
  // Plays through: answers the synthesis when asked, then ends the playback.
  void finishPlayback() {
    // Waits for the newest player to be playing, since finishing earlier would end nothing. A
    // failed ASSERT here leaves only this helper, and the test goes on.
    ASSERT_TRUE(test::waitUntil([&] { return !players.empty() && players.back()->current ==
                                                                     platform::AudioPlayer::State::Playing; }));
    players.back()->finish();
  }

  QTemporaryDir cache;
  bool installed = true, workerOpens = true;
  QString key = QStringLiteral("1.0-1.0");
  QStringList startedFolders;
  std::vector<std::shared_ptr<test::FakeSpeechWorker>> workers;
  std::vector<std::shared_ptr<test::FakeAudioPlayer>> players;
};

TEST_F(NeuralVoice, RepeatsAreSynthesizedOnceAndFailuresAreNotKept) {
  auto engine = makeEngine();
  test::await(engine->prepare(QStringLiteral("ko"), 1.0));
  ASSERT_EQ(workers.size(), 1u) << startedFolders.join(QLatin1Char(',')).toStdString();
  for (int i = 0; i < 3; ++i) {
    test::Started<bool> speaking(speakOnce(engine.get(), QStringLiteral("태초에")));
    // Only the first round answers a synthesis. The next two can reach playback only if the audio
    // comes from the cache.
    if (i == 0) {
      ASSERT_TRUE(test::waitUntil([&] { return !worker().pending.empty(); }));
      worker().answer();
    }
    finishPlayback();
    ASSERT_TRUE(speaking.result());
  }
  EXPECT_EQ(worker().all.size(), 1u);

  // A failed synthesis reaches the reader once; the next request tries again.
  test::Started<bool> failing(speakOnce(engine.get(), QStringLiteral("말씀이")));
  ASSERT_TRUE(test::waitUntil([&] { return !worker().pending.empty(); }));
  worker().fail(QStringLiteral("busy"));
  try {
    failing.result();
    // Reached only when no exception came, which would otherwise pass silently.
    ADD_FAILURE() << "the failure reaches the caller";
  } catch (const SpeechError& e) {
    EXPECT_EQ(e.text(), QStringLiteral("고품질 음성이 읽지 못했습니다: busy"));
  }
  // The key is built from voice, language, rate and text, so it must match what the engine used
  // for the failed request.
  EXPECT_FALSE(engine->cachedKeys().contains(audioCacheKey(QStringLiteral("F1"), QStringLiteral("ko"), 1.0,
                                                           QStringLiteral("말씀이"))));
  test::Started<bool> retry(speakOnce(engine.get(), QStringLiteral("말씀이")));
  ASSERT_TRUE(test::waitUntil([&] { return !worker().pending.empty(); }));
  worker().answer();
  finishPlayback();
  EXPECT_TRUE(retry.result());
  // One request for the first text, one that failed and one for the retry.
  EXPECT_EQ(worker().all.size(), 3u);
}

TEST_F(NeuralVoice, TheCacheKeepsSixTextsAndANewRateEmptiesIt) {
  auto engine = makeEngine();
  test::await(engine->prepare(QStringLiteral("en-US"), 1.0));
  // None of these is answered yet, so an entry counts from the moment it is requested. The seventh
  // pushes out the oldest, t1, and leaves t2 to t7 in order. The keys carry "en" although "en-US"
  // was prepared.
  for (int i = 1; i <= 7; ++i) engine->prefetch(QStringLiteral("t%1").arg(i));
  QStringList expected;
  for (int i = 2; i <= 7; ++i) expected << audioCacheKey(QStringLiteral("F1"), QStringLiteral("en"), 1.0, QStringLiteral("t%1").arg(i));
  EXPECT_EQ(engine->cachedKeys(), expected);
  engine->voice = QStringLiteral("M2");  // the voice is part of the key: nothing is dropped
  test::await(engine->prepare(QStringLiteral("en"), 1.0));
  EXPECT_EQ(engine->cachedKeys().size(), 6);
  // The same language at 0.9 instead of 1.0 drops all six entries.
  test::await(engine->prepare(QStringLiteral("en"), 0.9));
  EXPECT_TRUE(engine->cachedKeys().isEmpty());
  while (!worker().pending.empty()) worker().answer();
}

TEST_F(NeuralVoice, AStopDuringSynthesisPlaysNothingAndTheResultIsKept) {
  auto engine = makeEngine();
  test::await(engine->prepare(QStringLiteral("ko"), 1.0));
  test::Started<bool> speaking(speakOnce(engine.get(), QStringLiteral("빛이")));
  ASSERT_TRUE(test::waitUntil([&] { return !worker().pending.empty(); }));
  // The stop falls between the request and its answer. speak() must still end normally, without an
  // error and without creating a player.
  engine->stop();
  worker().answer();
  EXPECT_TRUE(speaking.result());
  EXPECT_TRUE(players.empty()) << "nothing was played";
  test::Started<bool> again(speakOnce(engine.get(), QStringLiteral("빛이")));
  // No answer is given to a worker this time, so playback can start only from the result kept
  // after the stop.
  finishPlayback();
  EXPECT_TRUE(again.result());
  EXPECT_EQ(worker().all.size(), 1u);
}

TEST_F(NeuralVoice, FourFilesInTurnAndAPackUpdateReplacesTheWorkerAndItsFolder) {
  auto engine = makeEngine();
  test::await(engine->prepare(QStringLiteral("ko"), 1.0));
  QStringList files;
  // The five texts differ, so none comes from the cache and each needs its own answer. Round i is
  // answered with i + 1 samples, which lets the file size show which utterance wrote it.
  for (int i = 0; i < 5; ++i) {
    test::Started<bool> speaking(speakOnce(engine.get(), QStringLiteral("절 %1").arg(i)));
    ASSERT_TRUE(test::waitUntil([&] { return !worker().pending.empty(); }));
    worker().answer(i + 1);
    finishPlayback();
    ASSERT_TRUE(speaking.result());
    files << QFileInfo(engine->lastFile()).fileName();
  }
  EXPECT_EQ(files, (QStringList{QStringLiteral("v0.wav"), QStringLiteral("v1.wav"), QStringLiteral("v2.wav"),
                                QStringLiteral("v3.wav"), QStringLiteral("v0.wav")}));
  // The fifth utterance (five samples) overwrote the first file.
  EXPECT_EQ(QFileInfo(engine->lastFile()).size(), 44 + 2 * 5);

  const QString oldFolder = startedFolders.back();
  ASSERT_TRUE(QDir(oldFolder).exists());
  // Changing the key stands for an updated pack. Nothing happens until the next prepare(), which
  // has to start a second worker, close the first and remove its folder.
  key = QStringLiteral("1.1-1.0");
  test::await(engine->prepare(QStringLiteral("ko"), 1.0));
  EXPECT_EQ(workers.size(), 2u);
  EXPECT_TRUE(workers.front()->closed);
  EXPECT_FALSE(QDir(oldFolder).exists());
  EXPECT_TRUE(QDir(startedFolders.back()).exists());
}

TEST_F(NeuralVoice, TheRouterFallsBackToTheDeviceVoiceWithoutAWord) {
  test::SpeechFixtureBase base;
  auto multi = makeEngine();
  auto zh = makeEngine();
  // The device engine asks for the speech object through a callback into base, so base is declared
  // first and destroyed last.
  DeviceVoiceEngine device([&base] { return base.tts.get(); });
  VoiceRouter router(device, *multi, *zh);
  // Both neural engines share this flag, so neither can open a worker. prepare() must not throw;
  // it settles on the device voice and passes "ko" on as "ko-KR".
  workerOpens = false;
  test::await(router.prepare(QStringLiteral("ko"), 1.0));
  EXPECT_EQ(router.activeEngine(), &device);
  EXPECT_EQ(base.tts->language, QStringLiteral("ko-KR"));
  // With a worker that opens, Korean reads with the neural voice F1.
  workerOpens = true;
  // The earlier failure must not stick: the same router tries the worker again and moves to the
  // neural voice.
  test::await(router.prepare(QStringLiteral("ko"), 1.0));
  EXPECT_EQ(router.activeNeuralEngine(), multi.get());
  EXPECT_EQ(multi->voice, QStringLiteral("F1"));
  // The voice list: ten neural voices, then the device's.
  const auto voices = router.listVoices(QStringLiteral("ko"));
  ASSERT_EQ(voices.size(), 11u);
  EXPECT_EQ(voices.front().label, QStringLiteral("고품질 여성 1"));
  // The five female voices come first, so index 5 is the first male one.
  EXPECT_EQ(voices[5].label, QStringLiteral("고품질 남성 1"));
  EXPECT_EQ(voices.back().name, QStringLiteral("ko"));
}

TEST(NeuralVoiceWav, HeaderAndSamples) {
  // The third sample lies outside -1 to 1 and is clamped, giving -32767 rather than wrapping
  // round.
  const QByteArray wav = encodeWav({0.0f, 1.0f, -2.0f, 0.5f}, 24000);
  ASSERT_EQ(wav.size(), 44 + 8);
  EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
  // The RIFF size is 44 here, the whole 52-byte file less its first eight bytes.
  EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), 2u * 4 + 36);
  EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
  EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 24000u);
  // Bytes per second: 24000 samples of two bytes each.
  EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 28), 48000u);
  EXPECT_EQ(wav.mid(36, 4), QByteArray("data"));
  const qint16 expected[] = {0, 32767, -32767, 16384};  // 0.5 × 32767 rounds half away from zero
  for (int i = 0; i < 4; ++i) EXPECT_EQ(qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i), expected[i]) << i;
}

}  // namespace
}  // namespace tarvene
