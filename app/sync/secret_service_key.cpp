// The vault's master key in the desktop's Secret Service (libsecret). Kept
// apart from the Qt sources: the GLib headers use "signals" as a name.
#undef signals
#include <dlfcn.h>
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

// libsecret is loaded at the first question, not with the program: it brings
// GIO, GObject and six more libraries whose loading and relocation every start
// paid, though only a desktop session with a Secret Service ever asks it.
struct SecretLibrary {
  using Lookup = gchar* (*)(const SecretSchema*, GCancellable*, GError**, ...);
  using Store = gboolean (*)(const SecretSchema*, const gchar*, const gchar*, const gchar*, GCancellable*, GError**,
                             ...);
  using Free = void (*)(gchar*);
  Lookup lookup = nullptr;
  Store store = nullptr;
  Free free = nullptr;
};

const SecretLibrary* secretLibrary() {
  static const std::optional<SecretLibrary> library = []() -> std::optional<SecretLibrary> {
    void* handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::nullopt;
    SecretLibrary l;
    l.lookup = reinterpret_cast<SecretLibrary::Lookup>(dlsym(handle, "secret_password_lookup_sync"));
    l.store = reinterpret_cast<SecretLibrary::Store>(dlsym(handle, "secret_password_store_sync"));
    l.free = reinterpret_cast<SecretLibrary::Free>(dlsym(handle, "secret_password_free"));
    if (!l.lookup || !l.store || !l.free) return std::nullopt;  // stays loaded: the handle is the process's
    return l;
  }();
  return library ? &*library : nullptr;
}
}  // namespace

std::optional<QByteArray> secretServiceMasterKey(const QString& folder) {
  // No session bus: asking would start one or wait for nothing. Tests and
  // scripts that want the key file say so.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return std::nullopt;
  if (qEnvironmentVariable("TARVENE_SECRET_STORE") == QLatin1String("file")) return std::nullopt;
  // Without the library the vault keeps its key in the key file, as without a bus.
  const SecretLibrary* secret = secretLibrary();
  if (!secret) return std::nullopt;
  const QByteArray where = folder.toUtf8();
  GError* error = nullptr;
  gchar* stored = secret->lookup(vaultSchema(), nullptr, &error, "folder", where.constData(), nullptr);
  if (error) {
    g_error_free(error);
    return std::nullopt;
  }
  if (stored) {
    const auto key = QByteArray::fromBase64Encoding(QByteArray(stored), QByteArray::AbortOnBase64DecodingErrors);
    secret->free(stored);
    if (key && key.decoded.size() == crypto::kAesKeySize) return key.decoded;
    return std::nullopt;
  }
  QByteArray key = crypto::randomBytes(crypto::kAesKeySize);
  QByteArray text = key.toBase64();
  const gboolean ok = secret->store(vaultSchema(), SECRET_COLLECTION_DEFAULT, "Tarvene vault", text.constData(), nullptr,
                                    &error, "folder", where.constData(), nullptr);
  text.fill('\0');
  if (error) g_error_free(error);
  if (!ok) return std::nullopt;
  return key;
}

}  // namespace tarvene
