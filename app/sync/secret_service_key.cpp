// The vault's master key in the desktop's Secret Service (libsecret). Kept
// apart from the Qt sources: the GLib headers use "signals" as a name.
#undef signals
#include <libsecret/secret.h>

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/crypto/crypto.h"

namespace tarvene {

namespace {
const SecretSchema* vaultSchema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.tarvene.Vault";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = "folder";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;
  }();
  return &schema;
}
}  // namespace

std::optional<QByteArray> secretServiceMasterKey(const QString& folder) {
  // No session bus: asking would start one or wait for nothing. Tests and
  // scripts that want the key file say so.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return std::nullopt;
  if (qEnvironmentVariable("TARVENE_SECRET_STORE") == QLatin1String("file")) return std::nullopt;
  const QByteArray where = folder.toUtf8();
  GError* error = nullptr;
  gchar* stored = secret_password_lookup_sync(vaultSchema(), nullptr, &error, "folder", where.constData(), nullptr);
  if (error) {
    g_error_free(error);
    return std::nullopt;
  }
  if (stored) {
    const auto key = QByteArray::fromBase64Encoding(QByteArray(stored), QByteArray::AbortOnBase64DecodingErrors);
    secret_password_free(stored);
    if (key && key.decoded.size() == crypto::kAesKeySize) return key.decoded;
    return std::nullopt;
  }
  QByteArray key = crypto::randomBytes(crypto::kAesKeySize);
  QByteArray text = key.toBase64();
  const gboolean ok = secret_password_store_sync(vaultSchema(), SECRET_COLLECTION_DEFAULT, "Tarvene vault",
                                                 text.constData(), nullptr, &error, "folder", where.constData(),
                                                 nullptr);
  text.fill('\0');
  if (error) g_error_free(error);
  if (!ok) return std::nullopt;
  return key;
}

}  // namespace tarvene
