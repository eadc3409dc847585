/*
 * Holds helpers for the module pages: side padding that centres a sheet, a literal search pattern
 * for SQL LIKE, and the titles and lists of entries that need rights. They keep no state, and
 * missing data gives an empty list or a plain fallback.
 */
#include "modules/ui/page_functions.h"

#include <cmath>

#include "core/app_controller.h"
#include "core/ui/page_stack.h"
#include "modules/module_manager.h"

namespace tarvene {

QMargins centeredSheetPadding(const QWidget* context, QMargins base, std::optional<double> width, double maxWidth) {
  const double available = width ? *width : double(pageAreaWidth(context));
  const double sides = base.left() + base.right();
  // Strictly wider: at exactly maxWidth plus the base padding nothing is added.
  const double extra = available > maxWidth + sides ? (available - maxWidth - sides) / 2 : 0;
  // With 1000 available, a maximum of 600 and 16 on both sides, 368 is left over, so each side
  // grows by 184 to 200. Rounding down never squeezes the content below maxWidth.
  const int add = int(std::floor(extra));
  return QMargins(base.left() + add, base.top(), base.right() + add, base.bottom());
}

// Turns 50%_ into %50!%!_%, which finds that text literally. The query must declare ! as its
// escape character.
QString likeContainsPattern(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('!'), QStringLiteral("!!"));  // the escape first, so the ones added below stay single
  escaped.replace(QLatin1Char('%'), QStringLiteral("!%"));
  escaped.replace(QLatin1Char('_'), QStringLiteral("!_"));
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString rightsRequiredEntryTitle(const RightsRequiredEntry& entry, const QString& language) {
  // Tries the wanted language, then English, then Korean, and ends with the id.
  for (const QString& lang : {language, QStringLiteral("en"), QStringLiteral("ko")})
    if (auto title = entry.title.get(lang)) return *title;
  return entry.id;
}

std::vector<RightsRequiredEntry> uninstalledRightsRequiredEntries(const ModuleManager& manager,
                                                                  const std::optional<QString>& type) {
  std::vector<RightsRequiredEntry> entries;
  const auto& catalogue = manager.catalogue();
  if (!catalogue) return entries;
  // Without a type, entries of all types pass.
  for (const auto& entry : catalogue->rightsRequired)
    if (!manager.installedRecord(entry.id) && (!type || entry.type == *type)) entries.push_back(entry);
  return entries;
}

std::vector<RightsRequiredEntry> uninstalledRightsRequiredEntries(const AppController& controller,
                                                                  const std::optional<QString>& type) {
  if (!controller.moduleManager) return {};
  return uninstalledRightsRequiredEntries(*controller.moduleManager, type);
}

}  // namespace tarvene
