/*
 * Builds the lists and labels for choosing a note's line spacing and font. The functions keep no
 * state of their own: the spacing and computer font functions work from their arguments alone,
 * while catalogueFontChoices combines the module manager's catalogue and installed records with
 * the controller's loaded font families.
 */
#include "notes/note_appearance.h"

#include <algorithm>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/versions.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"

namespace tarvene {

std::vector<double> lineSpacingChoices(double current) {
  std::vector<double> choices{1.3, 1.5, 1.7, 2.0, 2.5};
  // Compared exactly: 1.7 adds nothing, while 1.85 is added and sorted between 1.7 and 2.0.
  if (std::find(choices.begin(), choices.end(), current) == choices.end()) choices.push_back(current);
  std::sort(choices.begin(), choices.end());
  return choices;
}

QString lineSpacingLabel(double spacing) {
  // Fifteen digits hide the binary rounding of a value such as 1.3. A whole number comes out as
  // "2" and gets its ".0" below.
  QString text = QString::number(spacing, 'g', 15);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
  return text;
}

QString fontStyleLabel(const std::optional<QString>& style) {
  if (style == QLatin1String("serif")) return localize("바탕·명조");
  if (style == QLatin1String("sans")) return localize("돋움·고딕");
  if (style == QLatin1String("hand")) return localize("손글씨");
  return localize("글꼴");
}

QString fontDownloadSize(const CatalogueEntry& entry) {
  // Entries without a compressed size fall back to the plain one.
  const qint64 bytes = entry.gzSize > 0 ? entry.gzSize : entry.size;
  return QString::number(double(bytes) / 1048576.0, 'f', 2) + QStringLiteral(" MB");
}

QStringList matchingPcFonts(const QStringList& fonts, const QString& search) {
  const QString needle = search.toLower();
  QStringList out;
  for (const QString& name : fonts) {
    if (out.size() >= kMaxListedPcFonts) break;
    if (needle.isEmpty() || name.toLower().contains(needle)) out << name;
  }
  return out;
}

std::vector<CatalogueFontChoice> catalogueFontChoices(AppController& controller) {
  std::vector<CatalogueFontChoice> out;
  if (!controller.moduleManager || !controller.moduleManager->catalogue()) return out;
  const QString language = contentLanguageCode(controller);
  for (const CatalogueEntry& entry : controller.moduleManager->catalogue()->modules) {
    if (entry.type != QLatin1String("font")) continue;
    if (entry.language != QLatin1String("ko") && entry.language != QLatin1String("latin")) continue;
    CatalogueFontChoice choice{entry, localizedCatalogueTitle(entry, language), false, {}};
    const InstalledModule* installed = controller.moduleManager->installedRecord(entry.id);
    const auto family = controller.fontFamilies.find(entry.id);
    // An installed version newer than the catalogue's counts as ready too; an installed font whose
    // family is not loaded does not.
    if (installed && compareVersions(entry.version, installed->version) <= 0 &&
        family != controller.fontFamilies.end()) {
      choice.ready = true;
      choice.family = family->second;
    }
    out.push_back(std::move(choice));
  }
  return out;
}

}  // namespace tarvene
