/*
 * Fetches the server's manifest, checks its detached signature and turns the JSON into a
 * ModuleCatalogue. fetchSignedManifest gets both parts, retries once with a fresh query when the
 * check fails, and returns the parsed JSON with the verdict. parseCatalogue is a separate step
 * that takes such JSON and knows nothing of the signature. The small readers share one convention:
 * a missing optional key gives a default, while a present key of the wrong type throws
 * ModuleFormatError with its path. Pack names and the rights_required list are read more
 * leniently.
 */
#include "modules/module_catalogue.h"
#include "modules/catalogue_json.h"

#include <QUrlQuery>

#include "core/clock.h"
#include "core/crypto/crypto.h"
#include "modules/module_errors.h"
#include "modules/module_source.h"
#include "core/json_depth.h"

namespace tarvene {

namespace {

using ojson = nlohmann::ordered_json;

// A 64-byte signature takes only 86 base64url characters, so its request can carry a tight limit.
constexpr qint64 kSignatureMaxBytes = 4096;

// The argument is a path such as modules[3].size, which fills {0}. Being noreturn, the function
// lets callers use a value straight after their check, without an else branch.
[[noreturn]] void typeError(const QString& where) {
  throw ModuleFormatError("자료 목록(manifest)의 형식이 올바르지 않습니다 ({0})", {where});
}

QString toQString(const ojson& v) { return QString::fromStdString(v.get<std::string>()); }

// Null means the key is absent. A key whose value is JSON null still gives a pointer, so the
// callers' type checks reject it. The pointer leads into obj and holds only while obj lives
// unchanged.
const ojson* member(const ojson& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

QString requiredString(const ojson& obj, const char* key, const QString& where) {
  const ojson* v = member(obj, key);
  if (!v || !v->is_string()) typeError(where + QLatin1Char('.') + QLatin1String(key));
  return toQString(*v);
}

std::optional<QString> optionalString(const ojson& obj, const char* key, const QString& where) {
  const ojson* v = member(obj, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) typeError(where + QLatin1Char('.') + QLatin1String(key));
  return toQString(*v);
}

// Accepts only numbers stored as integers: 5 passes, 5.0 and "5" do not. No range is checked here;
// downloadEntry bounds size and gz_size before it uses them.
qint64 requiredInteger(const ojson& obj, const char* key, const QString& where) {
  const ojson* v = member(obj, key);
  if (!v || !v->is_number_integer()) typeError(where + QLatin1Char('.') + QLatin1String(key));
  return v->get<qint64>();
}

TitleMap strictTitleMap(const ojson& v, const QString& where) {
  if (!v.is_object()) typeError(where);
  TitleMap map;
  for (const auto& [key, value] : v.items()) {
    if (!value.is_string()) typeError(where);
    map.set(QString::fromStdString(key), toQString(value));
  }
  return map;
}

QStringList stringList(const ojson& obj, const char* key, const QString& where) {
  const ojson* v = member(obj, key);
  if (!v) return {};
  if (!v->is_array()) typeError(where + QLatin1Char('.') + QLatin1String(key));
  QStringList out;
  for (const auto& e : *v) {
    if (!e.is_string()) typeError(where + QLatin1Char('.') + QLatin1String(key));
    out << toQString(e);
  }
  return out;
}

// Pack names are shown as texts; values of other types are skipped.
TitleMap looseNameMap(const ojson& obj, const QString& where) {
  const ojson* v = member(obj, "name");
  if (!v) return {};
  if (!v->is_object()) typeError(where + QStringLiteral(".name"));
  TitleMap map;
  for (const auto& [key, value] : v->items())
    if (value.is_string()) map.set(QString::fromStdString(key), toQString(value));
  return map;
}

CatalogueEntry parseEntry(const ojson& v, const QString& where) {
  if (!v.is_object()) typeError(where);
  CatalogueEntry e;
  e.id = requiredString(v, "id", where);
  e.type = requiredString(v, "type", where);
  e.version = requiredString(v, "version", where);
  const ojson* title = member(v, "title");
  if (!title) typeError(where + QStringLiteral(".title"));
  e.title = strictTitleMap(*title, where + QStringLiteral(".title"));
  e.language = optionalString(v, "language", where).value_or(QStringLiteral("mul"));
  e.license = optionalString(v, "license", where).value_or(QString());
  // An absent flag leaves the default false, so a module counts as distributable only when the
  // manifest says so.
  if (const ojson* d = member(v, "distributable")) {
    if (!d->is_boolean()) typeError(where + QStringLiteral(".distributable"));
    e.distributable = d->get<bool>();
  }
  e.file = requiredString(v, "file", where);
  e.size = requiredInteger(v, "size", where);
  // Without gz_size the uncompressed size takes its place, which gives downloadEntry a base for
  // its progress total and its limit on received bytes.
  e.gzSize = member(v, "gz_size") ? requiredInteger(v, "gz_size", where) : e.size;
  e.sha256 = requiredString(v, "sha256", where);
  e.note = optionalString(v, "note", where);
  e.attribution = optionalString(v, "attribution", where);
  e.requirements = stringList(v, "requires", where);
  e.style = optionalString(v, "style", where);
  // These two are checked for type and then dropped: a wrong type fails the catalogue, a right one
  // leaves no trace in the entry.
  optionalString(v, "versification", where);
  optionalString(v, "direction", where);
  return e;
}

const ojson* optionalList(const ojson& json, const char* key) {
  const ojson* v = member(json, key);
  if (v && !v->is_array()) typeError(QLatin1String(key));
  return v;
}

// A manifest fetched as manifest.json?t=5 gets its signature from manifest.json.sig?t=5, so both
// requests of a retry pass a cache in the same way.
QUrl withQueryOf(QUrl address, const QUrl& source) {
  if (source.hasQuery()) address.setQuery(source.query());
  return address;
}

QCoro::Task<QByteArray> getManifestBytes(ModuleServerClient& client, QUrl address) {
  auto request = client.getBytes(address);
  auto [status, bytes] = co_await std::move(request);
  if (status != 200)
    throw ModuleHttpError(status, "manifest.json을 받지 못했습니다 (HTTP {0})", {QString::number(status)});
  co_return bytes;
}

// Time-outs and connection errors end the fetch; only the answer itself is judged.
QCoro::Task<bool> checkSignature(ModuleServerClient& client, QUrl base, QUrl manifestAddress, QByteArray bytes,
                                 QByteArray publicKey) {
  const QUrl signatureAddress = withQueryOf(base.resolved(QUrl(QStringLiteral("manifest.json.sig"))), manifestAddress);
  auto request = client.getBytes(signatureAddress, kSignatureMaxBytes);
  auto [status, body] = co_await std::move(request);
  // A missing signature and a wrong one give the same false; fetchSignedManifest then decides
  // between a retry, a refusal and an unsigned local source.
  if (status != 200) co_return false;
  co_return verifyManifestSignature(publicKey, bytes, QString::fromUtf8(body));
}

}  // namespace

// The object test must come first, since value() throws on other types. A missing format yields
// null, which differs from the expected text and is refused too. The result's verified flag keeps
// its default false, because the signature's verdict is not an input here.
ModuleCatalogue parseCatalogue(const ojson& json) {
  if (!json.is_object() || json.value("format", ojson()) != "tarvene-modules")
    throw ModuleFormatError("타르벤 모듈 manifest가 아닙니다");
  ModuleCatalogue c;
  c.appUpdateInfo = appUpdateInfoFromManifest(nlohmann::json(json));
  optionalString(json, "release", QString());
  if (const ojson* v = member(json, "format_version"); v && !v->is_number_integer()) typeError("format_version");
  if (member(json, "min_app_schema")) c.minAppSchema = static_cast<int>(requiredInteger(json, "min_app_schema", {}));

  const ojson* modules = member(json, "modules");
  if (!modules || !modules->is_array()) typeError(QStringLiteral("modules"));
  for (size_t i = 0; i < modules->size(); ++i)
    c.modules.push_back(parseEntry((*modules)[i], QStringLiteral("modules[%1]").arg(i)));

  // An absent pack list is simply skipped, but a list that is present must be well formed. The
  // module ids in a pack are not compared with the modules read above, so a pack may name an id
  // that catalogueEntryById does not find.
  if (const ojson* packs = optionalList(json, "bilingual_packs")) {
    for (size_t i = 0; i < packs->size(); ++i) {
      const ojson& p = (*packs)[i];
      const QString where = QStringLiteral("bilingual_packs[%1]").arg(i);
      if (!p.is_object()) typeError(where);
      c.bilingualPacks.push_back(
          {requiredString(p, "id", where), looseNameMap(p, where), stringList(p, "modules", where)});
    }
  }
  if (const ojson* packs = optionalList(json, "language_packs")) {
    for (size_t i = 0; i < packs->size(); ++i) {
      const ojson& p = (*packs)[i];
      const QString where = QStringLiteral("language_packs[%1]").arg(i);
      if (!p.is_object()) typeError(where);
      c.languagePacks.push_back(
          {requiredString(p, "language", where), looseNameMap(p, where), stringList(p, "modules", where)});
    }
  }
  // Read leniently: nothing here fails the catalogue.
  if (const ojson* rights = member(json, "rights_required"); rights && rights->is_array()) {
    for (const ojson& r : *rights) {
      if (!r.is_object()) continue;
      const ojson* id = member(r, "id");
      const ojson* type = member(r, "type");
      // An entry without a non-empty id and type is skipped. A holder or note of the wrong type
      // only leaves that field empty.
      if (!id || !id->is_string() || id->get<std::string>().empty()) continue;
      if (!type || !type->is_string() || type->get<std::string>().empty()) continue;
      RightsRequiredEntry e{toQString(*id), toQString(*type), {}, {}, {}};
      if (const ojson* t = member(r, "title")) {
        // The title may be a map of languages or one plain string; the plain string is filed under
        // "ko".
        if (t->is_object()) {
          for (const auto& [key, value] : t->items())
            if (value.is_string()) e.title.set(QString::fromStdString(key), toQString(value));
        } else if (t->is_string()) {
          e.title.set(QStringLiteral("ko"), toQString(*t));
        }
      }
      if (const ojson* h = member(r, "holder"); h && h->is_string()) e.holder = toQString(*h);
      if (const ojson* n = member(r, "note"); n && n->is_string()) e.note = toQString(*n);
      c.rightsRequired.push_back(std::move(e));
    }
  }
  return c;
}

// With duplicate ids the first entry wins. The pointer leads into catalogue.modules, so it must
// not outlive that vector or a change to it.
const CatalogueEntry* catalogueEntryById(const ModuleCatalogue& catalogue, const QString& id) {
  for (const auto& e : catalogue.modules)
    if (e.id == id) return &e;
  return nullptr;
}

QString localizedCatalogueTitle(const CatalogueEntry& entry, const QString& language) {
  return entry.title.localized(language).value_or(QString());
}

std::optional<QByteArray> decodeBase64Url(const QString& text) {
  return crypto::base64UrlDecode(QStringView(text).trimmed());
}

// Both lengths are checked before the verifier runs, so text that is not base64url, a cut
// signature or a key of the wrong size gives false rather than an error.
bool verifyManifestSignature(const QByteArray& publicKey, const QByteArray& bytes, const QString& signatureText) {
  const auto signature = decodeBase64Url(signatureText);
  if (!signature || signature->size() != crypto::kEd25519SignatureSize) return false;
  if (publicKey.size() != crypto::kEd25519KeySize) return false;
  return crypto::ed25519Verify(publicKey, bytes, *signature);
}

QCoro::Task<SignedManifest> fetchSignedManifest(ModuleServerClient& client, QUrl base, QByteArray publicKey) {
  // Without the trailing slash, resolved() would replace the last path segment: manifest.json
  // against /data/modules would become /data/manifest.json.
  base = withTrailingSlash(base);
  QUrl address = base.resolved(QUrl(QStringLiteral("manifest.json")));
  auto first = getManifestBytes(client, address);
  QByteArray bytes = co_await std::move(first);
  auto check = checkSignature(client, base, address, bytes, publicKey);
  bool verified = co_await std::move(check);
  // A cache can hold a manifest and a signature from different moments, which fail together
  // although each is genuine. The current time as query makes a new address for both, so one retry
  // can get a matching pair. A local folder has no such cache and goes on unverified.
  if (!verified && !base.isLocalFile()) {
    QUrl retry = address;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("t"), QString::number(Clock::instance().nowMs()));
    retry.setQuery(query);
    auto second = getManifestBytes(client, retry);
    bytes = co_await std::move(second);
    auto recheck = checkSignature(client, base, retry, bytes, publicKey);
    verified = co_await std::move(recheck);
    if (!verified)
      throw CatalogueSignatureError(
          "자료 목록(manifest)의 서명이 없거나 맞지 않습니다. 안전을 위해 아무것도 받지 않습니다. 잠시 뒤 다시 시도해 주세요.");
  }
  // Judged on the very bytes that are parsed.
  auto json = parseJsonWithinOrDiscarded<ojson>(bytes);
  if (json.is_discarded()) throw ModuleFormatError("자료 목록(manifest)을 읽지 못했습니다");
  if (!json.is_object()) throw ModuleFormatError("타르벤 모듈 manifest가 아닙니다");
  // The flag can be false here only for a local folder; other sources have thrown above.
  co_return SignedManifest{std::move(json), verified};
}

}  // namespace tarvene
