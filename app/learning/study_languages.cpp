/*
 * Answers which study languages exist, what the module manager holds or offers for each, and which
 * one is chosen. studyLanguageResources sorts installed modules and catalogue entries by the code
 * that studyLanguageOfModule derives from their language. studyTileStatus reduces that result to
 * one status, and studyTileStatusText words it. The choice itself lives only in the settings,
 * where chosenStudyLanguage checks it on reading.
 */
#include "learning/study_languages.h"

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "modules/module_manager.h"

namespace tarvene {

const std::vector<StudyLanguage>& studyLanguages() {
  // Built once and kept for the life of the program, so the pointers findStudyLanguage hands out
  // stay valid. The first entry is also the fallback of chosenStudyLanguage, so the order matters.
  static const std::vector<StudyLanguage> languages{
      {QStringLiteral("grc"), "헬라어", QString::fromUtf8("Ἑλληνική")},
      {QStringLiteral("he"), "히브리어", QString::fromUtf8("עִבְרִית")},
      {QStringLiteral("en"), "영어", QStringLiteral("English")},
      {QStringLiteral("zh"), "중국어", QString::fromUtf8("中文")},
      {QStringLiteral("ja"), "일본어", QString::fromUtf8("日本語")},
      {QStringLiteral("es"), "스페인어", QString::fromUtf8("Español")},
      {QStringLiteral("ms"), "말레이어", QStringLiteral("Bahasa Melayu")},
      {QStringLiteral("id"), "인도네시아어", QStringLiteral("Bahasa Indonesia")},
  };
  return languages;
}

const StudyLanguage* findStudyLanguage(const QString& code) {
  for (const StudyLanguage& language : studyLanguages())
    if (language.code == code) return &language;
  return nullptr;
}

bool isAncientLanguage(const QString& code) { return code == QLatin1String("grc") || code == QLatin1String("he"); }

bool isCourseLanguage(const QString& code) {
  return code == QLatin1String("es") || code == QLatin1String("ms") || code == QLatin1String("id");
}

QString studyLanguageOfModule(const QString& language) {
  // Lower-casing comes first, so that "HEB" and "hbo-IL" both reach the comparison below and give
  // "he", while "zh-Hant" gives "zh".
  QString code = language.toLower();
  if (const qsizetype dash = code.indexOf(QLatin1Char('-')); dash >= 0) code.truncate(dash);
  if (code == QLatin1String("hbo") || code == QLatin1String("heb")) return QStringLiteral("he");
  return code;
}

StudyLanguageResources studyLanguageResources(AppController& controller, const QString& code) {
  StudyLanguageResources r;
  // Without a manager the four lists stay empty and only the language code is filled in.
  if (ModuleManager* manager = controller.moduleManager.get()) {
    const auto belongs = [&](const QString& id) {
      // A module without a known language counts as the empty code, which matches none of the
      // listed languages.
      return studyLanguageOfModule(manager->moduleLanguage(id).value_or(QString())) == code;
    };
    for (const InstalledModule& module : manager->installedModulesOfKind(QStringLiteral("vocab")))
      if (belongs(module.id)) r.vocabIds << module.id;
    for (const InstalledModule& module : manager->installedModulesOfKind(QStringLiteral("bible")))
      if (belongs(module.id)) r.bibleIds << module.id;
    if (const auto& catalogue = manager->catalogue()) {
      for (const CatalogueEntry& entry : catalogue->modules) {
        if (studyLanguageOfModule(entry.language) != code || !entry.distributable) continue;
        // An installed module is already among the ids above; skipping it here keeps it from being
        // offered for download as well.
        if (manager->installedRecord(entry.id)) continue;
        if (entry.type == QLatin1String("vocab")) r.vocabOffers.push_back(entry);
        if (entry.type == QLatin1String("bible")) r.bibleOffers.push_back(entry);
      }
    }
    // Takes the first vocab module's language tag unreduced, because learning data is kept under
    // that tag and not under the panel's code: a module tagged "hbo" gives "hbo" here though it
    // was matched as "he".
    if (!r.vocabIds.isEmpty()) r.language = manager->moduleLanguage(r.vocabIds.front()).value_or(code);
  }
  if (r.language.isEmpty()) r.language = code == QLatin1String("he") ? QStringLiteral("hbo") : code;
  return r;
}

StudyTileStatus studyTileStatus(const QString& code, const StudyLanguageResources& r, bool courseOpens) {
  // The order is the ranking. A course language shows its course even with a vocab module
  // installed; with courseOpens false the same tile falls through, and one that has only a Bible
  // gets the bible status.
  if (courseOpens && isCourseLanguage(code)) return StudyTileStatus::course;
  if (!r.vocabIds.isEmpty()) return StudyTileStatus::vocab;
  if (!r.vocabOffers.empty()) return StudyTileStatus::downloadable;
  if (!r.bibleIds.isEmpty() || !r.bibleOffers.empty()) return StudyTileStatus::bible;
  return StudyTileStatus::coming;
}

QString studyTileStatusText(StudyTileStatus status) {
  switch (status) {
    case StudyTileStatus::course: return QString::fromUtf8("기초 과정·사전");
    case StudyTileStatus::vocab: return localize("단어장");
    case StudyTileStatus::downloadable: return localize("받을 수 있음");
    case StudyTileStatus::bible: return localize("성경 읽기");
    case StudyTileStatus::coming: return localize("준비 중");
  }
  return {};
}

QString chosenStudyLanguage(const SettingsStore& settings) {
  const QString stored = settings.text(QString::fromLatin1(kStudyLanguageKey), QStringLiteral("en"));
  return findStudyLanguage(stored) ? stored : studyLanguages().front().code;
}

void setStudyLanguage(AppController& controller, const QString& code) {
  const QString key = QString::fromLatin1(kStudyLanguageKey);
  // Stored before anyone is told, so a listener that reads the setting in response gets the new
  // code.
  controller.settings().setString(key, code);
  Q_EMIT notices(controller).settingChanged(key);
  controller.notifyListeners();
}

}  // namespace tarvene
