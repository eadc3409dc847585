/*
 * Swaps Qt's own message catalogues for those of the chosen language, keeping the loaded
 * translators in one static list between calls.
 */
#include "core/l10n/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>
#include <vector>

namespace tarvene {

namespace {
std::vector<std::unique_ptr<QTranslator>>& installed() {
  static std::vector<std::unique_ptr<QTranslator>> translators;
  return translators;
}
}  // namespace

bool installQtTranslations(UiLang lang) {
  for (auto& t : installed()) QCoreApplication::removeTranslator(t.get());
  installed().clear();
  if (lang == UiLang::en) return false;
  const QLocale locale(lang == UiLang::ko ? QStringLiteral("ko_KR") : QStringLiteral("zh_CN"));
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // "qt" is the meta catalogue that pulls in qtbase and the other modules.
  bool any = false;
  for (const char* name : {"qt", "qtbase"}) {
    auto translator = std::make_unique<QTranslator>();
    // A catalogue that fails to load is dropped at the end of this pass and does not count towards
    // the result.
    if (!translator->load(locale, QString::fromLatin1(name), QStringLiteral("_"), folder)) continue;
    QCoreApplication::installTranslator(translator.get());
    // installTranslator takes no ownership, so the list must keep the object alive while it is
    // installed.
    installed().push_back(std::move(translator));
    any = true;
  }
  return any;
}

}  // namespace tarvene
