#pragma once
// Read-aloud as the rest of the program sees it: one controller per run,
// created on first use from the settings. A reading walks the reader's
// chapter verse by verse through the voice router; every step checks the
// generation, so a stop or a newer reading ends older work quietly.
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "speech/speech_engine.h"
#include "speech/speech_links.h"

class QWidget;

namespace tarvene {

class AppController;
class DeviceVoiceEngine;
class NeuralVoiceEngine;
class VoiceRouter;

class SpeechController : public QObject {
  Q_OBJECT
 public:
  explicit SpeechController(AppController& controller);
  ~SpeechController() override;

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
  // A voice that can read aloud exists: the device's speech service, or a
  // neural pack (checked live).
  bool voiceInstalled = false;
  // Bumped by every stop and every start, so a reading under way ends itself.
  int generation = 0;
  const VoiceChoices& voiceChoices() const { return voiceChoices_; }

  // The reading loop over a chapter's verses (and the chapters nextChapter gives).
  QCoro::Task<> readChapter(bool repeatRange, int book, int chapter, std::optional<int> from, QString language,
                            std::function<std::optional<ListenChapter>()> nextChapter,
                            std::function<bool(int book, int chapter)> isChapterStillShown,
                            std::vector<std::pair<int, QString>> verses);
  void stopSpeech();
  // Stores the rate and prepares the router again for it; throws what the router threw.
  QCoro::Task<> setRate(QString language, double rate);
  void setVolume(double volume);
  void applyVolume();
  void setVoiceChoices(const VoiceChoices& choices);
  VoiceRouter& ensureRouter();
  // Made with the router; none before the first use.
  VoiceRouter* router() const { return router_.get(); }
  NeuralVoiceEngine& multilingualEngine();
  NeuralVoiceEngine& chineseEngine();

  // Tests build the router over engines of their own.
  std::function<std::unique_ptr<DeviceVoiceEngine>()> deviceEngineFactory;

 Q_SIGNALS:
  void changed();

 private:
  void onSpeechChanged();
  void makeNeuralEngines();

  AppController& controller_;
  VoiceChoices voiceChoices_;
  std::unique_ptr<DeviceVoiceEngine> device_;
  std::unique_ptr<NeuralVoiceEngine> multilingual_;
  std::unique_ptr<NeuralVoiceEngine> chinese_;
  std::unique_ptr<VoiceRouter> router_;
};

struct SpeechState {
  std::unique_ptr<SpeechController> controller;
};

SpeechController& speechController(AppController& controller);

// How a reading runs: into the next chapters (continuous), a range read again
// as a whole (repeatRange), from and to a verse.
struct ListenOptions {
  bool continuous = true;
  bool repeatRange = false;
  std::optional<int> from, to;
};
// Reads the current chapter aloud and marks it in the reading chart (mode
// "listen"); returns when the reading has ended. Nothing happens without a
// Bible or verses.
QCoro::Task<> startListening(AppController& controller, ListenOptions options = {});

// Controls that start a reading are shown only while this holds.
bool hasReadingVoice(AppController& controller);

// Starts reading the current chapter from a verse, or, without one, stops a
// running reading; a failure is shown over `context` afterwards.
void toggleListening(AppController& controller, std::optional<int> fromVerse, QWidget* context = nullptr);
// Stops the reading: a new generation, no current verse, then a notification.
void stopListening(AppController& controller);
// The options of a reading; each is stored ("readRate", "readRepeat",
// "readVolume") and ends with a notification.
void setReadRate(AppController& controller, double rate);
void setReadRepeat(AppController& controller, int count);
void setReadVolume(AppController& controller, double volume);
// Stores the voice for a base language code (none: the best one) under "readVoices".
void setVoiceChoice(AppController& controller, const QString& language, const std::optional<QString>& voice);

// The stored "readVoices" text as a map: entries whose value is a text.
VoiceChoices parseVoiceChoices(const QString& json);

// "zh-Hans" → "중국어 (간체)", "ko" → "한국어" …; unknown codes come back unchanged.
QString languageDisplayName(const QString& code);

}  // namespace tarvene
