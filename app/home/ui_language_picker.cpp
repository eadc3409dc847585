#include "home/ui_language_picker.h"

#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/segmented_picker.h"
#include "home/app_update.h"

namespace tarvene {

UiLanguagePicker::UiLanguagePicker(AppController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("ui-language"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  QList<SegmentedPicker::Option> options;
  // The labels name each language in itself, so they are never translated.
  for (UiLang lang : {UiLang::ko, UiLang::en, UiLang::zh}) options.append({uiLangCode(lang), uiLangLabel(lang)});
  picker_ = new SegmentedPicker(options, uiLangCode(uiLang()), this);
  picker_->setObjectName(QStringLiteral("ui-language-segments"));
  box->addWidget(picker_);
  connect(picker_, &SegmentedPicker::changed, this,
          guarded([this](const QVariant& code) { setUiLanguage(controller_, appLanguageFromTag(code.toString())); }));
  // A switch made elsewhere (the other picker, a restore) shows here too.
  connect(&controller_, &AppController::changed, this, [this] {
    const QString code = uiLangCode(uiLang());
    if (picker_->selected().toString() != code) picker_->setSelected(code);
  });
}

}  // namespace tarvene
