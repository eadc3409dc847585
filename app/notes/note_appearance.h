#pragma once
// What the note appearance sheet offers: the line spacings, the free fonts of
// the module catalogue and the fonts on this computer, and their labels.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "modules/module_catalogue.h"

namespace tarvene {

class AppController;

// 1.3, 1.5, 1.7, 2.0, 2.5 and the current spacing, ascending, each once.
std::vector<double> lineSpacingChoices(double current);
// The shortest decimal text with at least one decimal: "1.3", "2.0", "1.85".
QString lineSpacingLabel(double spacing);

// "바탕·명조", "돋움·고딕", "손글씨" or "글꼴", localised.
QString fontStyleLabel(const std::optional<QString>& style);
// The download size in mebibytes with two decimals: 3,407,872 bytes are "3.25 MB".
QString fontDownloadSize(const CatalogueEntry& entry);

// The computer's fonts whose lower-cased names hold the search text in lower
// case (untrimmed), in their order, at most the first 200.
inline constexpr int kMaxListedPcFonts = 200;
QStringList matchingPcFonts(const QStringList& fonts, const QString& search);

// A free font of the catalogue: ready when installed, not outdated and its
// family loaded; anything else is offered for download.
struct CatalogueFontChoice {
  CatalogueEntry entry;
  QString title;
  bool ready = false;
  QString family;  // the loaded family when ready
};
// Korean and Latin font entries of the current catalogue, in its order.
std::vector<CatalogueFontChoice> catalogueFontChoices(AppController& controller);

}  // namespace tarvene
