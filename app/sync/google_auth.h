#pragma once
// The Google sign-in: a refresh token got once through the external browser
// (authorization code with PKCE S256 and a loopback redirect on 127.0.0.1),
// kept in the vault with the account's e-mail, and short-lived access tokens
// for Drive, renewed before they expire or when Drive answers 401.
#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarvene {

class SecretStore;

struct GoogleEndpoints {
  QUrl authorization;  // …/o/oauth2/v2/auth
  QUrl token;          // …/token
  QUrl revocation;     // …/revoke
  QUrl api;            // Drive's host
};
// Google's published hosts; a test build may point them elsewhere.
GoogleEndpoints googleEndpoints();

struct GoogleClient {
  QString id;
  QString secret;
};
// The build's client (empty when not configured).
GoogleClient buildGoogleClient();

inline constexpr char kDriveAppDataScope[] = "https://www.googleapis.com/auth/drive.appdata";

class GoogleAuth {
 public:
  using Launcher = std::function<bool(const QUrl&)>;
  GoogleAuth(SecretStore& secrets, Launcher launcher, GoogleClient client = buildGoogleClient(),
             GoogleEndpoints endpoints = googleEndpoints());

  // Reads "google.refresh" and "google.email"; true when a refresh token is stored.
  QCoro::Task<bool> loadGoogleTokens();
  // The whole browser flow; SignInCancelled without a code, GoogleAuthExpired
  // without a refresh token. The listener closes at the end whatever happens.
  QCoro::Task<> signInWithBrowser();
  QCoro::Task<QString> accessToken(bool force);
  QCoro::Task<QJsonObject> tokenRequest(std::vector<std::pair<QString, QString>> fields);
  QCoro::Task<> forgetGoogleTokens();
  QCoro::Task<> signOutGoogle();

  const std::optional<QString>& refreshToken() const { return refreshToken_; }
  const std::optional<QString>& accountEmail() const { return accountEmail_; }
  const QDateTime& expiry() const { return expiry_; }

  // Limits: each request's transfer, the loopback wait as a whole, and one request's size there.
  std::chrono::milliseconds requestTimeout{20000};
  std::chrono::milliseconds loopbackWait{300000};
  qint64 loopbackRequestBytes = 16 * 1024;

 private:
  SecretStore& secrets_;
  Launcher launcher_;
  GoogleClient client_;
  GoogleEndpoints endpoints_;
  QNetworkAccessManager http_;
  std::optional<QString> refreshToken_;
  std::optional<QString> accountEmail_;
  std::optional<QString> cachedAccessToken_;
  QDateTime expiry_ = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
};

// 64 (or n) characters drawn uniformly from the 66 unreserved ones.
QString randomUnreservedText(int n);
// Base64url of SHA-256 over the verifier, without "=".
QString pkceChallenge(const QString& verifier);
// The id token's "email", unchecked (it only labels the account); none on any failure.
std::optional<QString> emailFromIdToken(const std::optional<QString>& token);

}  // namespace tarvene
