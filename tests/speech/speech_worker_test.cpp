// The speech worker's text handling and start: chunks by sentence and
// clause within the language's limit, the silence between chunks, the
// speaker numbers, and a library looked for by absolute path only.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "speech/speak_text.h"
#include "speech/speech_worker.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

QString repeated(const char* unit, int count) {
  QString out;
  for (int i = 0; i < count; ++i) out += QString::fromUtf8(unit);
  return out;
}

TEST(SpeechWorker, TextIsSplitIntoChunksWithinTheLanguagesLimit) {
  const QString ko70 = repeated("가", 69) + QStringLiteral(".");
  const QString longClauses = repeated("나", 99) + QStringLiteral(", ") + repeated("다", 99) + QStringLiteral(".");
  struct Case {
    const char* name;
    QString text, language;
    QStringList expected;
  };
  const Case cases[] = {
      {"two Korean sentences over 120", ko70 + QStringLiteral(" ") + ko70, QStringLiteral("ko"), {ko70, ko70}},
      {"the same in English is one chunk", ko70 + QStringLiteral(" ") + ko70, QStringLiteral("en-US"),
       {ko70 + QStringLiteral(" ") + ko70}},
      {"Chinese without blanks", QStringLiteral("太初有道。道与神同在！道就是神？"), QStringLiteral("zh"),
       {QStringLiteral("太初有道。 道与神同在！ 道就是神？")}},
      {"170 characters stay one chunk", repeated("라", 170), QStringLiteral("ko"), {repeated("라", 170)}},
      {"200 characters are cut at their commas", longClauses, QStringLiteral("ko"),
       {repeated("나", 99) + QStringLiteral(","), repeated("다", 99) + QStringLiteral(".")}},
      {"blanks only", QStringLiteral("   "), QStringLiteral("en"), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitForSpeech(c.text, c.language), c.expected) << c.name;
}

TEST(SpeechWorker, ChunksAreJoinedWithSilenceAndBadOutputFails) {
  const QString text = QStringLiteral("One. Two. Three.");
  int calls = 0;
  // English packs all three sentences into one chunk; a limit is reached in Korean.
  const QString ko = repeated("가", 100) + QStringLiteral(". ") + repeated("나", 100) + QStringLiteral(". ") +
                     repeated("다", 100) + QStringLiteral(".");
  const auto samples = synthesizeChunks(ko, QStringLiteral("ko"), 1000, [&](const QString&) {
    ++calls;
    return std::vector<float>(50, 0.25f);
  });
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(samples.size(), 3u * 50 + 2u * 180);
  EXPECT_EQ(samples[50], 0.0f);
  EXPECT_EQ(synthesizeChunks(text, QStringLiteral("en"), 1000, [](const QString&) {
              return std::vector<float>(7, 0.1f);
            }).size(),
            7u);
  for (const auto& bad : {std::vector<float>{}, std::vector<float>{0.1f, std::nanf("")},
                          std::vector<float>{std::numeric_limits<float>::infinity()}}) {
    try {
      synthesizeChunks(text, QStringLiteral("en"), 1000, [&](const QString&) { return bad; });
      ADD_FAILURE() << "bad output accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "No valid speech generated");
    }
  }
}

TEST(SpeechWorker, SpeakerNumbers) {
  EXPECT_EQ(kokoroSpeakerNumber(QStringLiteral("zm_009")), 58);
  EXPECT_EQ(kokoroSpeakerNumber(QStringLiteral("zf_032")), 21);
  EXPECT_EQ(kokoroSpeakerNumber(QStringLiteral("nobody")), 3);
  EXPECT_EQ(supertonicSpeakerNumber(QStringLiteral("M5")), 9);
  EXPECT_EQ(supertonicSpeakerNumber(QStringLiteral("X1")), 0);
}

TEST(SpeechWorker, TheLibraryIsLookedForByAbsolutePathAndAFailedStartSaysWhy) {
  QTemporaryDir empty;
  QTemporaryDir model;
  qputenv("TARVENE_SHERPA_DLL", empty.path().toUtf8());
  EXPECT_EQ(speechLibraryPath(speechLibraryFolder()), empty.filePath(QStringLiteral("libsherpa-onnx-c-api.so")));
  try {
    test::await(startSpeechWorker(model.path()));
    ADD_FAILURE() << "a worker without its library started";
  } catch (const SpeechError& e) {
    EXPECT_TRUE(e.text().startsWith(QStringLiteral("고품질 음성을 열지 못했습니다: The speech library is not installed: ")))
        << e.text().toStdString();
    EXPECT_TRUE(e.text().contains(empty.path()));
  }
  // The library the set-up installs, where it is: it loads by its path and the
  // model folder is checked before the library sees it.
  const QString installed = test::sourceDir() + QStringLiteral("/third_party/sherpa-onnx");
  if (QFile::exists(speechLibraryPath(installed))) {
    qputenv("TARVENE_SHERPA_DLL", installed.toUtf8());
    try {
      test::await(startSpeechWorker(model.path()));
      ADD_FAILURE() << "an empty model folder opened";
    } catch (const SpeechError& e) {
      EXPECT_TRUE(e.text().contains(QStringLiteral("Missing model file: duration_predictor.onnx")))
          << e.text().toStdString();
    }
  }
  qunsetenv("TARVENE_SHERPA_DLL");
}

}  // namespace
}  // namespace tarvene
