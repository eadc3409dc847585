#pragma once
// What the prayers list and the prayer editor decide without a window: the
// list's filters, categories and card lines, the editor's checks, its print
// table and the text import.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/ui/print_service.h"
#include "notes/prayer_store.h"

namespace tarvene {

// The localised label of a group: seasonal, other, else by occasion.
QString prayerGroupLabel(const QString& group);

struct PrayerFilters {
  QString query;
  QString group = QStringLiteral("all");  // all, situation, season, other
  bool favoritesOnly = false;
  QString answer = QStringLiteral("all");  // all, praying, answered
  std::optional<QString> category;
  QString language = QStringLiteral("all");  // all or a prayer language code
  QString order = QStringLiteral("recent");  // recent, title
};

bool prayerMatchesFilters(const Prayer& prayer, const PrayerFilters& filters);
// The non-empty categories of the group's prayers (all prayers for "all"),
// once each, in code-unit order.
QStringList prayerCategoryChoices(const std::vector<Prayer>& all, const QString& group);

struct PrayerListing {
  std::vector<Prayer> shown;
  QStringList categories;
};
// One build of the list from `all` (newest first). A category filter that is no
// longer offered is cleared in `filters`.
PrayerListing buildPrayerListing(const std::vector<Prayer>& all, PrayerFilters& filters);

// The card's two subtitle lines.
QString prayerCardSubtitle(const Prayer& prayer);

// The editor's first language: the first with any text (blanks count), else ko.
QString initialPrayerLanguage(const Prayer& prayer);

// The category suggestions of a group, localised.
QStringList prayerCategorySuggestions(const QString& group);

// The columns of the languages that have text, one row, the group and
// category as the description, the answer note as the footer.
PrintTable prayerPrintTable(const Prayer& form);

// Files above this are refused before they are read.
inline constexpr qint64 kPrayerTextFileLimit = 4 * 1024 * 1024;
// The whole file as strict UTF-8 (a leading byte-order mark dropped). Throws
// std::runtime_error with a localised message.
QString readPrayerTextFile(const QString& path);

}  // namespace tarvene
