// The speech worker's text handling and start: chunks by sentence and
// clause within the language's limit, the silence between chunks, the
// speaker numbers, a library looked for by absolute path only, and the
// request loop over a stand-in of the library (its two model configurations,
// one generate call per chunk, answers in order, failures and a close).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <cmath>
#include <string>
#include <vector>

#include "speech/speak_text.h"
#include "speech/speech_worker.h"
#include "support/test_support.h"

#ifndef TARVENE_STAND_IN_SHERPA
// The build names the stand-in's folder; without it the loop tests fail to load it.
#define TARVENE_STAND_IN_SHERPA ""
#endif

namespace tarvene {
namespace {

// Counts units, not bytes: 69 times "가" is 69 characters in a QString but 207 bytes in UTF-8, a
// difference the sample counts further down rely on.
QString repeated(const char* unit, int count) {
  QString out;
  for (int i = 0; i < count; ++i) out += QString::fromUtf8(unit);
  return out;
}

TEST(SpeechWorker, TextIsSplitIntoChunksWithinTheLanguagesLimit) {
  const QString ko70 = repeated("가", 69) + QStringLiteral(".");
  // Two clauses of 100 characters each, counting the comma and the full stop, with a blank between
  // them that neither chunk keeps after the cut.
  const QString longClauses = repeated("나", 99) + QStringLiteral(", ") + repeated("다", 99) + QStringLiteral(".");
  struct Case {
    const char* name;
    QString text, language;
    QStringList expected;
  };
  // The two Korean sentences would make 70 + 1 + 70 = 141 characters, too long for one chunk in ko
  // but not in en-US, so the language given decides and not the script of the text. A lone
  // sentence of 170 stays whole, so the limit for joining sentences is not the one for cutting a
  // sentence. Chinese sentences are joined with a blank they did not have, and blanks alone give
  // no chunk at all, not an empty one.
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
  // The rate of 1000 makes the pause easy to count: 0.18 s is 180 samples. The callback stands for
  // the model and is called once for each chunk.
  const auto samples = synthesizeChunks(ko, QStringLiteral("ko"), 1000, [&](const QString&) {
    ++calls;
    return std::vector<float>(50, 0.25f);
  });
  EXPECT_EQ(calls, 3);
  // Silence lies between chunks only, never after the last: 150 samples of speech and 360 of
  // silence, 510 in all.
  EXPECT_EQ(samples.size(), 3u * 50 + 2u * 180);
  // Index 50 is the first sample after the first chunk, so it must be silence and not 0.25.
  EXPECT_EQ(samples[50], 0.0f);
  // A single chunk comes back at its own length, with no pause before or after it.
  EXPECT_EQ(synthesizeChunks(text, QStringLiteral("en"), 1000, [](const QString&) {
              return std::vector<float>(7, 0.1f);
            }).size(),
            7u);
  // No samples, a NaN after a good sample, and an infinity: one bad sample is enough to fail the
  // whole text.
  for (const auto& bad : {std::vector<float>{}, std::vector<float>{0.1f, std::nanf("")},
                          std::vector<float>{std::numeric_limits<float>::infinity()}}) {
    try {
      synthesizeChunks(text, QStringLiteral("en"), 1000, [&](const QString&) { return bad; });
      ADD_FAILURE() << "bad output accepted";
    } catch (const std::runtime_error& e) {
      // A plain runtime_error at this level; through the worker the same words arrive inside a
      // SpeechError, after its Korean opening.
      EXPECT_STREQ(e.what(), "No valid speech generated");
    }
  }
}

TEST(SpeechWorker, SpeakerNumbers) {
  EXPECT_EQ(kokoroSpeakerNumber(QStringLiteral("zm_009")), 58);
  EXPECT_EQ(kokoroSpeakerNumber(QStringLiteral("zf_032")), 21);
  // An unknown name does not fail but falls back to a fixed speaker, 3 for Kokoro and 0 for
  // Supertonic.
  EXPECT_EQ(kokoroSpeakerNumber(QStringLiteral("nobody")), 3);
  EXPECT_EQ(supertonicSpeakerNumber(QStringLiteral("M5")), 9);
  EXPECT_EQ(supertonicSpeakerNumber(QStringLiteral("X1")), 0);
}

TEST(SpeechWorker, TheLibraryIsLookedForByAbsolutePathAndAFailedStartSaysWhy) {
  QTemporaryDir empty;
  QTemporaryDir model;
  // The variable names the folder to look in. An empty one makes the library missing even on a
  // machine where it is installed.
  qputenv("TARVENE_SHERPA_DLL", empty.path().toUtf8());
  EXPECT_EQ(speechLibraryPath(speechLibraryFolder()), empty.filePath(QStringLiteral("libsherpa-onnx-c-api.so")));
  try {
    test::await(startSpeechWorker(model.path()));
    ADD_FAILURE() << "a worker without its library started";
  } catch (const SpeechError& e) {
    EXPECT_TRUE(e.text().startsWith(QStringLiteral("고품질 음성을 열지 못했습니다: The speech library is not installed: ")))
        << e.text().toStdString();
    // The message names the folder that was searched, not only the fact that the library is
    // absent.
    EXPECT_TRUE(e.text().contains(empty.path()));
  }
  // The library the set-up installs, where it is: it loads by its path and the
  // model folder is checked before the library sees it.
  const QString installed = test::sourceDir() + QStringLiteral("/third_party/sherpa-onnx");
  // This half runs only where the library is installed; elsewhere the test passes on the first
  // half alone.
  if (QFile::exists(speechLibraryPath(installed))) {
    qputenv("TARVENE_SHERPA_DLL", installed.toUtf8());
    try {
      test::await(startSpeechWorker(model.path()));
      ADD_FAILURE() << "an empty model folder opened";
    } catch (const SpeechError& e) {
      // An empty folder is taken for the Supertonic family, so the missing file named is one of
      // its own.
      EXPECT_TRUE(e.text().contains(QStringLiteral("Missing model file: duration_predictor.onnx")))
          << e.text().toStdString();
    }
  }
  // The environment belongs to the whole process, so a value left here would reach the tests that
  // run later.
  qunsetenv("TARVENE_SHERPA_DLL");
}

// The stand-in library's record of what it was configured and asked with.
struct StandIn {
  std::string config;
  std::vector<std::string> calls;
  int created = 0, destroyed = 0, audiosFreed = 0;
};

class SpeechWorkerLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("TARVENE_SHERPA_DLL", QByteArray(TARVENE_STAND_IN_SHERPA));
    // The path is worked out as the worker does it, so both use one loaded copy of the library and
    // therefore one record. A second copy would have counts of its own.
    library.setFileName(speechLibraryPath(QStringLiteral(TARVENE_STAND_IN_SHERPA)));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    reset = reinterpret_cast<void (*)()>(library.resolve("TarveneStandInReset"));
    read = reinterpret_cast<decltype(read)>(library.resolve("TarveneStandInRecord"));
    ASSERT_TRUE(reset && read);
    // QLibrary does not unload when it is destroyed, so the calls and counts of an earlier test
    // could still be in the record.
    reset();
  }
  void TearDown() override { qunsetenv("TARVENE_SHERPA_DLL"); }

  StandIn standIn() {
    StandIn r;
    read(&r.config, &r.calls, &r.created, &r.destroyed, &r.audiosFreed);
    return r;
  }
  // A model folder of one family with every file it needs (empty: the stand-in reads none).
  QString modelFolder(bool kokoro, const QString& name = QStringLiteral("pack")) {
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder);
    // Kokoro's lexicons and rule files are not created, yet the worker starts and passes their
    // paths on, so their absence does not stop a start.
    const QStringList files = kokoro ? QStringList{"kokoro.json", "model.onnx", "voices.bin", "tokens.txt"}
                                     : QStringList{"duration_predictor.onnx", "text_encoder.onnx",
                                                   "vector_estimator.onnx", "vocoder.onnx", "tts.json",
                                                   "unicode_indexer.bin", "voice.bin"};
    for (const QString& f : files) test::writeFile(QDir(folder).filePath(f), "");
    if (kokoro) QDir(folder).mkpath(QStringLiteral("espeak-ng-data"));
    return folder;
  }
  // Static with parameters by value: they are moved or copied into the coroutine's frame, which
  // keeps the worker and the strings alive while the request waits.
  static QCoro::Task<std::vector<float>> ask(std::shared_ptr<SpeechWorkerClient> worker, QString text,
                                             QString language, QString voice, double speed) {
    co_return co_await worker->requestSpeech(text, language, voice, speed);
  }

  QTemporaryDir dir;
  QLibrary library;
  void (*reset)() = nullptr;
  void (*read)(std::string*, std::vector<std::string>*, int*, int*, int*) = nullptr;
};

TEST_F(SpeechWorkerLoop, SupertonicAnswersEachRequestInOrderWithOneGenerateCallPerChunk) {
  const QString folder = modelFolder(false);
  auto worker = test::await(startSpeechWorker(folder));
  EXPECT_EQ(worker->sampleRate(), 44100);
  StandIn r = standIn();
  EXPECT_EQ(r.created, 1);
  const std::string path = QFile::encodeName(folder).toStdString();
  // rfind from position 0 finds the text only at the very start, so 0 means that the record begins
  // with the family's name.
  EXPECT_EQ(r.config.rfind("supertonic ", 0), 0u) << r.config;
  for (const char* file : {"/duration_predictor.onnx ", "/text_encoder.onnx ", "/vector_estimator.onnx ",
                           "/vocoder.onnx ", "/tts.json ", "/unicode_indexer.bin ", "/voice.bin "})
    EXPECT_NE(r.config.find(path + file), std::string::npos) << file << " in " << r.config;
  EXPECT_NE(r.config.find(" cpu "), std::string::npos);
  // The two blanks come from an empty list of rule files between "| " and " max"; a null pointer
  // would have been recorded as (null).
  EXPECT_NE(r.config.find("|  max 1 silence 0.2"), std::string::npos) << "no rule FSTs: " << r.config;

  // Two Korean sentences of 70 characters are two chunks: two calls, one gap of 0.18 s.
  const QString first = repeated("가", 69) + QStringLiteral(".");
  const QString second = repeated("나", 69) + QStringLiteral(".");
  test::Started<std::vector<float>> korean(ask(worker, first + QStringLiteral(" ") + second, "ko", "M1", 1.25));
  // Asked before the Korean result is awaited, so two requests are outstanding and the order of
  // their calls can be checked.
  test::Started<std::vector<float>> english(ask(worker, QStringLiteral("In the beginning."), "en", "F2", 1.0));
  // Each sentence is 208 bytes and so 20800 samples; with the pause of 7938 samples the whole
  // comes to 49538.
  const std::vector<float> samples = korean.result();
  // 69 Hangul of three bytes and a full stop, a hundred samples a byte, twice, and the gap.
  EXPECT_EQ(samples.size(), (69 * 3 + 1) * 100 * 2 + std::size_t(std::lround(44100 * 0.18)));
  EXPECT_EQ(english.result().size(), std::size_t(17 * 100));
  r = standIn();
  ASSERT_EQ(r.calls.size(), 3u) << "one generate call per chunk";
  // M1 is passed as speaker 5 and the speed is printed with six decimals. The 16 steps appear
  // twice, as a field of their own and in the JSON beside the language.
  EXPECT_EQ(r.calls[0], "5 1.250000 16 {\"lang\":\"ko\",\"num_steps\":16} | " + first.toStdString());
  EXPECT_EQ(r.calls[1], "5 1.250000 16 {\"lang\":\"ko\",\"num_steps\":16} | " + second.toStdString());
  EXPECT_EQ(r.calls[2], "1 1.000000 16 {\"lang\":\"en\",\"num_steps\":16} | In the beginning.")
      << "the second request after the first";
  // One release for each of the three generate calls, so the worker gives back every audio it was
  // handed.
  EXPECT_EQ(r.audiosFreed, 3);
  worker->closeWorker();
  // Read straight after closeWorker with no wait, so the instance must already be destroyed when
  // that call returns.
  EXPECT_EQ(standIn().destroyed, 1);
}

TEST_F(SpeechWorkerLoop, KokoroTakesItsLexiconsRulesAndSpeakerNumbers) {
  const QString folder = modelFolder(true);
  auto worker = test::await(startSpeechWorker(folder));
  EXPECT_EQ(worker->sampleRate(), 24000);
  const std::string path = QFile::encodeName(folder).toStdString();
  const StandIn configured = standIn();
  EXPECT_EQ(configured.config.rfind("kokoro ", 0), 0u) << configured.config;
  EXPECT_NE(configured.config.find(path + "/lexicon-us-en.txt," + path + "/lexicon-zh.txt en-us"), std::string::npos)
      << configured.config;
  EXPECT_NE(configured.config.find("| " + path + "/date-zh.fst," + path + "/number-zh.fst," + path + "/phone-zh.fst"),
            std::string::npos)
      << configured.config;
  const struct {
    const char* voice;
    int sid;
  } speakers[] = {{"zm_009", 58}, {"zf_017", 10}, {"nobody", 3}};
  for (const auto& s : speakers) {
    // Clears the record only; the worker and its instance go on, and each speaker's single call is
    // then calls[0].
    reset();
    // Five characters of three bytes each, the full stop included, are 15 bytes and so 1500
    // samples.
    EXPECT_EQ(test::await(ask(worker, QStringLiteral("太初有道。"), "zh", s.voice, 0.9)).size(), std::size_t(15 * 100));
    const StandIn r = standIn();
    ASSERT_EQ(r.calls.size(), 1u);
    // (null) means that Kokoro is given no extra options, where Supertonic gets its JSON.
    EXPECT_EQ(r.calls[0], std::to_string(s.sid) + " 0.900000 16 (null) | 太初有道。") << s.voice;
  }
}

TEST_F(SpeechWorkerLoop, FailuresAreAnsweredAndTheWorkerGoesOn) {
  try {
    test::await(startSpeechWorker(modelFolder(false, QStringLiteral("broken"))));
    ADD_FAILURE() << "an instance the library refused started";
  } catch (const SpeechError& e) {
    EXPECT_EQ(e.text(), QStringLiteral("고품질 음성을 열지 못했습니다: Failed to create offline tts. Please check your config"));
  }
  auto worker = test::await(startSpeechWorker(modelFolder(false)));
  for (const char* bad : {"nan here.", "silent."}) {
    try {
      test::await(ask(worker, QString::fromUtf8(bad), "en", "F1", 1.0));
      ADD_FAILURE() << bad;
    } catch (const SpeechError& e) {
      EXPECT_EQ(e.text(), QStringLiteral("고품질 음성이 읽지 못했습니다: No valid speech generated")) << bad;
    }
  }
  // Asked of the same worker, so neither failure has stopped its loop: 11 bytes, 1100 samples.
  EXPECT_EQ(test::await(ask(worker, QStringLiteral("Still here."), "en", "F1", 1.0)).size(), std::size_t(11 * 100));

  // A close answers what still waits with the stop, and no request is taken after it.
  test::Started<std::vector<float>> waiting(ask(worker, repeated("word ", 400), "en", "F1", 1.0));
  worker->closeWorker();
  // Whether this long text is finished before the close is a matter of timing, so both outcomes
  // pass; an error with any other message does not.
  try {
    waiting.result();
    SUCCEED() << "it was read before the close";
  } catch (const SpeechError& e) {
    EXPECT_EQ(e.text(), QStringLiteral("읽기를 멈췄습니다"));
  }
  EXPECT_THROW(test::await(ask(worker, QStringLiteral("After."), "en", "F1", 1.0)), SpeechError);
  EXPECT_EQ(standIn().destroyed, standIn().created);
}

}  // namespace
}  // namespace tarvene
