#pragma once
// Speaking one text, as the learning screens' listen buttons do.
#include <QCoroTask>
#include <QString>

#include "core/l10n/localize.h"

namespace tarvene {

class AppController;

// A read-aloud request that cannot be carried out; its text is for the user.
class SpeechError : public LocalizedError {
 public:
  using LocalizedError::LocalizedError;
};

// Speaks a text once in the language ("en", "el", "he", "zh-Hans" …) at rate
// 0.9, after any reading has stopped. Throws SpeechError while no voice can
// read it: the caller shows the message, so a listen button never does nothing.
QCoro::Task<> speakText(AppController& controller, QString text, QString language);

}  // namespace tarvene
