#include "speech/speech_controller.h"

#include "core/app_controller.h"
#include "core/l10n/localize.h"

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

QString languageDisplayName(const QString& code) {
  if (code == QLatin1String("zh-Hans")) return localize("중국어 (간체)");
  if (code == QLatin1String("zh-Hant")) return localize("중국어 (번체)");
  const QString base = code.section(QLatin1Char('-'), 0, 0);
  static const std::pair<const char*, const char*> names[] = {
      {"ko", "한국어"}, {"en", "영어"},         {"zh", "중국어"},   {"ja", "일본어"},
      {"es", "스페인어"}, {"de", "독일어"},     {"fr", "프랑스어"}, {"id", "인도네시아어"},
      {"ms", "말레이어"}, {"grc", "헬라어"},    {"hbo", "히브리어"}};
  for (const auto& [c, name] : names)
    if (base == QLatin1String(c)) return localize(name);
  return code;
}

}  // namespace tarvene
