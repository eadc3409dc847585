/*
 * Opens a Bible file for searching and reads its description from the module_info table. The
 * connection stays with the returned object; a bad description throws, which also closes the
 * half-built version.
 */
#include "search/search_version.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/l10n/localize.h"

namespace tarvene {

std::unique_ptr<SearchVersion> SearchVersion::open(const QString& path) {
  auto version = std::make_unique<SearchVersion>();
  version->path = path;
  version->database = db::Database::open(path, db::OpenMode::Untrusted);
  std::map<QString, QString> info;
  auto st = version->database.prepare("SELECT key, value FROM module_info LIMIT 256");
  while (st.step()) {
    // A null key or value rejects the whole file.
    if (st.isNull(0) || st.isNull(1)) throw LocalizedError("성경 파일의 정보가 잘못되었습니다.");
    info[st.text(0)] = st.text(1);
  }
  const auto id = info.find(QStringLiteral("id"));
  if (id == info.end()) throw LocalizedError("성경 파일의 정보가 잘못되었습니다.");
  version->id = id->second;
  // A missing or malformed title yields an empty object, so titles stays empty and titleIn falls
  // back to the id.
  const QJsonObject titles = QJsonDocument::fromJson(info[QStringLiteral("title")].toUtf8()).object();
  for (auto it = titles.begin(); it != titles.end(); ++it) {
    if (it->isString()) version->titles[it.key()] = it->toString();
  }
  version->language = info[QStringLiteral("language")];
  if (const auto a = info.find(QStringLiteral("attribution")); a != info.end()) version->attribution = a->second;
  const QString search = info[QStringLiteral("search")];
  // Any other value, or none, leaves both flags false; they are never both true.
  version->searchLike = search == QLatin1String("like");
  version->searchAccentInsensitive = search == QLatin1String("accent-insensitive");
  return version;
}

// Tries the asked language, then English, then the id; an empty title counts as missing.
QString SearchVersion::titleIn(const QString& lang) const {
  if (const auto it = titles.find(lang); it != titles.end() && !it->second.isEmpty()) return it->second;
  if (const auto it = titles.find(QStringLiteral("en")); it != titles.end() && !it->second.isEmpty()) return it->second;
  return id;
}

}  // namespace tarvene
