// Google Drive sync through the program's own composition, against the
// project's loopback stand-in for Google: the first computer connects (the
// browser faked) and makes the key; the second sees the first as unreadable
// until that key is typed, then merges; a stalled server ends the round by its
// deadline and the next round works; "키를 잊었을 때" and "끄기" do what they say.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include "app_library.h"
#include "core/app_controller.h"
#include "core/ui/list_row.h"
#include "home/home_frame.h"
#include "journey_steps.h"
#include "sync_journey_steps.h"
#include "main_window.h"
#include "notes/note_store.h"
#include "support/fake_google.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "sync/google_sync.h"
#include "sync/secret_store.h"
#include "sync/sync_section.h"
#include "sync/sync_service.h"
#include "sync/sync_state.h"
#include "userdb/note_records.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

// The browser the launcher would open: it goes straight to the loopback redirect with the code.
void consentInBrowser(QNetworkAccessManager& http, const QUrl& authorization, const QString& code) {
  const QUrlQuery asked(authorization);
  QUrl redirect(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
  QUrlQuery answer;
  answer.addQueryItem(QStringLiteral("code"), code);
  answer.addQueryItem(QStringLiteral("state"), asked.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
  redirect.setQuery(answer);
  QNetworkReply* reply = http.get(QNetworkRequest(redirect));
  QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

bool connectThroughBrowser(QWidget& section, QNetworkAccessManager& http) {
  auto& launcher = *test::fakes().urls;
  const int before = launcher.opened.size();
  QPushButton* connect = journey::pressable(section, "sync-google-connect");
  if (!connect) return false;
  connect->click();
  if (!test::waitUntil([&] { return launcher.opened.size() > before; })) return false;
  consentInBrowser(http, launcher.opened.back(), QStringLiteral("fake-code"));
  return true;
}

bool settled(AppController& c) { return !c.syncRunning && !syncState(c).exclusive; }

void answerDialog(QWidget& window, bool tick = false) {
  QDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (dialog = journey::shownChild<QDialog>(window, "sync-confirm")); }));
  if (tick) dialog->findChild<QCheckBox*>(QStringLiteral("sync-confirm-check"))->setChecked(true);
  dialog->findChild<QPushButton*>(QStringLiteral("sync-confirm-yes"))->click();
}

TEST(JourneyGoogleSync, TwoComputersShareOneKeyThroughDrive) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  test::FakeGoogle google;
  google.useForProgram();
  qputenv("TARVENE_GOOGLE_CLIENT_ID", "journey-client");
  QNetworkAccessManager browser;
  QTemporaryDir root;
  const QString first = QDir(root.path()).filePath(QStringLiteral("laptop"));
  const QString second = QDir(root.path()).filePath(QStringLiteral("desktop"));
  QString firstKey;

  journey::useSyncDevice(first);
  {
    MainWindow window;
    HomeFrame* frame = journey::startProgram(window);
    ASSERT_TRUE(journey::installFromWelcome(window, frame));
    AppController& c = frame->controller();
    Note note = initNote();
    note.uid = QStringLiteral("6161616161616161");
    note.title = QStringLiteral("Drive로 건너간 노트");
    saveNoteWithRefs(c, note);
    SyncSection* section = journey::openSyncSection(window);
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(connectThroughBrowser(*section, browser));
    ASSERT_TRUE(test::waitUntil([&] { return settled(c) && syncState(c).lastSyncAt.has_value(); }, 30000))
        << c.syncMessage.value_or(QString()).toStdString();
    EXPECT_EQ(connectedDriveAccount(c), QStringLiteral("person@example.com"));
    // Its sealed file is on Drive; the vault holds the grant, not in the clear.
    const QString own = QStringLiteral("tarvene-sync-") + *c.deviceId + QStringLiteral(".enc");
    ASSERT_EQ(google.filesNamed(own).size(), 1u);
    EXPECT_TRUE(google.filesNamed(own)[0].bytes.startsWith("TVS1"));
    EXPECT_FALSE(test::readFile(QDir(c.supportDir).filePath(QStringLiteral("tarvene_vault.json"))).contains("fake-refresh"));
    // The key card starts masked; the eye shows the key.
    // The card is rebuilt from the sync notice, which can land after the
    // state above on a busy machine.
    QLabel* code = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (code = journey::shownChild<QLabel>(*section, "sync-key-code")) != nullptr; }));
    EXPECT_EQ(code->text(), QStringLiteral("****-****-****-****-****"));
    journey::pressable<QToolButton>(*section, "sync-key-reveal")->click();
    ASSERT_TRUE(test::waitUntil([&] {
      code = journey::shownChild<QLabel>(*section, "sync-key-code");
      return code && !code->text().startsWith(u'*');
    }));
    firstKey = code->text();
    EXPECT_EQ(normalizeSyncKey(firstKey).has_value(), true) << firstKey.toStdString();
    EXPECT_EQ(firstKey, *shownSyncKey(c));
    test::grabScreenshot(*section, QStringLiteral("journey-google-sync-first"));
  }

  journey::useSyncDevice(second);
  {
    MainWindow window;
    HomeFrame* frame = journey::startProgram(window);
    ASSERT_TRUE(journey::installFromWelcome(window, frame));
    AppController& c = frame->controller();
    SyncSection* section = journey::openSyncSection(window);
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(connectThroughBrowser(*section, browser));
    // The first computer's file is sealed with a key this one lacks: no key is made, the entry asks for it.
    ASSERT_TRUE(test::waitUntil([&] { return needsSyncKeyEntry(c) && settled(c); }, 30000));
    EXPECT_FALSE(shownSyncKey(c));
    QLineEdit* field = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (field = journey::shownChild<QLineEdit>(window, "sync-key-input")); }));
    test::grabScreenshot(*section, QStringLiteral("journey-google-sync-key-entry"));

    // A wrong key of the right shape is refused and the text stays for correction.
    const QString wrong = QStringLiteral("ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ");
    QTest::keyClicks(field, wrong);
    journey::pressable(*section, "sync-key-submit")->click();
    QLabel* message = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (message = journey::shownChild<QLabel>(*section, "sync-key-message")); }, 20000));
    EXPECT_EQ(message->text(), QStringLiteral("다른 기기의 키와 맞지 않습니다. 다시 확인해 주세요."));
    field = journey::shownChild<QLineEdit>(window, "sync-key-input");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), wrong);

    // The first computer's key, typed in lower case with blanks, opens its file and merges it.
    field->clear();
    QTest::keyClicks(field, firstKey.toLower().replace(u'-', u' '));
    EXPECT_EQ(field->text(), firstKey.toUpper().replace(u'-', u' '));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil(
        [&] { return settled(c) && !needsSyncKeyEntry(c) && c.userDatabase->findNoteByUid(QStringLiteral("6161616161616161")); },
        30000))
        << c.syncMessage.value_or(QString()).toStdString();
    EXPECT_EQ(shownSyncKey(c), firstKey);
    ASSERT_TRUE(test::waitUntil([&] { return !journey::shownChild<QLineEdit>(window, "sync-key-input"); }));

    // A stalled server: the round ends within its deadline with the connection message, and the next one works.
    syncState(c).driveRequestTimeout = std::chrono::milliseconds(800);
    syncState(c).roundDeadline = std::chrono::milliseconds(3000);
    google.stalled = true;
    QElapsedTimer stall;
    stall.start();
    journey::pressable(*section, "sync-google-now")->click();
    ASSERT_TRUE(test::waitUntil([&] { return settled(c) && c.syncMessage.has_value(); }, 15000));
    EXPECT_LT(stall.elapsed(), 8000);
    EXPECT_EQ(*c.syncMessage, QStringLiteral("인터넷에 연결되어 있지 않습니다. 연결되면 다시 맞춥니다."));
    google.stalled = false;
    journey::pressable(*section, "sync-google-now")->click();
    ASSERT_TRUE(test::waitUntil([&] { return settled(c) && !c.syncMessage.has_value(); }, 15000));

    // "키를 잊었을 때": Drive emptied and refilled by this device under a new key.
    journey::pressable(*section, "sync-google-new-key")->click();
    answerDialog(window);
    ASSERT_TRUE(test::waitUntil([&] { return settled(c) && shownSyncKey(c) && *shownSyncKey(c) != firstKey; }, 30000));
    ASSERT_TRUE(test::waitUntil([&] { return settled(c) && google.files.size() == 1u; }, 30000));
    EXPECT_EQ(google.files.begin()->second.name, QStringLiteral("tarvene-sync-") + *c.deviceId + QStringLiteral(".enc"));

    // "끄기" with the Drive files: signed out, no key, nothing left on Drive; the notes stay here.
    journey::pressable(*section, "sync-google-off")->click();
    answerDialog(window, true);
    ASSERT_TRUE(test::waitUntil([&] { return settled(c) && currentSyncMode(c) == SyncMode::off; }, 30000));
    EXPECT_TRUE(google.files.empty());
    EXPECT_TRUE(google.revoked.contains(QStringLiteral("fake-refresh")));
    EXPECT_FALSE(shownSyncKey(c));
    EXPECT_EQ(test::await(c.secretStore->readSecret(QStringLiteral("sync.key"))), std::nullopt);
    EXPECT_EQ(test::await(c.secretStore->readSecret(QStringLiteral("google.refresh"))), std::nullopt);
    EXPECT_TRUE(c.userDatabase->findNoteByUid(QStringLiteral("6161616161616161")));
    ASSERT_NE(journey::pressable(*section, "sync-google-connect"), nullptr);
  }
}

}  // namespace
}  // namespace tarvene
