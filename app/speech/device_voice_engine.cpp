/*
 * Reads text aloud through the platform's speech service and chooses which of its voices to use.
 * prepare() settles language, voice and rate; speak() then hands over one utterance and suspends
 * until the service's signals, or stop(), emit done() on that utterance's UtteranceWait. The free
 * functions bring language codes to one form and rank the voices. The service is asked for again
 * at each use and may be null, which prepare() and speak() report as a SpeechError.
 */
#include "speech/device_voice_engine.h"

#include <QCoroSignal>
#include <algorithm>
#include <memory>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/platform/plugins.h"
#include "speech/speak_text.h"

namespace tarvene {

// Turns the Mandarin and Cantonese codes into "zh" tags: "cmn_TW" becomes "zh-TW", "cmn-CN"
// "zh-CN" and "yue-HK" "zh-HK". Other codes come back untouched, with their case and underscores.
QString programLanguageTag(const QString& code) {
  const QString lower = code.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
  const QString base = lower.section(QLatin1Char('-'), 0, 0);
  if (base == QLatin1String("cmn"))
    return lower.section(QLatin1Char('-'), 1).contains(QLatin1String("tw")) ? QStringLiteral("zh-TW")
                                                                              : QStringLiteral("zh-CN");
  if (base == QLatin1String("yue")) return QStringLiteral("zh-HK");
  return code;
}

// The second cut is for codes that pass through with an underscore: "ko_KR" gives "ko". "cmn-TW"
// and "zh-Hant" both give "zh", so they compare equal.
QString baseLanguageCode(const QString& tag) {
  return programLanguageTag(tag).toLower().section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
}

std::optional<QString> deviceLanguageTag(const QString& language) {
  const QString lower = language.toLower();
  // Tested before the table, where the base code "zh" alone would lead to "zh-CN".
  if (lower == QLatin1String("zh-hant")) return QStringLiteral("zh-TW");
  static const std::pair<const char*, const char*> tags[] = {
      {"ko", "ko-KR"}, {"en", "en-US"}, {"zh", "zh-CN"}, {"ja", "ja-JP"}, {"de", "de-DE"}, {"fr", "fr-FR"},
      {"es", "es-ES"}, {"pt", "pt-BR"}, {"it", "it-IT"}, {"ru", "ru-RU"}, {"vi", "vi-VN"}, {"th", "th-TH"},
      {"uk", "uk-UA"}, {"ar", "ar-SA"}, {"he", "he-IL"}, {"el", "el-GR"}, {"my", "my-MM"}, {"id", "id-ID"},
      {"ms", "ms-MY"}, {"nl", "nl-NL"}};
  const QString base = lower.section(QLatin1Char('-'), 0, 0);
  for (const auto& [b, tag] : tags)
    if (base == QLatin1String(b)) return QString::fromLatin1(tag);
  return std::nullopt;
}

std::optional<VoiceInfo> deviceVoiceInfo(const platform::DeviceVoice& voice) {
  if (voice.name.isEmpty() || voice.locale.isEmpty()) return std::nullopt;
  VoiceInfo info;
  // This name is what speak() later passes to the service as the voice, so the id is preferred;
  // the readable name then goes into the label.
  info.name = voice.id.isEmpty() ? voice.name : voice.id;
  info.locale = voice.locale;
  // The platform's service tells no quality: the names of neural voices say so.
  const QString lower = voice.name.toLower();
  info.quality = lower.contains(QLatin1String("natural")) || lower.contains(QLatin1String("neural")) ? 3 : 2;
  if (voice.name != info.name) info.label = voice.name;
  return info;
}

bool voiceComesBefore(const VoiceInfo& a, const VoiceInfo& b) {
  // The keys rank strictly in this order: a local voice of quality 2 comes before a network voice
  // of quality 3.
  if (a.networkRequired != b.networkRequired) return !a.networkRequired;
  if (a.quality != b.quality) return a.quality > b.quality;
  return a.name < b.name;
}

DeviceVoiceEngine::DeviceVoiceEngine(std::function<platform::TextToSpeech*()> service)
    : service_(std::move(service)) {}

QCoro::Task<> DeviceVoiceEngine::prepare(QString language, double rate) {
  platform::TextToSpeech* tts = service_ ? service_() : nullptr;
  const auto tag = deviceLanguageTag(language);
  if (!tts)
    throw SpeechError(QStringLiteral("이 기기에 이 언어({0}) 음성이 없어 읽을 수 없습니다. 기기 설정에서 음성을 설치해 주세요."),
                      {tag.value_or(language)});
  if (tag) {
    // Both sides are compared as base codes, so a device that lists "cmn-CN" still serves a
    // request for "zh-CN".
    const QString base = baseLanguageCode(*tag);
    bool set = tts->setLanguage(*tag);
    if (!set) {
      // Any language of the device with the same base will do ("en-GB" for "en-US").
      for (const QString& other : tts->languages()) {
        if (baseLanguageCode(other) != base) continue;
        if ((set = tts->setLanguage(other))) break;
      }
    }
    if (!set)
      throw SpeechError(QStringLiteral("이 기기에 이 언어({0}) 음성이 없어 읽을 수 없습니다. 기기 설정에서 음성을 설치해 주세요."),
                        {*tag});
  }
  applyDeviceVoice(language);
  rate_ = rate;
  co_return;
}

std::vector<VoiceInfo> DeviceVoiceEngine::listDeviceVoices(const QString& language) const {
  std::vector<VoiceInfo> out;
  platform::TextToSpeech* tts = service_ ? service_() : nullptr;
  if (!tts) return out;
  const QString base = baseLanguageCode(language);
  for (const platform::DeviceVoice& voice : tts->voices(base)) {
    auto info = deviceVoiceInfo(voice);
    if (info && baseLanguageCode(info->locale) == base) out.push_back(*info);
  }
  // Voices equal in all three keys keep the order in which the service listed them.
  std::stable_sort(out.begin(), out.end(), voiceComesBefore);
  return out;
}

void DeviceVoiceEngine::applyDeviceVoice(const QString& language, const std::optional<QString>& chosen) {
  const auto voices = listDeviceVoices(language);
  // Cleared first, so a voice of the former language is not carried over. If just network voices
  // exist and none was chosen, it stays empty and the device uses its own.
  voice_.clear();
  if (voices.empty()) return;
  QString wanted;
  if (chosen) {
    // Stored choices are looked up by base code, so "en-GB" finds the choice for "en". They are
    // not consulted when `chosen` is given, even if that voice turns out to be missing.
    wanted = *chosen;
  } else if (auto it = voiceChoices.find(language.toLower().section(QLatin1Char('-'), 0, 0));
             it != voiceChoices.end()) {
    wanted = it->second;
  }
  // An empty `wanted` matches nothing here, since deviceVoiceInfo() lets no empty name through.
  for (const VoiceInfo& v : voices)
    if (v.name == wanted) {
      voice_ = v.name;
      return;
    }
  // Without a choice the language's own locale comes first (en-US before en-GB).
  const auto tag = deviceLanguageTag(language);
  for (const VoiceInfo& v : voices)
    if (!v.networkRequired && tag && v.locale.compare(*tag, Qt::CaseInsensitive) == 0) {
      voice_ = v.name;
      return;
    }
  for (const VoiceInfo& v : voices)
    if (!v.networkRequired) {
      voice_ = v.name;
      return;
    }
}

QCoro::Task<> DeviceVoiceEngine::speak(QString text) {
  platform::TextToSpeech* tts = service_ ? service_() : nullptr;
  if (!tts) throw SpeechError(QStringLiteral("기기 음성이 읽지 못했습니다"));
  // Blank text returns before stop(), so an utterance still being spoken goes on.
  if (text.trimmed().isEmpty()) co_return;
  stop();
  auto wait = std::make_unique<UtteranceWait>();
  UtteranceWait* w = wait.get();
  connect(tts, &platform::TextToSpeech::utteranceFinished, w, [w] { Q_EMIT w->done(QString()); });
  connect(tts, &platform::TextToSpeech::errorOccurred, w, [w](const QString& message) {
    Q_EMIT w->done(message.isEmpty() ? QStringLiteral("?") : message);
  });
  waiting_ = w;
  // Listening begins before the utterance does, so an end reported from inside the service's
  // speak() is not missed.
  auto ended = qCoro(w, &UtteranceWait::done);
  if (!tts->speak(text, voice_, rate_, volume_)) throw SpeechError(QStringLiteral("기기 음성이 읽지 못했습니다"));
  const QString error = co_await std::move(ended);
  if (!error.isEmpty()) throw SpeechError(QStringLiteral("소리 내어 읽지 못했습니다: {0}"), {error});
}

void DeviceVoiceEngine::stop() {
  // Stopping the service may itself finish the wait and destroy it, so the pointer is a guarded
  // one and is tested again before done() is emitted.
  QPointer<UtteranceWait> waiting = waiting_;
  waiting_.clear();
  platform::TextToSpeech* tts = service_ ? service_() : nullptr;
  if (tts && tts->isSpeaking()) tts->stop();
  if (waiting) Q_EMIT waiting->done(QString());
}

// Takes effect with the next speak(); the running utterance keeps its volume.
void DeviceVoiceEngine::setVolume(double volume) { volume_ = std::clamp(volume, 0.0, 1.0); }

// Leaves the sample's voice and the rate of 1.0 set in the engine, so call prepare() again before
// reading on.
QCoro::Task<> DeviceVoiceEngine::previewDeviceVoice(QString language, std::optional<QString> voice, QString sample) {
  co_await prepare(language, 1.0);
  if (voice) applyDeviceVoice(language, voice);
  // speak() does not stop anything for a blank sample, so the running speech is ended here.
  stop();
  co_await speak(sample);
}

}  // namespace tarvene
