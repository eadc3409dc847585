// The detail page: attachments, favourite, deleting; its screenshots.
#include "notes/sermons/sermon_detail_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/theme.h"
#include "notes/attached_store_links.h"
#include "notes/sermons/sermon_archive.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "userdb/userdb_fixture.h"

namespace tarvene::test {
namespace {

// Gives the detail page a controller over the test's database, with fake plugins in place of the
// system's file dialogs. Tests call addSermon() before they build a page for s1.
class SermonDetailTest : public UserDbTest {
 protected:
  void SetUp() override {
    attachSermonStore();
    UserDbTest::SetUp();
    controller = std::make_shared<AppController>();
    controller->userDatabase = userDb;
    fakes = installFakePlugins();
  }
  void TearDown() override {
    // The controller shares ownership of the user database, so its share is released before the
    // base tears down.
    controller.reset();
    UserDbTest::TearDown();
    attachedStoreLinks().sermons = nullptr;
  }
  SermonStore& store() { return *sermonStoreOf(userDb.get()); }
  // Stores s1 with its two files in one language. It may be called again: the sermon is
  // overwritten under the same uid.
  void addSermon(bool english) {
    Sermon s;
    s.uid = "s1";
    s.title = english ? "The Love of God" : "하나님의 사랑";
    s.date = "2026-01-04";
    s.author = english ? "Grace Kim" : "김은혜";
    s.category = english ? "Sunday" : "주일";
    s.reference = english ? "John 3:16" : "요 3:16";
    s.memo = english ? "Preached at the morning service" : "주일 오전 예배";
    s.external = true;
    s.created = s.updated = at(9);
    store().saveSermon(s);
    // The plain INSERTs below reuse f1 and f2, so the rows of an earlier call have to go first.
    userDb->execute("DELETE FROM sermon_files");
    userDb->execute("INSERT INTO sermon_files VALUES ('f1', 's1', ?, ?, ?)",
                    QString(english ? "outline.pdf" : "설교 개요.pdf"), QByteArray(1536, 'x'), text(at(9)));
    userDb->execute("INSERT INTO sermon_files VALUES ('f2', 's1', ?, ?, ?)",
                    QString(english ? "slides.pptx" : "발표 자료.pptx"), QByteArray(52'428'800, 'y'), text(at(10)));
  }
  // Presses the delete button of the next confirmation that opens.
  void confirmNextDialog() {
    // Must be called before the click that opens the dialog. The dialog's own event loop keeps
    // that click from returning, and the zero timer fires inside this loop, where the box is
    // already among the top-level widgets. Only a button with the accept role is pressed, so a
    // cancel button is left alone.
    QTimer::singleShot(0, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w))
          for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::AcceptRole) b->click();
    });
  }
  std::shared_ptr<AppController> controller;
  FakePlugins fakes;
};

TEST_F(SermonDetailTest, ShowsSizesAndDeletesAnAttachmentAfterConfirming) {
  addSermon(false);
  SermonDetailPage page(controller, "s1");
  QStringList labels;
  for (auto* l : page.findChildren<QLabel*>()) labels << l->text();
  // The sizes come from the stored bytes: 1536 / 1024 gives 1.50 and 52,428,800 / 1024 gives
  // 51200.00.
  EXPECT_TRUE(labels.contains("1.50 KB"));
  EXPECT_TRUE(labels.contains("51200.00 KB"));
  auto* card = page.findChild<QWidget*>("sermon-file-f1");
  ASSERT_TRUE(card);
  confirmNextDialog();
  card->findChild<QAbstractButton*>("sermon-file-delete")->click();
  // The click returns only once the dialog has been answered, so the result can be read at once:
  // f2 is left and f1 has a tombstone.
  EXPECT_EQ(store().listSermonFiles("s1").size(), 1u);
  EXPECT_TRUE(store().sermonTombstoneTime("file", "f1"));
}

TEST_F(SermonDetailTest, SavingACopyWritesTheBytesWhereTheUserChose) {
  addSermon(false);
  QTemporaryDir out;
  // Queues the path that the fake save dialog will answer with; it has to be there before the
  // button is clicked.
  fakes.fileDialogs->saveAnswers.push_back(out.filePath("copy.pdf"));
  SermonDetailPage page(controller, "s1");
  page.findChild<QWidget*>("sermon-file-f1")->findChild<QAbstractButton*>("sermon-file-save")->click();
  // Comparing all 1536 bytes shows that the stored content arrived whole, not just that a file was
  // made.
  EXPECT_EQ(readFile(out.filePath("copy.pdf")), QByteArray(1536, 'x'));
}

// An unknown uid must still give a usable page: the title label exists but is empty, and a message
// stands where the sermon would be.
TEST_F(SermonDetailTest, AMissingSermonSaysSo) {
  SermonDetailPage page(controller, "none");
  // The header keeps its way back and shows no title.
  ASSERT_NE(page.findChild<QLabel*>("sermon-detail-title"), nullptr);
  EXPECT_EQ(page.findChild<QLabel*>("sermon-detail-title")->text(), QString());
  QStringList texts;
  for (const QLabel* label : page.findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("설교안을 찾을 수 없습니다."))) << texts.join(", ").toStdString();
}

TEST_F(SermonDetailTest, Screenshots) {
  for (auto lang : {UiLang::ko, UiLang::en}) {
    setUiLang(lang);
    addSermon(lang == UiLang::en);
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      // The theme is applied before the page is built, so the page is made under the brightness
      // its picture is named after.
      applyTheme(buildAppTheme(brightness));
      SermonDetailPage page(controller, "s1");
      page.resize(1000, 760);
      page.show();
      QApplication::processEvents();
      EXPECT_FALSE(grabScreenshot(page, QStringLiteral("sermon-detail-%1_%2")
                                            .arg(uiLangCode(lang))
                                            .arg(brightness == Brightness::dark ? "dark" : "light"))
                       .isEmpty());
    }
  }
  // Language and theme would otherwise stay English and dark for the tests that follow.
  setUiLang(UiLang::ko);
  applyTheme(buildAppTheme(Brightness::light));
}

}  // namespace
}  // namespace tarvene::test
