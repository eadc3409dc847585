#pragma once
// The catalogue half of the module manager page as plain values: kind labels,
// row states and their texts, the kind and language sections, and the packs.
// Widgets only draw what these give.
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "modules/module_catalogue.h"
#include "modules/module_job_text.h"  // versionDateLabel
#include "modules/module_manager.h"

namespace tarvene {

// Localised name of a language code ("en" → "영어" in Korean). The host hands
// in the program's one table; without it the code stands for itself.
using LanguageNamer = std::function<QString(const QString& code)>;

// Built anew at each call so that they follow the UI language.
std::vector<std::pair<QString, QString>> moduleKindLabels();
QString moduleKindLabel(const QString& kind);

enum class Availability { installed, update, free, copyright, notInstalled };

Availability installAvailability(const ModuleManager& manager, const CatalogueEntry& entry);
Availability rightsAvailability(const CatalogueEntry& entry);
QColor availabilityColor(Availability availability, bool dark, const QColor& error, const QColor& outline);

// Bytes in MB with one decimal ("1.5").
QString megabytesText(qint64 bytes);

std::vector<BilingualPack> builtInBilingualPacks();
std::vector<BilingualPack> bilingualPacks(const ModuleManager& manager);
QString localizedName(const BilingualPack& pack, const QString& language);
QString languagePackName(const LanguagePack& pack, const QString& language);
QStringList missingPackBibles(const ModuleManager& manager, const BilingualPack& pack);
// Why the pack cannot be had from the loaded catalogue: a Bible it lacks is not
// listed there. Bibles go by their titles; one nobody has a title for makes
// the wording general, never the bare id. None while no catalogue is loaded
// (nobody knows yet) or every missing Bible is listed.
std::optional<QString> packUnavailableReason(const ModuleManager& manager, const QStringList& packModules,
                                             const QString& language);

bool matchesBibleQuery(const QString& query, const QString& id, const QString& language, const TitleMap& titles,
                       const LanguageNamer& languageName = {});

// One section of catalogue rows: a kind, or for Bibles one language group.
struct CatalogueSection {
  QString kind;
  QString languageGroup;  // Bibles only
  QString header;
  std::vector<CatalogueEntry> entries;
};
std::vector<CatalogueSection> catalogueSections(const ModuleCatalogue& catalogue, const QString& query,
                                                const QString& contentLanguage, const LanguageNamer& languageName = {});

// What a catalogue row shows at its end.
enum class RowTrailing { padlock, progress, itemProgress, updateButton, checkMark, deleteButton, downloadButton };

// The page state a row depends on.
struct RowContext {
  std::optional<QString> busyId;
  std::optional<double> progress;
  // The current item of a running job: its module id and progress.
  std::optional<QString> jobItemId;
  std::optional<double> jobItemProgress;
  bool catalogueActionsLocked = false;
  bool moduleBusy = false;
  QString contentLanguage = QStringLiteral("en");
  LanguageNamer languageName;  // none: the bare code
};

struct CatalogueRowState {
  QString key;
  QString title;
  bool personal = false;
  Availability install = Availability::notInstalled;
  Availability rights = Availability::free;
  QString stateLine;   // personal: the whole first line
  QString factsLine;   // may hold a line break
  QString rightsLine;  // empty for a personal record
  QString personalNote;
  RowTrailing trailing = RowTrailing::downloadButton;
  std::optional<double> progress;  // for the progress trailings; none turns without a value
  bool actionEnabled = true;
  QString tooltip;
};
CatalogueRowState catalogueRowState(const ModuleManager& manager, const CatalogueEntry& entry,
                                    const RowContext& context);

struct PackRowState {
  QString title;
  QString subtitle;
  QStringList missing;  // module ids without an installed record, pack order
  QString buttonText;   // empty: a check mark instead
  bool buttonEnabled = true;
};
// Packs whose modules are all listed in the catalogue, in pack order.
std::vector<BilingualPack> listedBilingualPacks(const ModuleManager& manager);
PackRowState bilingualPackRowState(const ModuleManager& manager, const BilingualPack& pack, const RowContext& context);
PackRowState languagePackRowState(const ModuleManager& manager, const LanguagePack& pack, const RowContext& context);
// The members of a language pack that are listed, in pack order.
std::vector<CatalogueEntry> languagePackMembers(const ModuleCatalogue& catalogue, const LanguagePack& pack);

}  // namespace tarvene
