#pragma once
// Qt's own texts (standard buttons, file dialogs) in the UI language: Qt's
// translation catalogues for Korean and Simplified Chinese, none for English.
#include "core/l10n/localize.h"

namespace tarvene {

// Replaces the installed Qt catalogues by the language's; true when one was loaded
// (English needs none). Call on the event loop's thread.
bool installQtTranslations(UiLang lang);

}  // namespace tarvene
