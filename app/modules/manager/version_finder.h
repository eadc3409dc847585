#pragma once
// The version finder: a typed name or abbreviation matched against installed
// Bibles, the catalogue's downloadable Bibles and the works that are not
// handed out, in that order.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "modules/module_catalogue.h"
#include "modules/title_map.h"

namespace tarvene {

class AppController;

// Lower case without blanks, "-", "_", ".", "(", ")", "·" or "/".
QString normalizeVersionQuery(const QString& text);
// query already normalised; an empty one matches nothing.
bool versionMatches(const QString& query, const QString& id, const QStringList& names, const QStringList& aliases = {});

// A version that is not distributed; the aliases are already in normal form.
struct RestrictedVersion {
  QString id;
  QStringList aliases;
  QString holder;
  TitleMap title;  // "ko", "en", "zh"
};
const std::vector<RestrictedVersion>& restrictedVersionTable();

struct VersionHit {
  enum class Kind { installed, catalogue, restricted };
  Kind kind = Kind::installed;
  QString id;
  std::optional<CatalogueEntry> entry;  // catalogue hits
  QString title;                        // restricted hits
  QString holder;
  QString note;
};

std::vector<VersionHit> findVersions(AppController& controller, const QString& query);
// What Enter picks: the one hit that is not restricted, else none.
std::optional<VersionHit> submittedVersionHit(const std::vector<VersionHit>& hits);

// Row texts.
QString versionHitTitle(AppController& controller, const VersionHit& hit);
QString versionHitSubtitle(const VersionHit& hit);

}  // namespace tarvene
