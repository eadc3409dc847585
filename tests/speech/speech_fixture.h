#pragma once
// Read-aloud over fakes: a controller on an in-memory store and database, a
// two-chapter book the speech links walk, the platform's speech service
// faked, and a speech worker that answers when the test says so.
#include <QObject>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "core/app_controller.h"
#include "core/clock.h"
#include "speech/neural_voice_engine.h"
#include "speech/speech_links.h"
#include "support/fake_plugins.h"

namespace tarvene::test {

class SpeechFixtureBase {
 public:
  SpeechFixtureBase();
  ~SpeechFixtureBase();

  // The reader's place the links show; chapters 1 and 2 of book 43, five verses each.
  int book = 43, chapter = 1;
  QString versionId = QStringLiteral("en-kjv");
  QString language = QStringLiteral("en");
  static QString verseText(int chapter, int verse);

  AppController controller;
  std::shared_ptr<FakeTextToSpeech> tts = std::make_shared<FakeTextToSpeech>();
  std::shared_ptr<FakeClock> clock;
};

// A worker whose requests wait until answer() or fail(); it counts them.
class FakeSpeechWorker : public SpeechWorkerClient {
 public:
  struct Request {
    QString text, language, voice;
    double speed;
    std::shared_ptr<PendingSamples> result;
  };
  int rate = 100;
  std::deque<Request> pending;
  std::vector<Request> all;
  bool closed = false;
  int sampleRate() const override { return rate; }
  QCoro::Task<std::vector<float>> requestSpeech(QString text, QString language, QString voice, double speed) override;
  void closeWorker() override;
  // Answers the oldest request with n samples of 0.5.
  void answer(int n = 10);
  void fail(const QString& text);
};

}  // namespace tarvene::test
