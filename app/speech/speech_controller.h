#pragma once
// Read-aloud as the rest of the program sees it: one controller per run,
// created on first use. The voices and playback land here later.
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>

namespace tarvene {

class AppController;

class SpeechController : public QObject {
  Q_OBJECT
 public:
  explicit SpeechController(AppController& controller);
  bool isActive() const { return active_; }

  // The current chapter with the default options: continuous, no range repeat.
  QCoro::Task<> listenToChapter();

 Q_SIGNALS:
  void changed();

 private:
  AppController& controller_;
  bool active_ = false;
};

struct SpeechState {
  std::unique_ptr<SpeechController> controller;
};

SpeechController& speechController(AppController& controller);
// Starts reading the current chapter aloud; the study tools do not await it.
QCoro::Task<> startListening(AppController& controller);

// "zh-Hans" → "중국어 (간체)", "ko" → "한국어" …; unknown codes come back unchanged.
QString languageDisplayName(const QString& code);

}  // namespace tarvene
