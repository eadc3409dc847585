/*
 * Hands the device's speech service to the speech links, adds the reading voices page to the
 * routes and registers the action that starts or stops a reading, through lambdas that look up
 * their state when called.
 */
#include "speech/speech_setup.h"

#include <QKeySequence>

#include "core/app_actions.h"
#include "core/app_controller.h"
#include "core/composition.h"
#include "core/platform/plugins.h"
#include "core/routes.h"
#include "speech/reading_voice_page.h"
#include "speech/speech_controller.h"

namespace tarvene {

void linkSpeech(AppComposition&) {
  speechLinks().deviceSpeech = [] { return platform::plugins().tts.get(); };
  routeTable().add({QStringLiteral("speech/reading-voices"),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                      return new ReadingVoicePage(c);
                    },
                    {}});
  // Ctrl+R: stops a running reading, else reads the current chapter aloud.
  actionTable().add({QStringLiteral("action-listen"), QStringLiteral("소리 내어 읽기"), QStringLiteral("headphones"),
                     {QKeySequence(Qt::CTRL | Qt::Key_R)},
                     [](const AppController& c) {
                       // The cast is needed because hasReadingVoice and currentChapter take a
                       // mutable controller.
                       auto& controller = const_cast<AppController&>(c);
                       // currentChapter is tested before the call because calling an empty
                       // std::function throws.
                       return hasReadingVoice(controller) && speechLinks().currentChapter &&
                              speechLinks().currentChapter(controller).has_value();
                     },
                     [](QWidget* context, const std::shared_ptr<AppController>& c) {
                       toggleListening(*c, std::nullopt, context);
                     },
                     false, 60});
}

}  // namespace tarvene
