#pragma once
// What every voice can do: the device's voices, the neural voices and the
// router that picks one of them per language share this.
#include <QCoroTask>
#include <QString>
#include <map>

namespace tarvene {

// The program's tag for a language code a device's speech service gives:
// speech-dispatcher names Mandarin "cmn" and Cantonese "yue", which are the
// program's "zh-CN" and "zh-HK" ("cmn-TW" is "zh-TW"); other codes are kept.
QString programLanguageTag(const QString& code);

// The base code of a language tag: lower case, cut at its first "-" or "_"
// ("zh-Hant", "zh_TW" and "cmn" give "zh").
QString baseLanguageCode(const QString& tag);

// Voice choices by base language code: an app voice id or a device voice name.
using VoiceChoices = std::map<QString, QString>;

// One voice the user can pick.
struct VoiceInfo {
  QString name;    // the device voice's name, or the app voice id of a neural voice
  QString locale;  // the device voice's locale; the base code for neural voices
  int quality = 2;  // 0..4 for device voices, 5 for neural ones
  bool networkRequired = false;
  QString label;  // shown instead of the name when set
  bool operator==(const VoiceInfo&) const = default;
};

class SpeechEngine {
 public:
  virtual ~SpeechEngine() = default;
  // Ready to speak a language at a rate (1 = normal); throws SpeechError when it cannot.
  virtual QCoro::Task<> prepare(QString language, double rate) = 0;
  // Completes once the text was spoken, or at once after stop().
  virtual QCoro::Task<> speak(QString text) = 0;
  // Ends the utterance under way; a speak() that waits returns.
  virtual void stop() = 0;
  virtual void setVolume(double volume) = 0;  // 0..1
};

}  // namespace tarvene
