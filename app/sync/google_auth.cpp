/*
 * Signs the user in to Google through the external browser and hands out access tokens. Sign-in
 * listens on a loopback port, opens the authorization page, waits for the redirect that carries
 * the expected state and trades its code for tokens; accessToken later trades the refresh token
 * for a new access token. Both exchanges go through tokenRequest, which fills the cached access
 * token and its expiry, and clears the whole sign-in when Google answers invalid_grant. The
 * refresh token and the e-mail live in members and in the secret store, so loadGoogleTokens has to
 * run before accessToken can use a sign-in kept from an earlier run.
 */
#include "sync/google_auth.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include "core/crypto/crypto.h"
#include "core/l10n/localize.h"
#include "core/build_config.h"
#include "google_client_config.h"
#include "sync/google_sync.h"
#include "sync/secret_store.h"

namespace tarvene {

namespace {

// Names under which the sign-in is kept in the secret store. Changing one makes an existing
// sign-in look absent.
const QString kRefreshKey = QStringLiteral("google.refresh");
const QString kEmailKey = QStringLiteral("google.email");

// The environment counts only in builds that allow it, and an empty variable is treated as unset,
// so the fallback applies.
QUrl overridable(const char* variable, const QString& fallback) {
  if (build::googleEndpointsSettable) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty()) return QUrl(value);
  }
  return QUrl(fallback);
}

// Names and values are percent-encoded one by one before they are joined, so a separator inside a
// value cannot split a field: a value "x&y" under the name "a" becomes "a=x%26y". The same helper
// builds the token and the revocation bodies.
QByteArray formBody(const std::vector<std::pair<QString, QString>>& fields) {
  QByteArray out;
  for (const auto& [name, value] : fields) {
    if (!out.isEmpty()) out += '&';
    out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
  }
  return out;
}

// A loopback request's first line and its query; none until the head is complete.
struct LoopbackRequest {
  QUrlQuery query;
};

// The request line is cut at spaces and its second part is the target: "GET /?code=a&state=b
// HTTP/1.1" yields the query "code=a&state=b". A line with fewer than two parts gives an empty
// query rather than none; it then fails the state comparison and is answered with 404.
std::optional<LoopbackRequest> parseLoopbackHead(const QByteArray& head) {
  const qsizetype end = head.indexOf("\r\n");
  if (end < 0) return std::nullopt;
  const QList<QByteArray> parts = head.left(end).split(' ');
  if (parts.size() < 2) return LoopbackRequest{};
  const QUrl target(QString::fromLatin1(parts[1]));
  return LoopbackRequest{QUrlQuery(target)};
}

// Any status but 200 gets the words "Not Found", so a further status needs its own reason text
// here. An empty type leaves the Content-Type header out, as the 404 answers do.
QByteArray httpAnswer(int status, const QByteArray& type, const QByteArray& body) {
  QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") + "\r\n";
  if (!type.isEmpty()) out += "Content-Type: " + type + "\r\n";
  out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  return out;
}

// The answer the browser tab shows for the request with the matching state; connected is false
// when that request brought no code.
QByteArray signInPage(bool connected) {
  const QString heading = connected ? QStringLiteral("타르벤와 Google 계정을 연결했습니다") : QStringLiteral("연결하지 않았습니다");
  const QString line = (connected ? QStringLiteral("Tarvene is connected.") : QString()) +
                       QStringLiteral(" 이 창을 닫고 타르벤로 돌아가세요.");
  return (QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>타르벤</title></head>"
                         "<body style=\"font-family: sans-serif; text-align: center; margin-top: 20vh\"><h1>") +
          heading.toHtmlEscaped() + QStringLiteral("</h1><p>") + line.toHtmlEscaped() +
          QStringLiteral("</p></body></html>"))
      .toUtf8();
}

}  // namespace

GoogleEndpoints googleEndpoints() {
  const QUrl oauth = overridable("TARVENE_GOOGLE_OAUTH_URL", QStringLiteral("https://oauth2.googleapis.com"));
  // Overriding the OAuth host moves the authorization page as well, so one variable redirects the
  // whole sign-in; the API host has a variable of its own.
  const QUrl accounts = build::googleEndpointsSettable && !qEnvironmentVariableIsEmpty("TARVENE_GOOGLE_OAUTH_URL")
                            ? oauth
                            : QUrl(QStringLiteral("https://accounts.google.com"));
  GoogleEndpoints e;
  // Resolving a path that starts with "/" replaces whatever path the base has: a base ending in
  // ":9000/x" gives ":9000/token", not ":9000/x/token".
  e.authorization = accounts.resolved(QUrl(QStringLiteral("/o/oauth2/v2/auth")));
  e.token = oauth.resolved(QUrl(QStringLiteral("/token")));
  e.revocation = oauth.resolved(QUrl(QStringLiteral("/revoke")));
  e.api = overridable("TARVENE_GOOGLE_API_URL", QStringLiteral("https://www.googleapis.com"));
  return e;
}

GoogleClient buildGoogleClient() {
  // A test build's journeys sign in to the loopback stand-in under a client of their own.
  if (build::googleEndpointsSettable && !qEnvironmentVariableIsEmpty("TARVENE_GOOGLE_CLIENT_ID"))
    return {qEnvironmentVariable("TARVENE_GOOGLE_CLIENT_ID"), qEnvironmentVariable("TARVENE_GOOGLE_CLIENT_SECRET")};
  return {QString::fromUtf8(build::oauthClientId), QString::fromUtf8(build::oauthClientSecret)};
}

// The client id alone decides; a missing secret does not count as unconfigured.
bool googleSignInConfigured() { return !buildGoogleClient().id.isEmpty(); }

// Rejection sampling: a byte from 0 to 197 maps to a symbol by its remainder, so 0, 66 and 132 all
// give "A" and 197 gives "~". Bytes from 198 on are dropped, which can leave a batch short; the
// outer loop then draws another until n symbols are there.
QString randomUnreservedText(int n) {
  static const QLatin1String alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
  QString out;
  while (out.size() < n) {
    for (const char b : crypto::randomBytes(n)) {
      const auto v = static_cast<unsigned char>(b);
      if (v >= 198) continue;  // 3 × 66: the rest would favour the first symbols
      out += alphabet[v % 66];
      if (out.size() == n) break;
    }
  }
  return out;
}

// The hash covers the verifier's characters as sent, not bytes decoded from them. The 32-byte
// digest becomes 43 characters once the padding is left off.
QString pkceChallenge(const QString& verifier) {
  return QString::fromLatin1(crypto::base64UrlEncode(crypto::sha256(verifier.toLatin1()), false));
}

std::optional<QString> emailFromIdToken(const std::optional<QString>& token) {
  if (!token) return std::nullopt;
  const QStringList parts = token->split(u'.');
  if (parts.size() < 2) return std::nullopt;
  // A JWT is header, payload and signature joined by dots; the claims sit in the second part.
  const auto payload = crypto::base64UrlDecode(QStringView(parts[1]));
  if (!payload) return std::nullopt;
  // Stateless makes a UTF-8 sequence cut off at the end count as an error instead of being kept
  // for a next call that does not come.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder(*payload);
  if (decoder.hasError()) return std::nullopt;
  // Text that is not JSON gives an empty object here, so the missing "email" ends in none like the
  // other failures.
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
  const QJsonValue email = doc.object().value(QStringLiteral("email"));
  if (!email.isString()) return std::nullopt;
  return email.toString();
}

// The secret store is held by reference and has to outlive this object, including its suspended
// coroutines.
GoogleAuth::GoogleAuth(SecretStore& secrets, Launcher launcher, GoogleClient client, GoogleEndpoints endpoints)
    : secrets_(secrets), launcher_(std::move(launcher)), client_(std::move(client)), endpoints_(std::move(endpoints)) {}

// Fills the members from the store without asking Google, so true does not tell whether the token
// is still accepted; that shows at the first renewal.
QCoro::Task<bool> GoogleAuth::loadGoogleTokens() {
  auto readSecretTask = secrets_.readSecret(kRefreshKey);
  refreshToken_ = co_await std::move(readSecretTask);
  auto readSecretTask2 = secrets_.readSecret(kEmailKey);
  accountEmail_ = co_await std::move(readSecretTask2);
  co_return refreshToken_.has_value();
}

// Members and store receive the new refresh token only after the exchange has delivered one, so a
// sign-in cancelled in the browser leaves an existing sign-in as it was.
QCoro::Task<> GoogleAuth::signInWithBrowser() {
  const QString verifier = randomUnreservedText(64);
  const QString state = randomUnreservedText(24);
  // Deleted later, never inside its own signal: the awaiters may still be unwinding.
  struct LaterDelete {
    void operator()(QObject* object) const { object->deleteLater(); }
  };
  std::unique_ptr<QTcpServer, LaterDelete> server(new QTcpServer);
  // Port 0 lets the system pick a free port. The redirect address needs that number, so listening
  // comes before the authorization URL is built, and the browser finds an open listener.
  if (!server->listen(QHostAddress::LocalHost, 0)) throw SyncConnectionError("loopback listener");
  const QString redirect = QStringLiteral("http://127.0.0.1:") + QString::number(server->serverPort());
  QUrl url = endpoints_.authorization;
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("client_id"), client_.id);
  query.addQueryItem(QStringLiteral("redirect_uri"), redirect);
  query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
  query.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid email ") + QLatin1String(kDriveAppDataScope));
  query.addQueryItem(QStringLiteral("code_challenge"), pkceChallenge(verifier));
  query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
  query.addQueryItem(QStringLiteral("state"), state);
  // Google hands out a refresh token for offline access, and for an account that has already
  // agreed it may leave it out unless consent is asked again. Without both items the check for
  // refresh_token below could fail on a second sign-in.
  query.addQueryItem(QStringLiteral("access_type"), QStringLiteral("offline"));
  query.addQueryItem(QStringLiteral("prompt"), QStringLiteral("consent"));
  url.setQuery(query);
  if (!launcher_ || !launcher_(url)) throw LocalizedError("브라우저를 열 수 없습니다");

  // Requests until the one with our state; an absolute cap on the whole wait,
  // and a bound on what one request may send.
  std::optional<QString> code;
  // Kept apart from code: a request with our state but no code, as when the user declines, ends
  // the wait too and leads to SignInCancelled.
  bool answered = false;
  const QDeadlineTimer deadline(loopbackWait);
  while (!answered && !deadline.hasExpired()) {
    // Short polls rather than a signal with a time-out: the wait must end by
    // the deadline, and a loopback sign-in needs no quicker answer.
    while (!server->hasPendingConnections() && !deadline.hasExpired()) {
      auto pause = QCoro::sleepFor(std::chrono::milliseconds(50));
      co_await std::move(pause);
    }
    QTcpSocket* socket = server->nextPendingConnection();
    // No connection here means that the deadline ended the polling.
    if (!socket) break;
    std::unique_ptr<QTcpSocket, LaterDelete> owned(socket);
    QByteArray head;
    bool complete = false;
    // A browser may open a connection and send nothing on it. Ten seconds without a full head give
    // up on such a connection, so it cannot use up the whole wait while the real redirect is
    // queued behind it.
    const QDeadlineTimer connectionTimer(std::chrono::seconds(10));
    while (!complete && head.size() <= loopbackRequestBytes && !deadline.hasExpired()) {
      if (owned->bytesAvailable() == 0) {
        if (owned->state() != QAbstractSocket::ConnectedState || connectionTimer.hasExpired()) break;
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(20));
        co_await std::move(pause);
        continue;
      }
      // Reads at most one byte past the limit: with 16384 allowed and 16000 held, up to 385 more.
      // That extra byte is what lets the loop condition notice an oversized head.
      head += owned->read(loopbackRequestBytes + 1 - head.size());
      // Searched in everything received so far, since the blank line may be split between two
      // reads.
      complete = head.contains("\r\n\r\n");
    }
    const auto request = complete ? parseLoopbackHead(head) : std::nullopt;
    // The random state ties the redirect to this sign-in. Other requests, such as one for a
    // favicon or one with a foreign state, get 404 and the wait goes on.
    if (request && request->query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == state) {
      const QString given = request->query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
      if (request->query.hasQueryItem(QStringLiteral("code")) && !given.isEmpty()) code = given;
      owned->write(httpAnswer(200, "text/html; charset=utf-8", signInPage(code.has_value())));
      answered = true;
    } else {
      owned->write(httpAnswer(404, {}, {}));
    }
    // Pushes the answer out before the socket is closed and handed to deleteLater at the end of
    // this pass.
    owned->flush();
    owned->disconnectFromHost();
  }
  // The listener is gone before the token exchange starts, so the port does not stay open during
  // that network wait.
  server->close();
  server.reset();
  if (!code) throw SignInCancelled();

  // The verifier must be the one whose hash went out as code_challenge, and the redirect must
  // equal the one in the authorization URL; otherwise the exchange is refused.
  const std::vector<std::pair<QString, QString>> fields{{QStringLiteral("code"), *code},
                                                        {QStringLiteral("code_verifier"), verifier},
                                                        {QStringLiteral("redirect_uri"), redirect},
                                                        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")}};
  auto exchange = tokenRequest(fields);
  const QJsonObject answer = co_await std::move(exchange);
  const QJsonValue refresh = answer.value(QStringLiteral("refresh_token"));
  if (!refresh.isString() || refresh.toString().isEmpty()) throw GoogleAuthExpired(localize("새로 고침 토큰을 받지 못했습니다"));
  refreshToken_ = refresh.toString();
  const QJsonValue idToken = answer.value(QStringLiteral("id_token"));
  accountEmail_ = emailFromIdToken(idToken.isString() ? std::optional<QString>(idToken.toString()) : std::nullopt);
  auto writeSecretTask = secrets_.writeSecret(kRefreshKey, *refreshToken_);
  co_await std::move(writeSecretTask);
  if (accountEmail_) {
    auto writeSecretTask2 = secrets_.writeSecret(kEmailKey, *accountEmail_);
    co_await std::move(writeSecretTask2);
  }
}

// Adds the client's id and secret to the caller's fields and posts them. On 200 the access token
// and its expiry are stored in members and the whole answer is returned, from which sign-in takes
// the refresh and id tokens. Other outcomes throw: SyncConnectionError without an HTTP answer,
// GoogleAuthExpired for invalid_grant, DriveError for the rest.
QCoro::Task<QJsonObject> GoogleAuth::tokenRequest(std::vector<std::pair<QString, QString>> fields) {
  std::vector<std::pair<QString, QString>> all{{QStringLiteral("client_id"), client_.id},
                                               {QStringLiteral("client_secret"), client_.secret}};
  all.insert(all.end(), fields.begin(), fields.end());
  QNetworkRequest request(endpoints_.token);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
  request.setTransferTimeout(static_cast<int>(requestTimeout.count()));
  const QByteArray body = formBody(all);
  std::unique_ptr<QNetworkReply> reply(http_.post(request, body));
  co_await reply.get();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // The status attribute is missing when no HTTP response arrived, as on a refused connection or a
  // time-out, and then converts to 0.
  if (status == 0) throw SyncConnectionError("Google token endpoint: " + reply->errorString().toStdString());
  const QByteArray answerBytes = reply->readAll();
  const QJsonDocument doc = QJsonDocument::fromJson(answerBytes);
  const QJsonObject object = doc.isObject() ? doc.object() : QJsonObject();
  if (status == 200) {
    cachedAccessToken_ = object.value(QStringLiteral("access_token")).toString();
    const qint64 lifetime = object.contains(QStringLiteral("expires_in"))
                                ? static_cast<qint64>(object.value(QStringLiteral("expires_in")).toDouble())
                                : 7200;
    // The token counts as expired a minute early, so one handed out does not run out on its way to
    // Drive: 3600 seconds are used as 3540, and a missing expires_in as 7140.
    expiry_ = QDateTime::currentDateTime().addSecs(lifetime - 60);
    co_return object;
  }
  // The grant itself is refused, so repeating the request would not help. With the tokens
  // forgotten, the next accessToken call fails at once without a request.
  if (object.value(QStringLiteral("error")).toString() == QLatin1String("invalid_grant")) {
    auto forgetGoogleTokensTask = forgetGoogleTokens();
    co_await std::move(forgetGoogleTokensTask);
    throw GoogleAuthExpired(object.value(QStringLiteral("error_description")).toString());
  }
  // Google's own description; never the request body, never a token.
  QString description = object.value(QStringLiteral("error_description")).toString();
  if (description.isEmpty()) description = object.value(QStringLiteral("error")).toString();
  // An answer that is not a JSON object, such as a proxy's HTML page, is quoted by its first 200
  // bytes.
  if (description.isEmpty()) description = QString::fromUtf8(answerBytes.left(200));
  throw DriveError(status, QStringLiteral("Google ") + QString::number(status) + QStringLiteral(": ") + description);
}

// Serves the cached token until expiry_. With force the cache is skipped, which is needed after a
// 401, when Drive has refused a token that still looks fresh here.
QCoro::Task<QString> GoogleAuth::accessToken(bool force) {
  if (!force && cachedAccessToken_ && QDateTime::currentDateTime() < expiry_) co_return *cachedAccessToken_;
  if (!refreshToken_) throw GoogleAuthExpired();
  const std::vector<std::pair<QString, QString>> fields{{QStringLiteral("refresh_token"), *refreshToken_},
                                                        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
  auto refreshing = tokenRequest(fields);
  co_await std::move(refreshing);
  co_return cachedAccessToken_.value_or(QString());
}

// The members are cleared before the first suspension, so code that runs while the store is
// working already sees the account signed out. expiry_ can stay, because accessToken also requires
// a cached token.
QCoro::Task<> GoogleAuth::forgetGoogleTokens() {
  accountEmail_.reset();
  cachedAccessToken_.reset();
  refreshToken_.reset();
  auto removeSecretTask = secrets_.removeSecret(kRefreshKey);
  co_await std::move(removeSecretTask);
  auto removeSecretTask2 = secrets_.removeSecret(kEmailKey);
  co_await std::move(removeSecretTask2);
}

QCoro::Task<> GoogleAuth::signOutGoogle() {
  // Copied first, as forgetting clears the member and the revocation still needs the value.
  const auto token = refreshToken_;
  auto forgetGoogleTokensTask2 = forgetGoogleTokens();
  co_await std::move(forgetGoogleTokensTask2);
  if (!token) co_return;
  try {
    QNetworkRequest request(endpoints_.revocation);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(static_cast<int>(requestTimeout.count()));
    const std::vector<std::pair<QString, QString>> fields{{QStringLiteral("token"), *token}};
    std::unique_ptr<QNetworkReply> reply(http_.post(request, formBody(fields)));
    // The reply's status is not looked at: the local sign-in is already gone, whatever Google
    // answers.
    co_await reply.get();
  } catch (...) {
    // Revocation is a courtesy: turning off works offline too.
  }
}

}  // namespace tarvene
