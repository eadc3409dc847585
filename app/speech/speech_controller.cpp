#include "speech/speech_controller.h"

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "speech/speak_text.h"

#include <algorithm>

namespace tarvene {

SpeechController::SpeechController(AppController& controller) : controller_(controller) {}

QCoro::Task<> SpeechController::listenToChapter() {
  Q_UNUSED(controller_);
  co_return;  // no voices yet
}

SpeechController& speechController(AppController& controller) {
  auto& state = controller.state<SpeechState>();
  if (!state.controller) state.controller = std::make_unique<SpeechController>(controller);
  return *state.controller;
}

QCoro::Task<> startListening(AppController& controller) { co_await speechController(controller).listenToChapter(); }

bool hasReadingVoice(AppController& controller) { return speechController(controller).voiceInstalled; }

void stopListening(AppController& controller) {
  auto& speech = speechController(controller);
  ++speech.generation;
  speech.current.reset();
  controller.notifyListeners();
  Q_EMIT speech.changed();
}

void toggleListening(AppController& controller, int fromVerse) {
  if (speechController(controller).current) {
    stopListening(controller);
    return;
  }
  Q_UNUSED(fromVerse);
  spawn(startListening(controller));  // no voices yet: nothing is read
}

void setReadRate(AppController& controller, double rate) {
  auto& speech = speechController(controller);
  speech.rate = rate;
  controller.settings().setDouble(QStringLiteral("readRate"), rate);
  controller.notifyListeners();
}

void setReadRepeat(AppController& controller, int count) {
  auto& speech = speechController(controller);
  speech.repeatCount = std::clamp(count, 1, 3);
  controller.settings().setInt(QStringLiteral("readRepeat"), speech.repeatCount);
  controller.notifyListeners();
}

void setReadVolume(AppController& controller, double volume) {
  auto& speech = speechController(controller);
  speech.volume = std::clamp(volume, 0.0, 1.0);
  controller.settings().setDouble(QStringLiteral("readVolume"), speech.volume);
  controller.notifyListeners();
}

QCoro::Task<> speakText(AppController& controller, QString text, QString language) {
  if (speechController(controller).current) stopListening(controller);
  if (!hasReadingVoice(controller))
    throw SpeechError(QStringLiteral("{0} 음성이 아직 없어 소리 내어 읽을 수 없습니다."),
                      {languageDisplayName(language)});
  Q_UNUSED(text);  // the voices land here; until then none is installed
  co_return;
}

QString languageDisplayName(const QString& code) {
  if (code == QLatin1String("zh-Hans")) return localize("중국어 (간체)");
  if (code == QLatin1String("zh-Hant")) return localize("중국어 (번체)");
  const QString base = code.section(QLatin1Char('-'), 0, 0);
  static const std::pair<const char*, const char*> names[] = {
      {"ko", "한국어"},    {"en", "영어"},     {"zh", "중국어"},       {"ja", "일본어"},   {"es", "스페인어"},
      {"de", "독일어"},    {"fr", "프랑스어"}, {"id", "인도네시아어"}, {"ms", "말레이어"}, {"grc", "헬라어"},
      {"hbo", "히브리어"}, {"he", "히브리어"}, {"el", "헬라어"}, {"mul", "여러 언어"}};
  for (const auto& [c, name] : names)
    if (base == QLatin1String(c)) return localize(name);
  return code;
}

}  // namespace tarvene
