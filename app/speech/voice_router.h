#pragma once
// Every text read aloud goes through the router: per language it speaks with
// a neural voice when its pack is installed and nothing else was chosen, else
// with a device voice. A neural voice that cannot start falls back silently.
#include <optional>
#include <vector>

#include "speech/device_voice_engine.h"
#include "speech/neural_voice_engine.h"

namespace tarvene {

// The ten multilingual voices and the six Chinese speakers, in list order.
const QStringList& multilingualVoiceNames();
const QStringList& chineseSpeakerNames();
// The fourteen base codes the multilingual voice reads.
bool isMultilingualVoiceLanguage(const QString& base);

// The app voice id for a language: "tarvene-zh:<speaker>" or "tarvene:<voice>";
// none for the device voice.
std::optional<QString> chooseNeuralVoiceId(const QString& language, const std::optional<QString>& choice,
                                           bool chineseInstalled, bool multilingualInstalled);

class VoiceRouter : public SpeechEngine {
 public:
  VoiceRouter(DeviceVoiceEngine& device, NeuralVoiceEngine& multilingual, NeuralVoiceEngine& chinese);

  QCoro::Task<> prepare(QString language, double rate) override;
  QCoro::Task<> speak(QString text) override;
  void stop() override;
  void setVolume(double volume) override;

  // The voices the user may pick for a language: the neural ones whose pack is
  // installed, then the device's.
  std::vector<VoiceInfo> listVoices(const QString& language) const;
  // Speaks a sample in a voice (none: the language's choice) at the normal rate.
  QCoro::Task<> previewVoice(QString language, std::optional<QString> voice, QString sample);

  void setVoiceChoices(const VoiceChoices& choices);
  const VoiceChoices& voiceChoices() const { return choices_; }
  // The engine the last prepare chose; the neural one prefetches the next verse.
  NeuralVoiceEngine* activeNeuralEngine() const;
  SpeechEngine* activeEngine() const { return active_; }
  DeviceVoiceEngine& device() { return device_; }

 private:
  NeuralVoiceEngine& engineForVoiceId(const QString& id);
  std::optional<QString> neuralVoiceIdFor(const QString& language, const std::optional<QString>& choice) const;

  DeviceVoiceEngine& device_;
  NeuralVoiceEngine& multilingual_;
  NeuralVoiceEngine& chinese_;
  SpeechEngine* active_ = nullptr;
  VoiceChoices choices_;
};

// "고품질 여성 1", "자연 중국어 남성 2" … for an app voice id's voice.
QString chineseVoiceLabel(const QString& speaker);

}  // namespace tarvene
