// Which engine reads a language, the device's tag for it, the order of
// device voices and the names shown for languages and voices.
#include <gtest/gtest.h>

#include "speech/device_voice_engine.h"
#include "speech/speech_controller.h"
#include "speech/voice_router.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

TEST(VoiceChoice, NeuralVoiceIdFollowsThePacksAndTheStoredChoice) {
  struct Case {
    const char* language;
    std::optional<QString> choice;
    bool zh, multi;
    std::optional<QString> expected;
  };
  const auto s = [](const char* t) { return std::optional<QString>(QString::fromUtf8(t)); };
  // The two flags say whether the Chinese and the multilingual pack are there, and an empty result
  // leaves the language to the device voice. A stored voice is kept only if its pack knows it:
  // tarvene-zh:nobody falls back to zf_001 and tarvene:X9 to F1. A choice that names no pack, such
  // as "Korean", turns the neural voice down even with both packs present.
  const Case cases[] = {
      {"zh-Hant", std::nullopt, true, false, s("tarvene-zh:zf_001")},
      {"zh-Hant", std::nullopt, false, true, std::nullopt},  // zh is not a multilingual language
      {"zh", s("tarvene-zh:zm_025"), true, true, s("tarvene-zh:zm_025")},
      {"zh", s("tarvene-zh:nobody"), true, true, s("tarvene-zh:zf_001")},
      {"ko", s("tarvene:X9"), false, true, s("tarvene:F1")},
      {"ko", s("tarvene:M3"), false, true, s("tarvene:M3")},
      {"ko", s("Korean"), true, true, std::nullopt},  // a device voice keeps Korean on the device
      {"en-US", std::nullopt, false, true, s("tarvene:F1")},
      {"el", std::nullopt, true, true, std::nullopt},
      {"ms", std::nullopt, true, true, std::nullopt},
      {"ko", std::nullopt, false, false, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chooseNeuralVoiceId(QString::fromUtf8(c.language), c.choice, c.zh, c.multi), c.expected)
        << c.language << " " << c.choice.value_or(QStringLiteral("-")).toStdString();
}

TEST(VoiceChoice, DeviceLanguageTags) {
  // The tag follows the base language, not the region asked for, so en-GB gives en-US. For Chinese
  // the script decides between zh-TW and zh-CN. A language without a tag and an empty code both
  // give nothing.
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"zh-Hant", QStringLiteral("zh-TW")}, {"zh-Hans", QStringLiteral("zh-CN")}, {"th", QStringLiteral("th-TH")},
      {"ko", QStringLiteral("ko-KR")},      {"en-GB", QStringLiteral("en-US")},   {"grc", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [language, tag] : cases) EXPECT_EQ(deviceLanguageTag(QString::fromUtf8(language)), tag) << language;
}

// prepare has to come first, since speak is given only the text and no language. The strings are
// copied into the coroutine, but the engine is a reference and must outlive it.
QCoro::Task<bool> prepareAndSpeak(DeviceVoiceEngine& engine, QString language, QString text) {
  co_await engine.prepare(language, 1.0);
  co_await engine.speak(text);
  co_return true;
}

// Speech-dispatcher names Mandarin and Cantonese by codes the toolkit has no
// locale for: they are Chinese to the program, and a zh reading finds them.
TEST(VoiceChoice, DispatcherChineseCodesAreChinese) {
  // Case does not matter, a suffix such as latn-pinyin is dropped, and a region after an
  // underscore is kept, so cmn_TW becomes zh-TW. Codes outside the mapping, like hak, pass through
  // unchanged.
  const std::pair<const char*, const char*> tags[] = {
      {"cmn", "zh-CN"}, {"CMN", "zh-CN"}, {"cmn-latn-pinyin", "zh-CN"}, {"cmn_TW", "zh-TW"},
      {"yue", "zh-HK"}, {"en-US", "en-US"}, {"hak", "hak"},
  };
  for (const auto& [code, tag] : tags)
    EXPECT_EQ(programLanguageTag(QString::fromUtf8(code)), QString::fromUtf8(tag)) << code;
  EXPECT_EQ(baseLanguageCode(QStringLiteral("cmn")), QStringLiteral("zh"));

  test::FakeTextToSpeech tts;
  tts.deviceLanguages = {QStringLiteral("en-US"), QStringLiteral("cmn")};
  tts.autoFinishMs = 0;
  // The engine reaches the service through a pointer to this local, so tts is declared first and
  // destroyed last.
  DeviceVoiceEngine engine([&tts] { return &tts; });
  test::Started<bool> read(prepareAndSpeak(engine, QStringLiteral("zh-Hans"), QStringLiteral("神爱世人")));
  EXPECT_TRUE(read.result());
  // The match is made on the program's tag, but the device is set to its own code: cmn, not zh-CN.
  EXPECT_EQ(tts.language, QStringLiteral("cmn"));
  EXPECT_EQ(tts.spoken, QStringList{QStringLiteral("神爱世人")});
}

TEST(VoiceChoice, LocalVoicesComeFirstThenQualityThenName) {
  // The number is the quality and the flag after it marks a voice that is not local. That flag
  // alone puts b behind c, although both have quality 2 and b comes first by name.
  std::vector<VoiceInfo> voices{{QStringLiteral("b"), QStringLiteral("en-US"), 2, true, {}},
                                {QStringLiteral("c"), QStringLiteral("en-US"), 2, false, {}},
                                {QStringLiteral("a Neural"), QStringLiteral("en-US"), 3, false, {}},
                                {QStringLiteral("a"), QStringLiteral("en-US"), 2, false, {}}};
  std::stable_sort(voices.begin(), voices.end(), voiceComesBefore);
  QStringList order;
  for (const auto& v : voices) order << v.name;
  // "a Neural" leads by its quality of 3; a and c are equal in quality and fall back to their
  // names.
  EXPECT_EQ(order, (QStringList{QStringLiteral("a Neural"), QStringLiteral("a"), QStringLiteral("c"),
                                QStringLiteral("b")}));
  // The device reports no quality, so it is taken from the name: "Natural" in it gives 3.
  const auto neural = deviceVoiceInfo({QStringLiteral("x"), QStringLiteral("Natural Jenny"), QStringLiteral("en-US")});
  ASSERT_TRUE(neural);
  EXPECT_EQ(neural->quality, 3);
  // A voice without a name, or below without a language, gives no entry at all.
  EXPECT_FALSE(deviceVoiceInfo({QStringLiteral("x"), QString(), QStringLiteral("en-US")}));
  EXPECT_FALSE(deviceVoiceInfo({QStringLiteral("x"), QStringLiteral("y"), QString()}));
}

TEST(VoiceChoice, LanguageAndVoiceNames) {
  // A region is left out of the name, so zh-TW is plain Chinese, while a script is shown in
  // brackets. A code without a name of its own, like la, is shown as it is.
  const std::pair<const char*, const char*> names[] = {
      {"en-GB", "영어"}, {"zh-TW", "중국어"}, {"zh-Hant", "중국어 (번체)"}, {"zh-Hans", "중국어 (간체)"},
      {"la", "la"},      {"ko", "한국어"},
  };
  for (const auto& [code, name] : names)
    EXPECT_EQ(languageDisplayName(QString::fromUtf8(code)), QString::fromUtf8(name)) << code;
  // The number shown is not the one in the speaker's id: zf_032 is the third woman, and zm_009 the
  // first man.
  const std::pair<const char*, const char*> speakers[] = {
      {"zf_001", "자연 중국어 여성 1"}, {"zf_032", "자연 중국어 여성 3"},
      {"zm_009", "자연 중국어 남성 1"}, {"zm_033", "자연 중국어 남성 3"}};
  for (const auto& [speaker, label] : speakers)
    EXPECT_EQ(chineseVoiceLabel(QString::fromUtf8(speaker)), QString::fromUtf8(label));
}

}  // namespace
}  // namespace tarvene
