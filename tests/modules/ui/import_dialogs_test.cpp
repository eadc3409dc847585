// The questions before an import: name, text language and the right to use the file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/l10n/localize.h"
#include "core/ui/theme.h"
#include "modules/ui/import_dialogs.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// The dialog an asking task opened over parent, once it is there.
template <typename Dialog>
Dialog* openedDialog(QWidget& parent) {
  Dialog* dialog = nullptr;
  // The result of the wait is dropped: after a timeout dialog is still null, so callers have to
  // check it before use.
  test::waitUntil([&] { return (dialog = parent.findChild<Dialog*>()) != nullptr; });
  return dialog;
}

class ImportDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { setUiLang(UiLang::ko); }
  // Language and theme are shared by the whole program, so a test that changes them, such as
  // Screenshots, must not leave them to the next one.
  void TearDown() override {
    setUiLang(UiLang::ko);
    applyTheme(buildAppTheme(Brightness::light));
  }
};

TEST_F(ImportDialogsTest, ImportWaitsForTheAgreement) {
  ImportBibleDialog dialog(QStringLiteral("내 성경"), QStringLiteral("ko"));
  ModuleImportConsentDialog consent(QStringLiteral("NIV"));
  // Both dialogs keep the same rule: the button follows the box in both directions, so taking the
  // tick away locks the import again.
  for (auto [box, button] :
       {std::pair{dialog.agreeBox(), dialog.importButton()}, std::pair{consent.agreeBox(), consent.importButton()}}) {
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(button->isEnabled());
    box->setChecked(true);
    EXPECT_TRUE(button->isEnabled());
    box->setChecked(false);
    EXPECT_FALSE(button->isEnabled());
  }
  EXPECT_EQ(dialog.agreeBox()->objectName(), QStringLiteral("import-agree"));
  EXPECT_EQ(consent.agreeBox()->objectName(), QStringLiteral("module-import-agree"));
  // The import dialog builds its title from the proposed name, while the consent dialog shows the
  // text it was given unchanged.
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("내 성경 가져오기"));
  EXPECT_EQ(consent.windowTitle(), QStringLiteral("NIV"));
}

TEST_F(ImportDialogsTest, LanguageMenuAndItsFallback) {
  const auto languages = bibleTextLanguages();
  ASSERT_EQ(languages.size(), 17u);
  EXPECT_EQ(languages.front().code, QStringLiteral("ko"));
  EXPECT_EQ(languages.back().code, QStringLiteral("mul"));
  EXPECT_EQ(languages.back().label, QStringLiteral("그 밖의 말"));
  // A code from the list is selected as it stands; an unknown one ("xx") and an empty one both end
  // at "en".
  const std::pair<const char*, const char*> cases[] = {
      {"zh", "zh"}, {"ko", "ko"}, {"he", "he"}, {"xx", "en"}, {"", "en"}};
  for (const auto& [initial, shown] : cases) {
    ImportBibleDialog dialog(QString(), QString::fromLatin1(initial));
    EXPECT_EQ(dialog.languageField()->currentData().toString(), QString::fromLatin1(shown)) << initial;
  }
}

TEST_F(ImportDialogsTest, AnswerHasTheTrimmedNameAndTheChosenLanguage) {
  // Three spaces trim to an empty name, and the import is still accepted: a blank name does not
  // block the button, only the missing agreement does.
  ImportBibleDialog dialog(QStringLiteral("   "), QStringLiteral("en"));
  // findData gives -1 for a code that is not in the list, which would clear the selection and show
  // up in the language check below.
  dialog.languageField()->setCurrentIndex(dialog.languageField()->findData(QStringLiteral("de")));
  // Has to come before the click, because a disabled button ignores the mouse and the dialog would
  // have no answer.
  dialog.agreeBox()->setChecked(true);
  QTest::mouseClick(dialog.importButton(), Qt::LeftButton);
  ASSERT_TRUE(dialog.answer().has_value());
  EXPECT_EQ(dialog.answer()->name, QString());
  EXPECT_EQ(dialog.answer()->language, QStringLiteral("de"));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ImportDialogsTest, DismissingGivesNoAnswer) {
  QWidget parent;
  parent.show();
  // Starts with a value, so that an empty answer at the end proves the task assigned one.
  std::optional<BibleImportAnswer> answer = BibleImportAnswer{QStringLiteral("x"), QStringLiteral("x")};
  bool done = false;
  // The coroutine reaches its captures through this lambda object, so the lambda needs a name that
  // outlives the task; a temporary would be gone after the first suspension.
  auto asking = [&]() -> QCoro::Task<> {
    auto a = askImportBible(&parent, QStringLiteral("성경"), QStringLiteral("ko"));
    answer = co_await std::move(a);
    done = true;
  };
  // A QCoro task starts at once and runs to its first real suspension. The test then plays the
  // user while the task waits for the dialog.
  auto task = asking();
  auto* dialog = openedDialog<ImportBibleDialog>(parent);
  ASSERT_NE(dialog, nullptr);
  // The tick is set before the rejection to show that agreeing alone gives no answer; the import
  // button has to be pressed.
  dialog->agreeBox()->setChecked(true);
  dialog->reject();
  ASSERT_TRUE(test::waitUntil([&] { return done; }));
  EXPECT_FALSE(answer.has_value());

  // Starts as true for the same reason as the answer above: only a finished task can turn it to
  // false.
  bool agreed = true;
  bool consentDone = false;
  auto consenting = [&]() -> QCoro::Task<> {
    auto a = askModuleImportConsent(&parent, QStringLiteral("모듈 파일 가져오기"));
    agreed = co_await std::move(a);
    consentDone = true;
  };
  auto consentTask = consenting();
  auto* consent = openedDialog<ModuleImportConsentDialog>(parent);
  ASSERT_NE(consent, nullptr);
  // Closing the window, rather than pressing a button, has to count as a refusal too.
  consent->close();
  ASSERT_TRUE(test::waitUntil([&] { return consentDone; }));
  EXPECT_FALSE(agreed);
}

// The accepting path from end to end: the spaces around the name are gone by the time the awaiting
// code gets it, and the language is the preselected one, since the test does not touch the menu.
TEST_F(ImportDialogsTest, AnsweredThroughTheTask) {
  QWidget parent;
  parent.show();
  std::optional<BibleImportAnswer> answer;
  bool done = false;
  auto asking = [&]() -> QCoro::Task<> {
    auto a = askImportBible(&parent, QStringLiteral("  World English  "), QStringLiteral("zh"));
    answer = co_await std::move(a);
    done = true;
  };
  auto task = asking();
  auto* dialog = openedDialog<ImportBibleDialog>(parent);
  ASSERT_NE(dialog, nullptr);
  dialog->agreeBox()->setChecked(true);
  QTest::mouseClick(dialog->importButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return done; }));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->name, QStringLiteral("World English"));
  EXPECT_EQ(answer->language, QStringLiteral("zh"));
}

TEST_F(ImportDialogsTest, Screenshots) {
  for (const auto lang : {UiLang::ko, UiLang::en}) {
    for (const auto brightness : {Brightness::light, Brightness::dark}) {
      // Language and theme are set before the dialogs are built, so their texts and colours come
      // from this round. The suffix joins both, which keeps the four rounds from overwriting each
      // other's pictures.
      setUiLang(lang);
      applyTheme(buildAppTheme(brightness));
      const QString suffix =
          uiLangCode(lang) + (brightness == Brightness::dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
      ImportBibleDialog dialog(QStringLiteral("World English Bible"), uiLangCode(lang));
      // Ticked here and left open in the consent dialog below, so the pictures show the import
      // button both enabled and disabled.
      dialog.agreeBox()->setChecked(true);
      dialog.show();
      QApplication::processEvents();
      EXPECT_FALSE(test::grabScreenshot(dialog, QStringLiteral("import-bible-") + suffix).isEmpty());
      ModuleImportConsentDialog consent(lang == UiLang::ko ? QStringLiteral("개역개정")
                                                           : QStringLiteral("NIV (New International Version)"));
      consent.show();
      QApplication::processEvents();
      EXPECT_FALSE(test::grabScreenshot(consent, QStringLiteral("import-consent-") + suffix).isEmpty());
    }
  }
}

}  // namespace
}  // namespace tarvene
