/*
 * Runs browser sign-in, token renewal and Drive file access against a local fake server, so no
 * real account is needed. A consent URL goes from GoogleAuth to FakeBrowser, which answers on the
 * loopback redirect; DriveClient then asks GoogleAuth for an access token through a callback. The
 * tests script both fakes through their public fields, run client calls to their end with
 * test::await, and read back the forms, requests and files the server recorded. Tests that use
 * Drive sign in first, as the requests need a token.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include "core/crypto/crypto.h"
#include "support/fake_google.h"
#include "support/test_support.h"
#include "sync/drive_client.h"
#include "sync/google_auth.h"
#include "sync/google_sync.h"
#include "sync/secret_store.h"

namespace tarvene {
namespace {

// A browser that goes to the loopback redirect with what the user's consent would bring.
struct FakeBrowser {
  QNetworkAccessManager http;
  QList<QUrl> opened;
  std::vector<QUrlQuery> visits;  // each one a request to the redirect
  bool launch(const QUrl& url) {
    opened << url;
    const QUrlQuery query(url);
    const QUrl redirect(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // Queued rather than sent here, so launch() returns first and the visits go out from the event
    // loop while the caller waits for them. The list is read when the timer fires, and the
    // captured this means the browser has to live until then.
    QTimer::singleShot(0, [this, redirect, state] {
      // Taken by value: filling in the state must not change visits, or a later sign-in would send
      // this one's state.
      for (QUrlQuery visit : visits) {
        // A state of $state stands for the one in the consent URL; a visit with another state,
        // such as wrong, or with none goes out as written.
        if (visit.hasQueryItem(QStringLiteral("state")) && visit.queryItemValue(QStringLiteral("state")) == QLatin1String("$state"))
          visit.removeAllQueryItems(QStringLiteral("state")), visit.addQueryItem(QStringLiteral("state"), state);
        QUrl target = redirect;
        target.setQuery(visit);
        http.get(QNetworkRequest(target));
      }
    });
    return true;
  }
};

class GoogleSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    secrets = std::make_unique<SecretStore>(dir.path(), keyFileSource(dir.path()));
    GoogleEndpoints endpoints;
    endpoints.authorization = google.base().resolved(QUrl(QStringLiteral("/o/oauth2/v2/auth")));
    endpoints.token = google.base().resolved(QUrl(QStringLiteral("/token")));
    endpoints.revocation = google.base().resolved(QUrl(QStringLiteral("/revoke")));
    endpoints.api = google.base();
    auth = std::make_unique<GoogleAuth>(
        *secrets, [this](const QUrl& url) { return browser.launch(url); },
        GoogleClient{QStringLiteral("client-id"), QStringLiteral("client-secret")}, endpoints);
    // The lambda looks up auth at each call, so SetUp has to create it before the first request.
    // force is passed on so that a retry can ask for a new token instead of the one held.
    drive = std::make_unique<DriveClient>(google.base(), [this](bool force) { return auth->accessToken(force); });
    drive->retryStep = std::chrono::milliseconds(50);
  }
  void signIn() {
    browser.visits = {QUrlQuery(QStringLiteral("code=fake-code&state=$state"))};
    test::await(auth->signInWithBrowser());
  }
  // Members are destroyed in reverse order: drive goes before the auth its callback uses, auth
  // before the secrets it was given, and the fakes and the folder last.
  QTemporaryDir dir;
  test::FakeGoogle google;
  FakeBrowser browser;
  std::unique_ptr<SecretStore> secrets;
  std::unique_ptr<GoogleAuth> auth;
  std::unique_ptr<DriveClient> drive;
};

TEST_F(GoogleSyncTest, SignInUsesPkceAndStateAndKeepsTheGrantInTheVault) {
  // An icon request and a forged state first: both get 404 and the wait goes on.
  browser.visits = {QUrlQuery(QStringLiteral("x=favicon")), QUrlQuery(QStringLiteral("code=forged&state=wrong")),
                    QUrlQuery(QStringLiteral("code=fake-code&state=$state"))};
  test::await(auth->signInWithBrowser());
  ASSERT_EQ(browser.opened.size(), 1);
  const QUrlQuery asked(browser.opened[0]);
  EXPECT_EQ(asked.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
  EXPECT_TRUE(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded).startsWith(QStringLiteral("http://127.0.0.1:")));
  EXPECT_EQ(asked.queryItemValue(QStringLiteral("access_type")), QStringLiteral("offline"));
  // The verifier sent with the code hashes to the challenge the browser carried.
  ASSERT_EQ(google.tokenForms.size(), 1);
  // A single form also shows that the forged code was not sent on for a token.
  const QUrlQuery form(google.tokenForms[0]);
  const QString verifier = form.queryItemValue(QStringLiteral("code_verifier"), QUrl::FullyDecoded);
  EXPECT_EQ(verifier.size(), 64);
  EXPECT_EQ(pkceChallenge(verifier), asked.queryItemValue(QStringLiteral("code_challenge")));
  EXPECT_EQ(form.queryItemValue(QStringLiteral("code")), QStringLiteral("fake-code"));
  EXPECT_EQ(auth->accountEmail(), QStringLiteral("person@example.com"));
  EXPECT_EQ(test::await(secrets->readSecret(QStringLiteral("google.refresh"))), QStringLiteral("fake-refresh"));
  // The access token lives the server's lifetime less a minute.
  EXPECT_NEAR(QDateTime::currentDateTime().secsTo(auth->expiry()), 3540, 5);
}

TEST_F(GoogleSyncTest, ADeclinedConsentIsACancelAndAWaitHasAnEnd) {
  browser.visits = {QUrlQuery(QStringLiteral("error=access_denied&state=$state"))};
  EXPECT_THROW(test::await(auth->signInWithBrowser()), SignInCancelled);
  // With no visits the browser opens but nothing comes back, so the 300 ms wait is what ends the
  // sign-in; the 5 s bound leaves room for a slow machine.
  browser.visits = {};
  auth->loopbackWait = std::chrono::milliseconds(300);
  QElapsedTimer timer;
  timer.start();
  EXPECT_THROW(test::await(auth->signInWithBrowser()), SignInCancelled);
  EXPECT_LT(timer.elapsed(), 5000);
}

TEST(GoogleIdToken, EmailOnlyFromAWellFormedPayload) {
  // The payload is the middle of three parts joined by dots; one part alone, or a middle that is
  // not base64url, gives no address and does not throw.
  const QString payload = QString::fromLatin1(crypto::base64UrlEncode(R"({"email":"a@b.c"})"));
  EXPECT_EQ(emailFromIdToken(QStringLiteral("h.") + payload + QStringLiteral(".s")), QStringLiteral("a@b.c"));
  EXPECT_EQ(emailFromIdToken(QStringLiteral("onepart")), std::nullopt);
  EXPECT_EQ(emailFromIdToken(QStringLiteral("h.!!!.s")), std::nullopt);
  EXPECT_EQ(emailFromIdToken(std::nullopt), std::nullopt);
}

TEST_F(GoogleSyncTest, RetriesFollowTheStatus) {
  signIn();
  struct Case {
    const char* what;
    std::deque<int> forced;
    int failsWith;  // 0: succeeds
    int requests;
  };
  // Each forced status answers one request. {429} gives a failure and a success, so 2 requests;
  // three 503s use up the tries and the third is reported; a second 401 ends the call, as a new
  // token did not help.
  const Case cases[] = {
      {"429 then fine", {429}, 0, 2},
      {"503 three times", {503, 503, 503}, 503, 3},
      {"401 once, then a forced token", {401}, 0, 2},
      {"401 twice", {401, 401}, 401, 2},
      {"404 is not retried", {404}, 404, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    google.forcedStatuses = c.forced;
    const int before = google.count(QStringLiteral("GET /drive/v3/files"));
    try {
      test::await(drive->list());
      // Reached when list() returned, which is wrong for a row with a nonzero failsWith; a row
      // with 0 that throws fails in the handler on the status.
      EXPECT_EQ(c.failsWith, 0);
    } catch (const DriveError& e) {
      EXPECT_EQ(e.status(), c.failsWith);
      EXPECT_EQ(e.message(), QStringLiteral("forced"));
    }
    EXPECT_EQ(google.count(QStringLiteral("GET /drive/v3/files")) - before, c.requests);
  }
}

TEST_F(GoogleSyncTest, AnExpiredTokenIsRenewedOnce) {
  signIn();
  test::await(drive->list());
  google.validAccessTokens.clear();  // the server forgot every access token
  const int before = google.tokenForms.size();
  EXPECT_NO_THROW(test::await(drive->list()));
  EXPECT_EQ(google.tokenForms.size(), before + 1);
  // A revoked grant forgets the sign-in.
  google.validAccessTokens.clear();
  // Access tokens are cleared again as well, since a valid one would let list() succeed without
  // trying the revoked grant.
  google.revoked << google.refreshToken;
  EXPECT_THROW(test::await(drive->list()), GoogleAuthExpired);
  EXPECT_EQ(auth->refreshToken(), std::nullopt);
  EXPECT_EQ(test::await(secrets->readSecret(QStringLiteral("google.refresh"))), std::nullopt);
}

TEST_F(GoogleSyncTest, DuplicatesGoAndWritesPatchThenCreate) {
  signIn();
  const QString older = google.addFile(QStringLiteral("tarvene-sync-a.enc"), "old", QStringLiteral("2026-01-01T00:00:00.000Z"));
  google.addFile(QStringLiteral("tarvene-sync-a.enc"), "new", QStringLiteral("2026-02-01T00:00:00.000Z"));
  // Two files share the name; the listing keeps the one with the later time and deletes the other
  // on the server.
  const auto entries = test::await(drive->list());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(google.files.contains(older));
  EXPECT_EQ(test::await(drive->read(entries[0])), QByteArray("new"));

  // A known file is patched in place; one deleted since the listing is created anew.
  test::await(drive->write(QStringLiteral("tarvene-sync-a.enc"), "patched"));
  ASSERT_EQ(google.filesNamed(QStringLiteral("tarvene-sync-a.enc")).size(), 1u);
  EXPECT_EQ(google.filesNamed(QStringLiteral("tarvene-sync-a.enc"))[0].bytes, QByteArray("patched"));
  google.files.clear();
  test::await(drive->write(QStringLiteral("tarvene-sync-a.enc"), "created"));
  ASSERT_EQ(google.filesNamed(QStringLiteral("tarvene-sync-a.enc")).size(), 1u);
  EXPECT_EQ(google.filesNamed(QStringLiteral("tarvene-sync-a.enc"))[0].bytes, QByteArray("created"));
  // The new id is cached: the next write patches it instead of creating a second file.
  test::await(drive->write(QStringLiteral("tarvene-sync-a.enc"), "again"));
  ASSERT_EQ(google.filesNamed(QStringLiteral("tarvene-sync-a.enc")).size(), 1u);
  EXPECT_EQ(google.filesNamed(QStringLiteral("tarvene-sync-a.enc"))[0].bytes, QByteArray("again"));
  // Reading what the listing did not show is a missing file, not a network failure.
  EXPECT_THROW(test::await(drive->read({QStringLiteral("tarvene-sync-zz.enc"), {}, {}, {}})), SyncFileSystemError);
  test::await(drive->remove(QStringLiteral("tarvene-sync-gone.enc")));  // silent
}

TEST_F(GoogleSyncTest, AStalledServerEndsTheRequestAndTheRound) {
  signIn();
  google.stalled = true;
  drive->requestTimeout = std::chrono::milliseconds(400);
  QElapsedTimer timer;
  timer.start();
  EXPECT_THROW(test::await(drive->list()), SyncConnectionError);
  EXPECT_LT(timer.elapsed(), 5000);
  // Past the round's deadline nothing more is sent.
  google.stalled = false;
  drive->setDeadline(QDeadlineTimer(0));
  // An unchanged count shows the error came before sending: QDeadlineTimer(0) has already expired.
  const int before = google.requests.size();
  EXPECT_THROW(test::await(drive->list()), SyncConnectionError);
  EXPECT_EQ(google.requests.size(), before);
}

}  // namespace
}  // namespace tarvene
