// The ways a sermon is added or changed through its screens: the info dialog
// and its date rule, document import, taking a note, a new sermon with its
// note, and the detail page's information and "파일 추가".
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <map>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "notes/attached_store_links.h"
#include "notes/note_store.h"
#include "notes/notes_fixture.h"
#include "notes/sermons/sermon_archive.h"
#include "notes/sermons/sermon_archive_page.h"
#include "notes/sermons/sermon_detail_page.h"
#include "notes/sermons/sermon_import.h"
#include "notes/sermons/sermon_info_dialog.h"
#include "notes/sermons/sermon_note_picker.h"
#include "notes/ui/note_editor_page.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "userdb/userdb_fixture.h"

namespace tarvene::test {
namespace sermon_flows {

// The shown dialog (or page window) of that type over `root`, waited for.
template <typename T>
T* shownDialog(QWidget& root) {
  // Stays null when the wait gives up, so callers assert the returned pointer before they use it.
  T* found = nullptr;
  waitUntil([&] {
    // findChildren looks through all descendants but not at root itself, so a dialog can be passed
    // as root to find the picker it opened. The loop does not stop at the first hit: with several
    // visible matches the last in the list is returned.
    for (T* d : root.findChildren<T*>())
      if (d->isVisible()) found = d;
    return found != nullptr;
  });
  return found;
}

// The task is taken by value and so lives in this coroutine's frame until it ends. The flag is a
// raw pointer and must outlive the flow. If the task throws, the flag is not set and the waiting
// test fails on its timeout.
QCoro::Task<> markDone(QCoro::Task<> task, bool* done) {
  co_await std::move(task);
  *done = true;
}

// Clears the flag before the flow starts, so that one flag can serve several flows in a row. The
// call returns once the flow is suspended, which lets the test work the dialog and then wait for
// the flag.
void runFlow(QCoro::Task<> task, bool& done) {
  done = false;
  spawn(markDone(std::move(task), &done));
}

// Fields go by number: 0 title, 1 author, 2 date, 3 category, 4 reference, 5 source, 6 memo. A key
// without a line edit must belong to a plain text edit, since that pointer is used unchecked.
void fill(SermonInfoDialog& dialog, int field, const QString& text) {
  const QString key = QStringLiteral("sermon-field-%1").arg(field);
  if (auto* line = dialog.findChild<QLineEdit*>(key))
    line->setText(text);
  else
    dialog.findChild<QPlainTextEdit*>(key)->setPlainText(text);
}

// Asks isHidden rather than isVisible because some tests call save() on a dialog they have not
// shown, where isVisible would be false even for an error label that has been switched on.
QString errorOf(SermonInfoDialog& dialog, int field) {
  auto* label = dialog.findChild<QLabel*>(QStringLiteral("sermon-field-error-%1").arg(field));
  return label && !label->isHidden() ? label->text() : QString();
}

// Links the note "n1" without creating it; a test that needs the note stores it itself. Both times
// are at(9), so a later stamp shows up.
Sermon sampleSermon() {
  Sermon s;
  s.uid = "s1";
  s.title = "은혜";
  s.date = "2026-01-04";
  s.note = "n1";
  s.favorite = true;
  s.created = s.updated = at(9);
  return s;
}

// Gives each test a user database with the sermon store, a controller that shares this database,
// and fake plugins whose file dialog is answered from a queue. No test here needs a real file
// dialog.
class SermonFlowsTest : public UserDbTest {
 protected:
  void SetUp() override {
    // The sermon link is set before the base set-up and cleared after the base tear-down, so it is
    // there for as long as the base fixture works with the database.
    attachSermonStore();
    UserDbTest::SetUp();
    controller = std::make_shared<AppController>();
    controller->userDatabase = userDb;
    fakes = installFakePlugins();
  }
  void TearDown() override {
    // The messenger is shared by the whole process; a message left showing could be read by the
    // next test's snack().
    appMessenger().hideCurrent();
    // The controller holds its own share of the database, so it has to go before the base fixture
    // takes the database down.
    controller.reset();
    UserDbTest::TearDown();
    attachedStoreLinks().sermons = nullptr;
  }
  SermonStore& store() { return *sermonStoreOf(userDb.get()); }
  // Gives an empty string when no message is showing, so a missing message fails as a plain text
  // mismatch instead of a null access.
  QString snack() { return appMessenger().current() ? appMessenger().current()->text() : QString(); }
  // Sets both times to the given one. Tests rely on it for the order of the picker's rows and to
  // see whether a note was written again.
  void note(const QString& uid, const QString& title, const QString& body, const QDateTime& updated) {
    Note n = initNote();
    n.uid = uid;
    n.title = title;
    n.body = body;
    n.created = n.updated = updated;
    userDb->writeNoteRow(n, {});
  }
  // Writes into the fixture's temporary folder, which is removed with the fixture, and returns the
  // full path to be used as a file dialog answer.
  QString file(const QString& name, const QByteArray& bytes) {
    const QString path = files.filePath(name);
    writeFile(path, bytes);
    return path;
  }

  std::shared_ptr<AppController> controller;
  FakePlugins fakes;
  QTemporaryDir files;
  // Handed to runFlow by reference, so it belongs to the fixture and outlives the page and dialog
  // of a single round.
  bool done = false;
};

// The form must be exact: 2024-02-29 passes as a leap day while 2023-02-29 does not, and 2024-1-01
// fails for its one-digit month. Spaces around the date are forgiven, and year 0 is refused.
TEST_F(SermonFlowsTest, DateFieldAcceptsOnlyRealDatesWrittenYyyyMmDd) {
  const std::pair<const char*, bool> cases[] = {
      {"2024-02-29", true},  {" 2024-05-01 ", true}, {"0999-12-31", true}, {"2023-02-29", false},
      {"2024-13-01", false}, {"2024-1-01", false},   {"20240101", false},  {"2024-01-01T10:00", false},
      {"", false},           {"0000-01-01", false},
  };
  for (const auto& [date, valid] : cases) {
    // A new dialog for each case, so that neither an error nor a result carries over from the case
    // before.
    SermonInfoDialog dialog(sampleSermon(), true);
    fill(dialog, 2, QString::fromUtf8(date));
    EXPECT_EQ(dialog.save(), valid) << date;
    EXPECT_EQ(errorOf(dialog, 2), valid ? QString() : QStringLiteral("날짜를 YYYY-MM-DD 형식으로 입력해 주세요."))
        << date;
    if (valid) {
      EXPECT_EQ(dialog.result()->date, QString::fromUtf8(date).trimmed());
    } else {
      EXPECT_FALSE(dialog.result());
    }
  }
}

TEST_F(SermonFlowsTest, SavingTrimsTheFieldsAndPassesIdentityThrough) {
  SermonInfoDialog blank(sampleSermon(), false);
  // Three spaces trim down to nothing, so they count as a missing title.
  fill(blank, 0, "   ");
  EXPECT_FALSE(blank.save());
  EXPECT_EQ(errorOf(blank, 0), QStringLiteral("제목을 입력해 주세요."));

  // Moves the clock past the sample's at(9), which makes the kept creation time and the new update
  // time tell apart at the end of the test.
  clock->setNow(at(15));
  SermonInfoDialog dialog(sampleSermon(), false);
  // The index is the field number. The memo is trimmed as a whole: the line break between its two
  // lines stays, while the space and line break at its end go.
  const QString values[7] = {"  새 제목 ", " 김목사 ", "2024-05-01",          " 주일 ",
                             " 요 3:16 ",  " 교회 ",   " 첫째 줄\n둘째 줄 \n"};
  for (int i = 0; i < 7; ++i) fill(dialog, i, values[i]);
  dialog.findChild<QAbstractButton*>("sermon-kind-external")->click();
  ASSERT_TRUE(dialog.save());
  const Sermon& s = *dialog.result();
  EXPECT_EQ(s.title, QStringLiteral("새 제목"));
  EXPECT_EQ(s.author, QStringLiteral("김목사"));
  EXPECT_EQ(s.category, QStringLiteral("주일"));
  EXPECT_EQ(s.reference, QStringLiteral("요 3:16"));
  EXPECT_EQ(s.source, QStringLiteral("교회"));
  EXPECT_EQ(s.memo, QStringLiteral("첫째 줄\n둘째 줄"));
  EXPECT_TRUE(s.external);
  EXPECT_EQ(s.uid, QStringLiteral("s1"));
  EXPECT_EQ(s.note, std::optional<QString>("n1"));
  EXPECT_TRUE(s.favorite);
  EXPECT_EQ(s.created, at(9));
  EXPECT_EQ(s.updated, at(15));
}

TEST_F(SermonFlowsTest, CancellingReturnsNothing) {
  QWidget host;
  // Starts out filled, so an empty value at the end proves that the cancelled dialog returned
  // nothing, not merely that the result was left untouched.
  std::optional<Sermon> result = sampleSermon();
  bool finished = false;
  // The lambda captures nothing on purpose. It is a temporary that is gone after this statement,
  // and a suspended coroutine would read its captures from a dead object; parameters are copied
  // into the coroutine frame instead.
  spawn([](QWidget* h, std::optional<Sermon>* out, bool* flag) -> QCoro::Task<> {
    auto asking = showSermonInfoDialog(h, sampleSermon(), true);
    *out = co_await std::move(asking);
    *flag = true;
  }(&host, &result, &finished));
  auto* dialog = shownDialog<SermonInfoDialog>(host);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("설교안 정보"));
  fill(*dialog, 0, "바뀐 제목");
  dialog->findChild<QAbstractButton*>("cancel-sermon-info")->click();
  ASSERT_TRUE(waitUntil([&] { return finished; }));
  EXPECT_FALSE(result);
}

TEST_F(SermonFlowsTest, DialogScreenshots) {
  // The three notes cover a title too long for its row, an ordinary title with a body, and an
  // empty title for which the first body line stands in.
  note("n1", "Sermon on the Mount: the Beatitudes and the salt and light of the world, as preached in Galilee", "",
       at(8));
  note("n2", "은혜의 강가로", "시편 묵상", at(9));
  note("n3", "", "첫 줄이 제목이 되는 노트\n둘째 줄", at(10));
  for (const UiLang lang : {UiLang::ko, UiLang::en}) {
    const ScopedUiLang scoped(lang);
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      // The theme is applied before the dialog and the picker are built, and it holds for the
      // whole application, which is why light is put back after the loops.
      applyTheme(buildAppTheme(brightness));
      Sermon s = sampleSermon();
      s.author = lang == UiLang::ko ? "김은혜" : "Grace Kim";
      s.reference = lang == UiLang::ko ? "요 3:16" : "John 3:16";
      SermonInfoDialog dialog(s, true);
      fill(dialog, 0, "");
      // Month and day lack their leading zeros, so the date fails along with the empty title and
      // both messages appear in one picture.
      fill(dialog, 2, "2024-5-1");
      dialog.save();  // shows both field errors
      dialog.show();
      QApplication::processEvents();
      EXPECT_FALSE(grabScreenshot(dialog, QStringLiteral("sermon-info-%1_%2")
                                              .arg(uiLangCode(lang))
                                              .arg(brightness == Brightness::dark ? "dark" : "light"))
                       .isEmpty());
      // The empty second argument means that no note counts as linked, so all three notes are
      // offered.
      SermonNotePicker picker(userDb->listNotes(), {});
      picker.show();
      QApplication::processEvents();
      EXPECT_FALSE(grabScreenshot(picker, QStringLiteral("sermon-note-picker-%1_%2")
                                              .arg(uiLangCode(lang))
                                              .arg(brightness == Brightness::dark ? "dark" : "light"))
                       .isEmpty());
    }
  }
  applyTheme(buildAppTheme(Brightness::light));
}

// Relative luminance contrast of two colours (1 = none, 21 = black on white).
double contrast(const QColor& a, const QColor& b) {
  // Each channel is turned from its stored sRGB value into linear light and then weighted; the
  // weights add up to 1. White gives 1 and black 0, so their contrast is 1.05 / 0.05 = 21.
  auto lum = [](const QColor& c) {
    auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
  };
  const double x = lum(a), y = lum(b);
  // The lighter colour goes on top whichever argument it is, so the order of the two colours does
  // not matter.
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The colour most pixels of the image have, and the one that stands out most from it.
std::pair<QColor, QColor> groundAndInk(const QImage& image) {
  // Alpha is forced to opaque before counting, so pixels that differ only in alpha count as one
  // colour.
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  QRgb ground = 0;
  // Starting below zero lets the first colour win. On a tie the lower value stays, because the map
  // is walked in ascending order and only a higher count replaces it.
  int most = -1;
  for (const auto& [rgb, n] : counts)
    if (n > most) most = n, ground = rgb;
  // Starts at the ground's own contrast of 1. An image of one colour, or an empty one, therefore
  // returns the same colour twice and fails the callers' check for more than 4.5.
  QColor ink = QColor::fromRgb(ground);
  for (const auto& [rgb, n] : counts)
    if (contrast(QColor::fromRgb(rgb), QColor::fromRgb(ground)) > contrast(ink, QColor::fromRgb(ground)))
      ink = QColor::fromRgb(rgb);
  return {QColor::fromRgb(ground), ink};
}

// The month and weekday names follow the UI language, not the system's locale.
TEST_F(SermonFlowsTest, DatePickerSpeaksTheUiLanguage) {
  // A default-constructed QLocale is a copy of the current default, kept here to be put back at
  // the end.
  const QLocale saved;
  // With an English default, the Korean and Chinese names below can come only from the UI
  // language.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const struct {
    UiLang lang;
    const char* month;    // May, standing alone
    const char* weekday;  // Monday, short
  } cases[] = {{UiLang::ko, "5월", "월"}, {UiLang::en, "May", "Mon"}, {UiLang::zh, "五月", "周一"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(uiLangCode(c.lang).toStdString());
    // Set before the dialog is built, so that its texts and the calendar are made in the language
    // under test.
    setUiLang(c.lang);
    SermonInfoDialog dialog(sampleSermon(), true);
    fill(dialog, 2, "2024-05-01");
    dialog.show();
    dialog.findChild<QAbstractButton*>("sermon-pick-date")->click();
    // The date picker is a descendant of the info dialog, and the search leaves out the info
    // dialog itself, so the plain QDialog type is enough to find it.
    auto* picker = shownDialog<QDialog>(dialog);
    ASSERT_TRUE(picker);
    auto* calendar = picker->findChild<QCalendarWidget*>("sermon-date-calendar");
    ASSERT_TRUE(calendar);
    // The names starting with qt_calendar_ are those Qt gives to the inner parts of
    // QCalendarWidget; they are not set by this program.
    EXPECT_EQ(calendar->findChild<QToolButton*>("qt_calendar_monthbutton")->text(), QString::fromUtf8(c.month));
    auto* view = calendar->findChild<QTableView*>("qt_calendar_calendarview");
    ASSERT_TRUE(view);
    QStringList header;
    // Row 0 of the calendar's model holds the weekday names. The whole row is searched because the
    // column of Monday depends on the day the week starts with.
    for (int column = 0; column < view->model()->columnCount(); ++column)
      header << view->model()->index(0, column).data().toString();
    EXPECT_TRUE(header.contains(QString::fromUtf8(c.weekday))) << header.join(' ').toStdString();
    if (c.lang == UiLang::zh) grabScreenshot(*picker, QStringLiteral("sermon-date-picker_zh"));
    // Closes the picker by hand so that it does not outlast this round, as the dialog above it is
    // destroyed at the end of the loop body.
    picker->reject();
  }
  setUiLang(UiLang::ko);
  QLocale::setDefault(saved);
}

TEST_F(SermonFlowsTest, DatePickerIsReadableInBothThemes) {
  for (auto brightness : {Brightness::light, Brightness::dark}) {
    applyTheme(buildAppTheme(brightness));
    const QString theme = brightness == Brightness::dark ? "dark" : "light";
    SermonInfoDialog dialog(sampleSermon(), true);
    fill(dialog, 2, "2024-05-01");
    dialog.show();
    dialog.findChild<QAbstractButton*>("sermon-pick-date")->click();
    auto* picker = shownDialog<QDialog>(dialog);
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->objectName(), QStringLiteral("sermon-date-picker"));
    grabScreenshot(*picker, QStringLiteral("sermon-date-picker_%1").arg(theme));
    auto* calendar = picker->findChild<QCalendarWidget*>("sermon-date-calendar");
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 5, 1));
    // The calendar's parts are compared with this colour, so a ground that is readable but foreign
    // to the theme fails too.
    const QColor surface = currentTheme().dialogBackground();

    // The month and the year are shown in the navigation row and stand out from it.
    auto* navigation = calendar->findChild<QWidget*>("qt_calendar_navigationbar");
    ASSERT_TRUE(navigation);
    // The whole bar is grabbed and the buttons are cut out of it, so a button without a fill of
    // its own is measured against what really lies behind it.
    const QImage bar = navigation->grab().toImage();
    for (const char* name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"}) {
      auto* button = calendar->findChild<QToolButton*>(name);
      ASSERT_TRUE(button) << name;
      EXPECT_TRUE(button->isVisible()) << name << " " << theme.toStdString();
      const QRect area(button->mapTo(navigation, QPoint(0, 0)), button->size());
      const auto [ground, ink] = groundAndInk(bar.copy(area));
      // Two limits work together: over 4.5 the text must stand out from its ground, and under 1.3
      // that ground must be nearly the dialog's surface, since equal colours give 1.
      EXPECT_GT(contrast(ground, ink), 4.5) << name << " " << theme.toStdString();
      EXPECT_LT(contrast(ground, surface), 1.3) << name << " " << theme.toStdString();
    }
    EXPECT_EQ(calendar->findChild<QToolButton*>("qt_calendar_monthbutton")->text(),
              calendar->locale().standaloneMonthName(5));
    EXPECT_EQ(calendar->findChild<QToolButton*>("qt_calendar_yearbutton")->text(), QStringLiteral("2024"));

    // Day cells: the ground is the theme's surface (not black in the light theme), the digits are clear on it.
    auto* view = calendar->findChild<QTableView*>("qt_calendar_calendarview");
    ASSERT_TRUE(view);
    const QImage cells = view->viewport()->grab().toImage();
    ASSERT_FALSE(cells.isNull());
    // A plain weekday in the middle of the month, away from the selection.
    const QModelIndex mid = view->model()->index(3, 3);
    // Row 0 holds the weekday names, so row 3 is the third week shown, while the selected first of
    // May lies in an earlier row.
    const QRect cell = view->visualRect(mid);
    // One pixel is taken off each side to keep the cell's edges and its neighbours out of the
    // colour count.
    const QImage one = cells.copy(cell.adjusted(1, 1, -1, -1));
    const auto [ground, ink] = groundAndInk(one);
    EXPECT_LT(contrast(ground, surface), 1.3) << theme.toStdString() << " ground " << ground.name().toStdString();
    EXPECT_GT(contrast(ground, ink), 4.5) << theme.toStdString() << " ink " << ink.name().toStdString();
    picker->reject();
  }
  applyTheme(buildAppTheme(Brightness::light));
}

// Today is passed in, so no clock or database is needed. The date field accepts 0999-12-31, yet
// the picker opens on today for it, just as it does for text that is no date; 9999-12-31 is still
// opened as written.
TEST(SermonPickerDateTest, OpensOnTheFieldsDateOrToday) {
  const QDate today(2026, 1, 5);
  const std::pair<const char*, QDate> cases[] = {
      {"2024-05-01", QDate(2024, 5, 1)},   {"0999-12-31", today}, {"no date", today}, {"", today},
      {"9999-12-31", QDate(9999, 12, 31)},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(sermonPickerStartDate(QString::fromUtf8(text), today), expected) << text;
}

TEST_F(SermonFlowsTest, ImportingDocumentsStoresOneExternalSermonWithItsFiles) {
  SermonArchivePage page(controller);
  appMessenger().attach(&page);
  // The answer must be queued before the flow starts, because the flow asks the file dialog first.
  fakes.fileDialogs->openManyAnswers.push_back({file("Easter 2024.final.pdf", "%PDF-1.7"), file("slides.pptx", "pk")});
  runFlow(page.importSermonDocuments(), done);
  // runFlow comes back while the flow is still waiting, so this checks the state in the middle of
  // an import: the page is busy and a new sermon cannot be started.
  EXPECT_TRUE(page.busy());
  EXPECT_FALSE(page.findChild<QPushButton*>("new-sermon")->isEnabled());
  auto* dialog = shownDialog<SermonInfoDialog>(page);
  ASSERT_TRUE(dialog);
  // The title is suggested from the first file, and only its last extension is dropped: "Easter
  // 2024.final.pdf" becomes "Easter 2024.final".
  EXPECT_EQ(dialog->findChild<QLineEdit*>("sermon-field-0")->text(), QStringLiteral("Easter 2024.final"));
  dialog->findChild<QAbstractButton*>("save-sermon-info")->click();
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_FALSE(page.busy());
  EXPECT_FALSE(page.importing());
  EXPECT_TRUE(page.findChild<QPushButton*>("new-sermon")->isEnabled());
  const auto sermons = store().listSermons();
  ASSERT_EQ(sermons.size(), 1u);
  EXPECT_TRUE(sermons[0].external);
  EXPECT_EQ(sermons[0].date, QStringLiteral("2026-01-05"));
  const auto attached = store().listSermonFiles(sermons[0].uid);
  ASSERT_EQ(attached.size(), 2u);
  // Files stored together share their time and list by uid.
  const auto pdf =
      std::find_if(attached.begin(), attached.end(), [](const SermonFile& f) { return f.name.endsWith(".pdf"); });
  ASSERT_NE(pdf, attached.end());
  EXPECT_EQ(pdf->name, QStringLiteral("Easter 2024.final.pdf"));
  EXPECT_EQ(*store().readSermonFileData(pdf->uid), QByteArray("%PDF-1.7"));
  EXPECT_EQ(snack(), QStringLiteral("설교안과 원본 파일을 보관했습니다."));
}

TEST_F(SermonFlowsTest, ABadChoiceStoresNothingAndSaysWhatToCheck) {
  const QString good = file("good.pdf", "%PDF");
  QFile big(files.filePath("big.pdf"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // One byte past the limit. The file is only resized, so no content of that size has to be built
  // in memory.
  big.resize(kMaxSermonFileBytes + 1);
  big.close();
  // A folder with an allowed extension passes a check of its name and fails only when it is opened
  // for reading.
  ASSERT_TRUE(QDir(files.path()).mkdir("folder.pdf"));
  const std::pair<const char*, QStringList> cases[] = {
      {"too big", {good, files.filePath("big.pdf")}},
      {"wrong type", {good, file("macro.docm", "x")}},
      {"empty", {file("empty.txt", "")}},
      {"unreadable", {good, files.filePath("folder.pdf")}},
  };
  for (const auto& [what, picked] : cases) {
    for (const UiLang lang : {UiLang::ko, UiLang::en}) {
      const ScopedUiLang scoped(lang);
      SermonArchivePage page(controller);
      appMessenger().attach(&page);
      // Removes the message of the round before, which could otherwise satisfy the check below
      // without this import having said anything.
      appMessenger().hideCurrent();
      fakes.fileDialogs->openManyAnswers.push_back(picked);
      runFlow(page.importSermonDocuments(), done);
      // The info dialog comes up even for a bad choice; the failure is told after the dialog has
      // been saved.
      auto* dialog = shownDialog<SermonInfoDialog>(page);
      ASSERT_TRUE(dialog) << what;
      dialog->findChild<QAbstractButton*>("save-sermon-info")->click();
      ASSERT_TRUE(waitUntil([&] { return done; })) << what;
      EXPECT_EQ(snack(), localize("설교안을 저장하지 못했습니다. 파일 형식과 용량, 저장 공간을 확인해 주세요."))
          << what;
      // The English text is spelled out as well. If the translation were missing, localize could
      // return the same untranslated text on both sides and the check above would still pass.
      if (lang == UiLang::en) {
        EXPECT_EQ(snack(),
                  QStringLiteral("The sermon could not be saved. Check the file type and size and the storage space."));
      }
      EXPECT_EQ(count("sermons"), 0) << what;
      EXPECT_EQ(count("sermon_files"), 0) << what;
      EXPECT_FALSE(page.busy());
      EXPECT_FALSE(page.importing());
    }
  }
}

TEST_F(SermonFlowsTest, CancellingTheInfoDialogAfterChoosingFilesStoresNothing) {
  SermonArchivePage page(controller);
  fakes.fileDialogs->openManyAnswers.push_back({file("a.pdf", "%PDF")});
  runFlow(page.importSermonDocuments(), done);
  auto* dialog = shownDialog<SermonInfoDialog>(page);
  ASSERT_TRUE(dialog);
  dialog->reject();
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(count("sermons"), 0);
  EXPECT_FALSE(page.busy());
  // The page itself is not shown, so isVisible would be false in any case. isVisibleTo asks
  // whether the progress would appear if the page were.
  EXPECT_FALSE(page.findChild<QWidget*>("sermon-import-progress")->isVisibleTo(&page));
}

TEST_F(SermonFlowsTest, TheNotePickerOffersUnlinkedNotesAndSearchesTheirBodies) {
  note("n1", "이미 설교", "", at(8));
  note("n2", "묵상", "Amazing Grace", at(9));
  note("n3", "", "첫 줄 제목\n둘째", at(10));
  store().saveSermon(sampleSermon());  // links n1
  SermonNotePicker picker(userDb->listNotes(), linkedNoteUids(store()));
  // The prefix "sermon-note-" is 12 characters long, so mid(12) leaves the note's uid. Hidden rows
  // are skipped because the search may hide a row without deleting it.
  auto rowNames = [&] {
    QStringList names;
    for (auto* b : picker.findChildren<QPushButton*>())
      if (b->objectName().startsWith("sermon-note-") && !b->isHidden()) names << b->objectName().mid(12);
    return names;
  };
  settle();
  // The newer note comes first, n3 at 10 before n2 at 9, and n1 is absent because a sermon already
  // links it.
  EXPECT_EQ(rowNames(), (QStringList{"n3", "n2"}));
  picker.setSearch("grace");
  settle();
  EXPECT_EQ(rowNames(), QStringList{"n2"});
  // The body ends with "Grace", so the space typed after the word has nothing to match.
  picker.setSearch("grace ");  // not trimmed
  settle();
  EXPECT_TRUE(rowNames().isEmpty());
}

TEST_F(SermonFlowsTest, TakingANoteRenamesItOnlyWhenTheTitleChanged) {
  note("n2", "묵상", "Amazing Grace", at(9));
  note("n3", "그대로", "본문", at(10));
  // The empty second title means that the suggested title is left as it is, which is the case
  // where the note must not be written again.
  for (const auto& [uid, newTitle] : {std::pair{"n2", "은혜의 설교"}, std::pair{"n3", ""}}) {
    SermonArchivePage page(controller);
    runFlow(page.importSermonFromNote(), done);
    auto* picker = shownDialog<SermonNotePicker>(page);
    ASSERT_TRUE(picker);
    picker->findChild<QPushButton*>(QStringLiteral("sermon-note-") + uid)->click();
    auto* dialog = shownDialog<SermonInfoDialog>(page);
    ASSERT_TRUE(dialog);
    if (*newTitle) fill(*dialog, 0, QString::fromUtf8(newTitle));
    dialog->findChild<QAbstractButton*>("save-sermon-info")->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
  }
  EXPECT_EQ(userDb->findNoteByUid("n2")->title, QStringLiteral("은혜의 설교"));
  // The unchanged time shows that n3 was not saved again; comparing titles would not reveal a
  // needless write.
  EXPECT_EQ(userDb->findNoteByUid("n3")->updated, at(10));
  const auto sermons = store().listSermons();
  ASSERT_EQ(sermons.size(), 2u);
  for (const Sermon& s : sermons) {
    EXPECT_FALSE(s.external);
    // The sermon takes the title from the dialog, so it agrees with its note in both rounds.
    EXPECT_EQ(s.title, s.note == QString("n2") ? QStringLiteral("은혜의 설교") : QStringLiteral("그대로"));
  }
}

TEST_F(SermonFlowsTest, EditingInformationRenamesTheLinkedNote) {
  // The note's title differs from the sample sermon's own "은혜", so the dialog's first field shows
  // which of the two it was filled from.
  note("n1", "옛 제목", "본문", at(8));
  store().saveSermon(sampleSermon());
  SermonDetailPage page(controller, "s1");
  runFlow(page.editSermonInfo(), done);
  auto* dialog = shownDialog<SermonInfoDialog>(page);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("설교안 정보 수정"));
  // The dialog shows the title the page shows: the note's.
  EXPECT_EQ(dialog->findChild<QLineEdit*>("sermon-field-0")->text(), QStringLiteral("옛 제목"));
  fill(*dialog, 0, "새 제목");
  fill(*dialog, 3, "주일");
  dialog->findChild<QAbstractButton*>("save-sermon-info")->click();
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(userDb->findNoteByUid("n1")->title, QStringLiteral("새 제목"));
  EXPECT_EQ(store().getSermon("s1")->category, QStringLiteral("주일"));
}

TEST_F(SermonFlowsTest, AddingFilesOnTheDetailPageKeepsTheCapsAndTellsAFailure) {
  store().saveSermon(sampleSermon());
  SermonDetailPage page(controller, "s1");
  appMessenger().attach(&page);
  fakes.fileDialogs->openManyAnswers.push_back({file("added.md", "# 개요")});
  runFlow(page.attachSermonDocuments(), done);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  ASSERT_EQ(store().listSermonFiles("s1").size(), 1u);
  // The row is looked up on the same page object, so the page must have refreshed its file list by
  // itself.
  EXPECT_TRUE(page.findChild<QWidget*>("sermon-file-" + store().listSermonFiles("s1")[0].uid));

  // An allowed file comes first and a refused one second. The count stays at 1, so the allowed one
  // was not stored on its own.
  fakes.fileDialogs->openManyAnswers.push_back({file("more.md", "x"), file("run.exe", "x")});
  runFlow(page.attachSermonDocuments(), done);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(store().listSermonFiles("s1").size(), 1u);
  EXPECT_EQ(snack(), QStringLiteral("설교안을 저장하지 못했습니다. 파일 형식과 용량, 저장 공간을 확인해 주세요."));
  // A failed flow must release the page as well, or its buttons would stay disabled.
  EXPECT_FALSE(page.busy());
  EXPECT_TRUE(page.findChild<QPushButton*>("sermon-attach")->isEnabled());
}

TEST_F(SermonFlowsTest, AMissingLinkedNoteIsToldAndNothingOpens) {
  store().saveSermon(sampleSermon());  // its note n1 does not exist
  SermonDetailPage page(controller, "s1");
  appMessenger().attach(&page);
  auto* button = page.findChild<QPushButton*>("sermon-open-note");
  ASSERT_TRUE(button);
  runFlow(page.openSermonNote(), done);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(snack(), QStringLiteral("연결된 노트가 없습니다. 노트에서 삭제되었는지 확인해 주세요."));
  // A failed opening leaves the sermon's update time alone.
  EXPECT_EQ(store().getSermon("s1")->updated, at(9));
}

// A new sermon's note on the bundled library, where 요 3:16 reads as a verse.
class SermonNewNoteTest : public NotesTest {
 protected:
  void SetUp() override {
    // Same order as in SermonFlowsTest: the sermon link goes in before the base set-up and is
    // cleared after the base tear-down.
    attachSermonStore();
    NotesTest::SetUp();
  }
  void TearDown() override {
    NotesTest::TearDown();
    attachedStoreLinks().sermons = nullptr;
  }
};

TEST_F(SermonNewNoteTest, TheNoteStartsWithDateAndPassageAndLinksThePassage) {
  const ScopedUiLang korean(UiLang::ko);
  SermonArchivePage page(controller);
  bool finished = false;
  runFlow(page.createSermon(), finished);
  auto* dialog = shownDialog<SermonInfoDialog>(page);
  ASSERT_TRUE(dialog);
  fill(*dialog, 0, "하나님의 사랑");
  fill(*dialog, 2, "2024-05-01");
  fill(*dialog, 4, "요 3:16");
  dialog->findChild<QAbstractButton*>("save-sermon-info")->click();
  // The note editor opens on the new note; the flow ends when it closes.
  auto* editor = shownDialog<NoteEditorPage>(page);
  ASSERT_TRUE(editor);
  // Read while the editor is still open, to be compared later with the note the sermon links.
  const QString editedUid = editor->noteFromEditor().uid;
  EXPECT_FALSE(finished);
  editor->close();
  ASSERT_TRUE(waitUntil([&] { return finished; }));
  const auto sermons = sermonStoreOf(controller->userDatabase.get())->listSermons();
  ASSERT_EQ(sermons.size(), 1u);
  ASSERT_TRUE(sermons[0].note);
  EXPECT_EQ(*sermons[0].note, editedUid);
  const auto note = db().findNoteByUid(*sermons[0].note);
  ASSERT_TRUE(note);
  EXPECT_TRUE(note->body.startsWith(QStringLiteral("날짜 : 2024-05-01\n본문 말씀 : 요 3:16\n")))
      << note->body.toStdString();
  EXPECT_EQ(note->title, QStringLiteral("하나님의 사랑"));
  const auto links = db().noteRefsOf(note->uid);
  ASSERT_EQ(links.size(), 1u);
  // Book 43 is John, then chapter 3, with 16 as both first and last verse because the passage is a
  // single verse.
  EXPECT_EQ(links[0], (NoteLink{43, 3, 16, 16}));
  EXPECT_EQ(sermons[0].title, QStringLiteral("하나님의 사랑"));
  EXPECT_FALSE(sermons[0].external);
}

TEST_F(SermonNewNoteTest, TheSermonTakesItsNotesTitleAfterTheEditorCloses) {
  Note n = initNote();
  n.uid = "n1";
  n.title = "초고";
  n.body = "본문";
  saveNoteWithRefs(*controller, n);
  Sermon s = sampleSermon();
  s.title = "초고";
  // Both times are set early, so the check at the end can tell that closing the editor stamped the
  // sermon anew.
  s.created = s.updated = noteTime(1);
  auto* store = sermonStoreOf(controller->userDatabase.get());
  store->saveSermon(s);
  SermonDetailPage page(controller, "s1");
  bool finished = false;
  runFlow(page.openSermonNote(), finished);
  auto* editor = shownDialog<NoteEditorPage>(page);
  ASSERT_TRUE(editor);
  auto* title = editor->findChild<QLineEdit*>("note-title");
  ASSERT_TRUE(title);
  title->setText("완성된 설교");
  // Nothing is saved by hand: closing the editor must store the note, and the waiting flow then
  // copies the note's title to the sermon.
  editor->close();
  ASSERT_TRUE(waitUntil([&] { return finished; }));
  EXPECT_EQ(db().findNoteByUid("n1")->title, QStringLiteral("완성된 설교"));
  EXPECT_EQ(store->getSermon("s1")->title, QStringLiteral("완성된 설교"));
  EXPECT_GT(store->getSermon("s1")->updated, noteTime(1));
}

TEST_F(SermonNewNoteTest, CancellingTheDialogStoresNeitherSermonNorNote) {
  SermonArchivePage page(controller);
  bool finished = false;
  runFlow(page.createSermon(), finished);
  auto* dialog = shownDialog<SermonInfoDialog>(page);
  ASSERT_TRUE(dialog);
  dialog->reject();
  ASSERT_TRUE(waitUntil([&] { return finished; }));
  // Counts the notes too, because a new sermon's flow makes both a sermon and a note; neither may
  // be written before the dialog is saved.
  EXPECT_EQ(count("notes"), 0);
  EXPECT_TRUE(sermonStoreOf(controller->userDatabase.get())->listSermons().empty());
}

}  // namespace sermon_flows
}  // namespace tarvene::test
