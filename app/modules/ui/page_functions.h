#pragma once
// Small functions that many pages share: the readable width of a page's
// content, the LIKE pattern of a typed search and the catalogue's works that
// need their rights holder's permission.
#include <QMargins>
#include <QString>
#include <optional>
#include <vector>

#include "modules/module_catalogue.h"

class QWidget;

namespace tarvene {

class AppController;
class ModuleManager;

// The base padding, widened left and right alike so that on a wide page the
// content is exactly maxWidth wide and centred. The width is the page area's
// (pageAreaWidth) unless one is given.
QMargins centeredSheetPadding(const QWidget* context, QMargins base, std::optional<double> width = std::nullopt,
                              double maxWidth = 820);

// "%text%" for "LIKE ? ESCAPE '!'", with "!", "%" and "_" escaped by "!".
QString likeContainsPattern(const QString& text);

// The title in the language, else "en", else "ko", else the id; an empty title counts.
QString rightsRequiredEntryTitle(const RightsRequiredEntry& entry, const QString& language);
// The catalogue's rights-required works (of one type when given) that are not
// installed, in catalogue order; empty without a catalogue.
std::vector<RightsRequiredEntry> uninstalledRightsRequiredEntries(const ModuleManager& manager,
                                                                  const std::optional<QString>& type = std::nullopt);
std::vector<RightsRequiredEntry> uninstalledRightsRequiredEntries(const AppController& controller,
                                                                  const std::optional<QString>& type = std::nullopt);

}  // namespace tarvene
