// The audio player over the program's Qt Multimedia player: a short tone it
// writes itself, played through whatever audio output the machine has (none
// under CI).
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

#include "media/qt_audio_player.h"
#include "speech/audio_player.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// A mono 16-bit PCM WAV of a 440 Hz tone.
bool writeToneWav(const QString& path, int milliseconds) {
  // The int product below limits the length: at 16000 samples a second it overflows past about 134
  // seconds. 400 ms gives 16000 * 400 / 1000 = 6400 samples, so 12800 bytes of PCM.
  constexpr int kRate = 16000;
  const int samples = kRate * milliseconds / 1000;
  // Left uninitialised because the loop writes both bytes of each sample.
  QByteArray pcm(samples * 2, Qt::Uninitialized);
  for (int i = 0; i < samples; ++i) {
    // A peak of 8000 stays well inside the 16-bit limit of 32767, so the cast cannot overflow.
    const auto value = static_cast<qint16>(8000 * std::sin(2 * M_PI * 440 * i / kRate));
    qToLittleEndian(value, pcm.data() + 2 * i);
  }
  QByteArray header;
  // Both helpers append to the same header, so the order of the calls below is the byte layout of
  // the file. WAV fields are little-endian whatever the host's byte order.
  auto u32 = [&](quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    header.append(b, 4);
  };
  auto u16 = [&](quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    header.append(b, 2);
  };
  header.append("RIFF");
  // The RIFF size leaves out its own first eight bytes: 36 more header bytes plus the samples,
  // 12836 for the 400 ms tone.
  u32(36 + pcm.size());
  header.append("WAVEfmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  // Bytes per second, then bytes per sample frame, then bits per sample. With one 16-bit channel
  // these are 32000, 2 and 16, and they must agree with each other.
  u32(kRate * 2);
  u16(2);
  u16(16);
  header.append("data");
  u32(pcm.size());
  QFile file(path);
  // A short write counts as failure too. The QFile closes on return, so the caller can play the
  // path at once.
  return file.open(QIODevice::WriteOnly) && file.write(header + pcm) == header.size() + pcm.size();
}

// Every player made here is the program's real one; the fakes come back after.
class AudioPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::registerAudioPlayerFactory([] { return std::make_shared<QtAudioPlayer>(); });
  }
  void TearDown() override { test::installFakePlugins(); }
};

TEST_F(AudioPlayerTest, FilesThatCannotPlayEndInALocalisedErrorAndStayStopped) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString garbage = dir.filePath(QStringLiteral("garbage.wav"));
  {
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These bytes carry no RIFF header, so the file exists and opens but has nothing to decode.
    // The inner block closes it before the player reads it.
    file.write(QByteArray(4096, 'x'));
  }
  struct Case {
    const char* name;
    QString path;
    const char* mentions;
  };
  const Case cases[] = {
      {"missing file", dir.filePath(QStringLiteral("missing.wav")), "missing.wav"},
      {"empty path", QString(), ""},
      {"a folder", dir.path(), ""},
      {"not audio", garbage, "garbage.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AudioPlayer player;
    // The spies are attached before play(), so an error emitted inside that call is counted as
    // well.
    QSignalSpy errors(&player, &AudioPlayer::error);
    QSignalSpy finished(&player, &AudioPlayer::finished);
    player.play(c.path);
    ASSERT_TRUE(test::waitUntil([&] { return errors.count() > 0; }, 8000));
    EXPECT_EQ(player.state(), AudioPlayer::State::Stopped);
    EXPECT_FALSE(player.errorText().isEmpty());
    EXPECT_TRUE(player.errorText().contains(QString::fromUtf8(c.mentions))) << player.errorText().toStdString();
    EXPECT_EQ(errors.first().first().toString(), player.errorText());
    // The finish count is read only after settling, because a late finished signal would otherwise
    // go unnoticed.
    test::settle();
    EXPECT_EQ(finished.count(), 0);
    // A failed file leaves nothing to resume.
    player.resume();
    EXPECT_EQ(player.state(), AudioPlayer::State::Stopped);
  }
}

TEST_F(AudioPlayerTest, ErrorTextFollowsTheUiLanguage) {
  // The language is global to the program, so it is saved here and put back at the end. The check
  // in between is an EXPECT, which does not return early, so a failure still restores it.
  const UiLang before = uiLang();
  setUiLang(UiLang::en);
  AudioPlayer player;
  player.play(QStringLiteral("/nonexistent/tone.wav"));
  // Read with no wait: a missing file has to be found inside play() itself. The text names the
  // file without its folder.
  EXPECT_EQ(player.errorText(), QStringLiteral("The audio file does not exist: tone.wav"));
  setUiLang(before);
}

TEST_F(AudioPlayerTest, OptionsAreKeptWithinTheirRange) {
  AudioPlayer player;
  struct Case {
    double rate, expectRate, volume, expectVolume;
    int loops, expectLoops;
  };
  // Rows run inside the range, below it and above it. Rate is held to 0.25 to 4, volume to 0 to 1
  // and loops to at least 1, while kLoopForever has to come through unchanged.
  const Case cases[] = {
      {1.0, 1.0, 0.5, 0.5, 2, 2},
      {0.0, 0.25, -1.0, 0.0, 0, 1},
      {9.0, 4.0, 3.0, 1.0, AudioPlayer::kLoopForever, AudioPlayer::kLoopForever},
  };
  for (const auto& c : cases) {
    player.setRate(c.rate);
    player.setVolume(c.volume);
    player.setLoops(c.loops);
    EXPECT_DOUBLE_EQ(player.rate(), c.expectRate);
    EXPECT_DOUBLE_EQ(player.volume(), c.expectVolume);
    EXPECT_EQ(player.loops(), c.expectLoops);
  }
}

// Plays the tone through to its end, then twice with two loops; a machine with
// no audio output at all reports that as an error, and only then is the
// audible part skipped.
TEST_F(AudioPlayerTest, PlaysAToneThroughPauseResumeAndLoops) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString tone = dir.filePath(QStringLiteral("tone.wav"));
  ASSERT_TRUE(writeToneWav(tone, 400));

  AudioPlayer player;
  QSignalSpy errors(&player, &AudioPlayer::error);
  QSignalSpy finished(&player, &AudioPlayer::finished);
  QSignalSpy states(&player, &AudioPlayer::stateChanged);
  player.play(tone);
  EXPECT_EQ(player.state(), AudioPlayer::State::Playing);
  // The duration is not expected at once, so the wait ends on either a length or an error; the
  // line after it tells the two apart.
  ASSERT_TRUE(test::waitUntil([&] { return player.duration() > 0 || errors.count() > 0; }, 8000));
  if (errors.count() > 0) GTEST_SKIP() << "no audio output: " << player.errorText().toStdString();
  EXPECT_NEAR(static_cast<double>(player.duration()), 400.0, 40.0);

  player.pause();
  EXPECT_EQ(player.state(), AudioPlayer::State::Paused);
  player.resume();
  EXPECT_EQ(player.state(), AudioPlayer::State::Playing);
  ASSERT_TRUE(test::waitUntil([&] { return finished.count() > 0 || errors.count() > 0; }, 8000));
  if (errors.count() > 0) GTEST_SKIP() << "no audio output: " << player.errorText().toStdString();
  EXPECT_EQ(player.state(), AudioPlayer::State::Stopped);
  EXPECT_EQ(finished.count(), 1);

  // Two loops: finished once, after both.
  player.setLoops(2);
  // Without the clear, the finish counted for the first playback would end the next wait at once.
  finished.clear();
  QElapsedTimer timer;
  timer.start();
  player.play(tone);
  ASSERT_TRUE(test::waitUntil([&] { return finished.count() > 0 || errors.count() > 0; }, 8000));
  ASSERT_EQ(errors.count(), 0) << player.errorText().toStdString();
  // One pass lasts about 400 ms and two about 800, so 600 tells a real second loop from a single
  // pass with some timing slack.
  EXPECT_GE(timer.elapsed(), 600);
  test::settle();
  EXPECT_EQ(finished.count(), 1);

  // Stop is not a finish.
  player.setLoops(1);
  finished.clear();
  player.play(tone);
  player.stop();
  EXPECT_EQ(player.state(), AudioPlayer::State::Stopped);
  // The condition is never true, so this waits out its whole time. That is longer than the tone,
  // so a playback that had not really stopped would finish within it and be counted.
  test::waitUntil([] { return false; }, 600);
  EXPECT_EQ(finished.count(), 0);
}

}  // namespace
}  // namespace tarvene
