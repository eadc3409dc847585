// The chapter reading over the device voice: repeats of a verse and of a
// range, a start verse, continuous reading into the next chapter and its
// end, a reader that moves away, a newer reading that overtakes an older one,
// the chart's marks, failures that end a reading with their message, and the
// stored options read back within their ranges.
#include <gtest/gtest.h>

#include "core/settings_store.h"
#include "speech/speak_text.h"
#include "speech/speech_controller.h"
#include "speech/voice_router.h"
#include "speech_fixture.h"
#include "support/test_support.h"
#include "userdb/plan_progress.h"

namespace tarvene {
namespace {

// The fixture is a base class, so tests write chapter, tts and controller directly as the reader's
// place, the device and the program. GoogleTest builds a new object for each test, which gives
// every one a fresh controller back at chapter 1.
class ChapterReading : public ::testing::Test, public test::SpeechFixtureBase {
 protected:
  SpeechController& speech() { return speechController(controller); }
  // Ends utterances as they come until the reading is over; the texts spoken.
  QStringList readToTheEnd(test::Started<bool>& reading) {
    // An utterance is ended only while the fake speaks; the wait then lasts until the next one
    // starts or the reading is over. Both conditions are needed, since no further utterance comes
    // after the last verse.
    while (!reading.done()) {
      if (tts->speaking) tts->finishUtterance();
      test::waitUntil([&] { return tts->speaking || reading.done(); }, 2000);
    }
    // The fake's whole list since it was last cleared, so verses spoken before this call are in it
    // too.
    return tts->spoken;
  }
  // Gives a reading a bool result that Started<bool> can hold. The options are taken by value, so
  // they live in the coroutine's frame while it is suspended.
  QCoro::Task<bool> listen(ListenOptions options) {
    co_await startListening(controller, options);
    co_return true;
  }
  static QString v(int chapter, int verse) { return verseText(chapter, verse); }
};

TEST_F(ChapterReading, RepeatsReadEachVerseOrTheWholeRangeAgain) {
  struct Case {
    const char* name;
    int repeat;
    ListenOptions options;
    QStringList expected;
  };
  // The option values are, in order: go on into the next chapter, repeat the range as a whole,
  // first verse, last verse. Without a last verse the reading runs to the chapter's end, so a
  // start at 4 with two repeats gives 4, 4, 5, 5, while the range 2 to 3 gives 2, 3, 2, 3.
  const Case cases[] = {
      {"each verse twice in a row", 2, ListenOptions{false, false, 4, std::nullopt},
       {v(1, 4), v(1, 4), v(1, 5), v(1, 5)}},
      {"the range, then the range again", 2, ListenOptions{false, true, 2, 3}, {v(1, 2), v(1, 3), v(1, 2), v(1, 3)}},
      {"a start verse past the end reads nothing, then the next chapter", 1, ListenOptions{true, false, 9, std::nullopt},
       {v(2, 1), v(2, 2), v(2, 3), v(2, 4), v(2, 5)}},
      {"continuous reading ends after the last chapter", 1, ListenOptions{true, false, 5, std::nullopt},
       {v(1, 5), v(2, 1), v(2, 2), v(2, 3), v(2, 4), v(2, 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture: continuous reading leaves chapter at 2, and the fake keeps
    // adding to its list, so both are put back before each case.
    chapter = 1;
    tts->spoken.clear();
    setReadRepeat(controller, c.repeat);
    test::Started<bool> reading(listen(c.options));
    EXPECT_EQ(readToTheEnd(reading), c.expected);
    // Running out of chapters is a plain end, not a failure: no verse stays current and no message
    // is left.
    EXPECT_FALSE(speech().current.has_value());
    EXPECT_TRUE(speech().lastError.isEmpty()) << speech().lastError.toStdString();
  }
  EXPECT_EQ(tts->language, QStringLiteral("en-GB")) << "en-US is missing: a language of the same base reads";
}

TEST_F(ChapterReading, EveryChapterReadIsMarkedAsHeardWithItsVersion) {
  // Starts at the last verse to keep the run short. Chapter 1 is therefore marked after its verse
  // 5 alone, chapter 2 after all five.
  test::Started<bool> reading(listen(ListenOptions{true, false, 5, std::nullopt}));
  readToTheEnd(reading);
  for (int ch : {1, 2}) {
    const auto record = chartChapterRecord(*controller.userDatabase, chartDayKey(book, ch));
    ASSERT_TRUE(record.has_value()) << ch;
    EXPECT_EQ(record->mode, QStringLiteral("listen"));
    EXPECT_EQ(record->version, std::optional<QString>(versionId));
  }
}

TEST_F(ChapterReading, LeavingTheChapterLetsTheVerseFinishAndEndsTheReading) {
  test::Started<bool> reading(listen({}));
  // The reading must have begun in chapter 1 before the place changes; otherwise it could start in
  // chapter 2 and there would be nothing to leave.
  ASSERT_TRUE(test::waitUntil([&] { return tts->spoken.size() == 1; }));
  chapter = 2;  // the reader moved on while verse 1 was read
  tts->finishUtterance();
  ASSERT_TRUE(reading.result());
  // Verse 1 was spoken once and verse 2 was never handed to the device.
  EXPECT_EQ(tts->spoken, QStringList{v(1, 1)});
  EXPECT_FALSE(speech().current.has_value());
}

TEST_F(ChapterReading, ANewerReadingOvertakesTheOlderOne) {
  test::Started<bool> first(listen({}));
  ASSERT_TRUE(test::waitUntil([&] { return tts->spoken.size() == 1; }));
  // Nothing finishes verse 1 here, so it is the start of the second reading alone that must end
  // the first.
  test::Started<bool> second(listen(ListenOptions{false, false, 3, std::nullopt}));
  ASSERT_TRUE(first.result());
  ASSERT_TRUE(test::waitUntil([&] { return tts->spoken.size() == 2; }));
  // The older reading ended quietly and left the newer one's verse alone.
  ASSERT_TRUE(speech().current.has_value());
  EXPECT_EQ(speech().current->verse, 3);
  readToTheEnd(second);
  // Verse 1 is still listed from the older reading. The missing verse 2 shows that it did not go
  // on after being overtaken.
  EXPECT_EQ(tts->spoken, (QStringList{v(1, 1), v(1, 3), v(1, 4), v(1, 5)}));
}

TEST_F(ChapterReading, FailuresEndTheReadingWithTheirMessage) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString error;
  };
  const Case cases[] = {
      {"no voice for the language", [this] { tts->deviceLanguages = {QStringLiteral("ko-KR")}; },
       QStringLiteral("이 기기에 이 언어(en-US) 음성이 없어 읽을 수 없습니다. 기기 설정에서 음성을 설치해 주세요.")},
      {"the device refuses the text", [this] { tts->refuse = true; }, QStringLiteral("기기 음성이 읽지 못했습니다")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    test::Started<bool> reading(listen({}));
    // A failed reading does not throw to its caller: listen still returns true and the message is
    // found in lastError.
    ASSERT_TRUE(reading.result());
    EXPECT_EQ(speech().lastError, c.error);
    EXPECT_FALSE(speech().current.has_value());
    // Both settings go back whichever case ran, so the next case fails for its own reason only.
    // English needs no more than en-GB.
    tts->deviceLanguages = {QStringLiteral("en-GB")};
    tts->refuse = false;
  }
  // The next reading starts clean.
  test::Started<bool> again(listen(ListenOptions{false, false, 5, std::nullopt}));
  // lastError still holds the refusal of the last case here, so finding it empty afterwards shows
  // that a new reading clears it.
  readToTheEnd(again);
  EXPECT_TRUE(speech().lastError.isEmpty());
}

TEST_F(ChapterReading, StoredOptionsLoadWithinTheirRanges) {
  struct Case {
    qint64 repeat;
    double volume;
    QString voices;
    int expectRepeat;
    double expectVolume;
    VoiceChoices expectVoices;
  };
  // Repeats are held to 1 to 3 and the volume to 0 to 1: 0 becomes 1, 7 becomes 3, 1.7 becomes 1.0
  // and -0.5 becomes 0.0. Voices that are no JSON object load as none; inside an object only the
  // bad entry is dropped, so "en":3 goes and ko stays.
  const Case cases[] = {
      {0, 1.7, QStringLiteral("not json"), 1, 1.0, {}},
      {7, -0.5, QStringLiteral("[1,2]"), 3, 0.0, {}},
      {2, 0.4, QStringLiteral("{\"ko\":\"Korean\",\"en\":3}"), 2, 0.4, {{QStringLiteral("ko"), QStringLiteral("Korean")}}},
  };
  for (const Case& c : cases) {
    // The stored options are read when the speech controller is built. Dropping the old one makes
    // the next speech() call build another from the settings written below.
    controller.state<SpeechState>().controller.reset();
    controller.settings().setInt(QStringLiteral("readRepeat"), c.repeat);
    controller.settings().setDouble(QStringLiteral("readVolume"), c.volume);
    controller.settings().setString(QStringLiteral("readVoices"), c.voices);
    EXPECT_EQ(speech().repeatCount, c.expectRepeat);
    EXPECT_DOUBLE_EQ(speech().volume, c.expectVolume);
    EXPECT_EQ(speech().voiceChoices(), c.expectVoices);
  }
}

TEST_F(ChapterReading, ToggleStopsAReadingAndAVoiceChoiceIsStoredAndUsed) {
  test::Started<bool> reading(listen({}));
  ASSERT_TRUE(test::waitUntil([&] { return speech().current.has_value(); }));
  toggleListening(controller, std::nullopt);
  ASSERT_TRUE(reading.result());
  EXPECT_FALSE(speech().current.has_value());
  EXPECT_FALSE(tts->speaking);

  tts->deviceVoices << platform::DeviceVoice{QStringLiteral("gb2"), QStringLiteral("Another"),
                                             QStringLiteral("en-GB")};
  // The choice is kept under the base code en, yet it selects a voice tagged en-GB.
  setVoiceChoice(controller, QStringLiteral("en"), QStringLiteral("gb2"));
  EXPECT_EQ(controller.settings().text(QStringLiteral("readVoices")), QStringLiteral("{\"en\":\"gb2\"}"));
  test::Started<bool> chosen(listen(ListenOptions{false, false, 5, std::nullopt}));
  readToTheEnd(chosen);
  EXPECT_EQ(tts->spokenVoices.back(), QStringLiteral("gb2"));
  // Taking a choice back removes its entry, so the stored object is empty rather than holding a
  // null for en.
  setVoiceChoice(controller, QStringLiteral("en"), std::nullopt);
  EXPECT_EQ(controller.settings().text(QStringLiteral("readVoices")), QStringLiteral("{}"));
}

TEST_F(ChapterReading, SpeakTextSpeaksOnceAtTheSlowerRateAfterStoppingAReading) {
  test::Started<bool> reading(listen({}));
  ASSERT_TRUE(test::waitUntil([&] { return speech().current.has_value(); }));
  // await holds the test until speakText is through, leaving no place to call finishUtterance, so
  // the fake has to end the utterance itself.
  tts->autoFinishMs = 0;
  test::await(speakText(controller, QStringLiteral("사랑"), QStringLiteral("ko")));
  ASSERT_TRUE(reading.result());
  EXPECT_EQ(tts->spoken.back(), QStringLiteral("사랑"));
  EXPECT_EQ(tts->language, QStringLiteral("ko-KR"));
  EXPECT_DOUBLE_EQ(tts->lastRate, 0.9);
  EXPECT_FALSE(speech().current.has_value());
  // Without any voice the caller hears why.
  speech().voiceInstalled = false;
  // Unlike a reading, which leaves its message in lastError, speakText throws to its caller;
  // returning normally counts as a failure here.
  try {
    test::await(speakText(controller, QStringLiteral("λόγος"), QStringLiteral("el")));
    ADD_FAILURE() << "no voice, no speech";
  } catch (const SpeechError& e) {
    EXPECT_EQ(e.text(), QStringLiteral("헬라어 음성이 아직 없어 소리 내어 읽을 수 없습니다."));
  }
}

}  // namespace
}  // namespace tarvene
