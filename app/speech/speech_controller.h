#pragma once
// Read-aloud as the rest of the program sees it: one controller per run,
// created on first use. The voices and playback land here later.
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace tarvene {

class AppController;

class SpeechController : public QObject {
  Q_OBJECT
 public:
  explicit SpeechController(AppController& controller);
  bool isActive() const { return active_; }

  // The current chapter with the default options: continuous, no range repeat.
  QCoro::Task<> listenToChapter();

  // The verse being read aloud; none while idle.
  struct Reading {
    int book = 0, chapter = 0, verse = 0;
    bool operator==(const Reading&) const = default;
  };
  std::optional<Reading> current;
  double rate = 1.0;
  double volume = 1.0;       // 0..1
  int repeatCount = 1;       // 1..3
  bool repeatRange = false;  // the listen dialog's range is repeated as a whole
  QString lastError;
  // A voice that can read aloud is installed; none is until the voices are
  // part of this build.
  bool voiceInstalled = false;
  // Bumped by every stop, so a reading that is still under way ends itself.
  int generation = 0;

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

// Controls that start a reading are shown only while this holds.
bool hasReadingVoice(AppController& controller);

// Starts reading the current chapter from a verse, or stops a running reading.
void toggleListening(AppController& controller, int fromVerse);
// Stops the reading: a new generation, no current verse, then a notification.
void stopListening(AppController& controller);
// The options of a reading; each is stored ("readRate", "readRepeat",
// "readVolume") and ends with a notification.
void setReadRate(AppController& controller, double rate);
void setReadRepeat(AppController& controller, int count);
void setReadVolume(AppController& controller, double volume);

// "zh-Hans" → "중국어 (간체)", "ko" → "한국어" …; unknown codes come back unchanged.
QString languageDisplayName(const QString& code);

}  // namespace tarvene
