#pragma once
// The module server's offer: "manifest.json" with its detached Ed25519
// signature "manifest.json.sig", parsed into a ModuleCatalogue.
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <vector>

#include "core/app_update_info.h"
#include "modules/title_map.h"

namespace tarvene {

class ModuleServerClient;

struct CatalogueEntry {
  QString id;
  QString type;
  QString version;
  TitleMap title;
  QString language = QStringLiteral("mul");
  QString license;
  bool distributable = false;
  QString file;
  qint64 size = 0;
  qint64 gzSize = 0;
  QString sha256;
  std::optional<QString> note;
  std::optional<QString> attribution;
  QStringList requirements;  // "requires" (a keyword in C++)
  std::optional<QString> style;
  bool operator==(const CatalogueEntry&) const = default;
};

struct BilingualPack {
  QString id;
  TitleMap name;
  QStringList modules;  // the first is the main version, the rest its parallels
};

struct LanguagePack {
  QString language;
  TitleMap name;
  QStringList modules;
};

// A work the server does not hand out; the user may import a copy of their own.
struct RightsRequiredEntry {
  QString id;
  QString type;
  TitleMap title;
  QString holder;
  QString note;
};

struct ModuleCatalogue {
  int minAppSchema = 1;
  std::vector<CatalogueEntry> modules;
  std::optional<AppUpdateInfo> appUpdateInfo;
  std::vector<LanguagePack> languagePacks;
  std::vector<BilingualPack> bilingualPacks;
  std::vector<RightsRequiredEntry> rightsRequired;
  // The manifest's signature was checked against the catalogue key. Only a
  // local folder source may give an unsigned catalogue; its "app" object is
  // never trusted (appUpdateInfo stays none).
  bool verified = false;
};

const CatalogueEntry* catalogueEntryById(const ModuleCatalogue& catalogue, const QString& id);
QString localizedCatalogueTitle(const CatalogueEntry& entry, const QString& language);

// White space trimmed, padding optional; none for text that is not base64url.
std::optional<QByteArray> decodeBase64Url(const QString& text);
// True only for a 64-byte signature of bytes under publicKey (32 bytes).
bool verifyManifestSignature(const QByteArray& publicKey, const QByteArray& bytes, const QString& signatureText);

}  // namespace tarvene
