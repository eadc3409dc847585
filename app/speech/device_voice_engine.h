#pragma once
// The device's own voices, through the platform's speech service.
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

#include "speech/speech_engine.h"

namespace tarvene {

namespace platform {
class TextToSpeech;
struct DeviceVoice;
}  // namespace platform

// The tag the device is asked for: "zh-TW" for "zh-Hant", else the base
// code's tag from a fixed table ("ko" → "ko-KR"); none for a language outside
// it, which keeps the device's current language.
std::optional<QString> deviceLanguageTag(const QString& language);
// A device voice as the voice list shows it; none without a name or locale.
std::optional<VoiceInfo> deviceVoiceInfo(const platform::DeviceVoice& voice);
// Local voices first, then the higher quality, then by name.
bool voiceComesBefore(const VoiceInfo& a, const VoiceInfo& b);

// One utterance's end: empty for spoken (or stopped), else the device's message.
class UtteranceWait : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  void done(const QString& error);
};

class DeviceVoiceEngine : public QObject, public SpeechEngine {
  Q_OBJECT
 public:
  // `service` gives the platform's speech service (none when there is no such service).
  explicit DeviceVoiceEngine(std::function<platform::TextToSpeech*()> service);

  QCoro::Task<> prepare(QString language, double rate) override;
  QCoro::Task<> speak(QString text) override;
  void stop() override;
  void setVolume(double volume) override;

  // The device's voices whose locale has the language's base code, best first.
  std::vector<VoiceInfo> listDeviceVoices(const QString& language) const;
  // Picks the voice for the language: `chosen`, else the stored choice, else
  // the first local voice of the tag's own locale, else the first local one.
  void applyDeviceVoice(const QString& language, const std::optional<QString>& chosen = std::nullopt);
  // A sample in a voice (or the language's choice) at the normal rate.
  QCoro::Task<> previewDeviceVoice(QString language, std::optional<QString> voice, QString sample);

  VoiceChoices voiceChoices;
  // The voice and language the next utterance uses (empty: the device's own).
  QString voice() const { return voice_; }
  double rate() const { return rate_; }

 private:
  std::function<platform::TextToSpeech*()> service_;
  QString voice_;
  double rate_ = 1.0;
  double volume_ = 1.0;
  QPointer<UtteranceWait> waiting_;
};

}  // namespace tarvene
