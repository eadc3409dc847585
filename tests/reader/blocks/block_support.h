#pragma once
// Shared by the reader-block tests: screenshots in the four looks (light and
// dark, Korean and English) of a widget built afresh for each.
#include <QDir>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/l10n/localize.h"
#include "core/ui/theme.h"
#include "support/test_support.h"

namespace tarvene::test {

// `shown` false grabs the widget without showing it (views that change their
// window when shown, such as the full-screen presentation).
inline void shootLooks(const QString& name, const std::function<QWidget*()>& make, QSize size, bool shown = true) {
  for (const bool dark : {false, true}) {
    for (const UiLang lang : {UiLang::ko, UiLang::en}) {
      setUiLang(lang);
      applyTheme(buildAppTheme(dark ? Brightness::dark : Brightness::light));
      const QString file = QStringLiteral("%1-%2-%3").arg(name, dark ? "dark" : "light", uiLangCode(lang));
      if (!shown) {
        std::unique_ptr<QWidget> bare(make());
        bare->resize(size);
        QDir().mkpath(buildDir() + QStringLiteral("/screenshots"));
        saveShot(bare->grab(), buildDir() + QStringLiteral("/screenshots/") + file + QStringLiteral(".png"));
        continue;
      }
      std::unique_ptr<QWidget> frame(new QWidget);
      frame->setAutoFillBackground(true);
      frame->resize(size);
      QWidget* content = make();
      content->setParent(frame.get());
      content->setGeometry(frame->rect());
      frame->show();
      grabScreenshot(*frame, file);
    }
  }
  setUiLang(UiLang::ko);
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace tarvene::test
