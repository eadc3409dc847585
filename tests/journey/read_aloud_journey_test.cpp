// Reading aloud through the program's own composition, with the device's
// speech service faked at the platform's boundary: John 3 read by Ctrl+R (the
// bar, the verses going on and the reader following them, the chapter marked
// as heard in the reading chart), stopped by Ctrl+R again, and verses 3 to 7
// read twice from the listen dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "core/ui/list_row.h"
#include "modules/module_manager.h"
#include "core/ui/segmented_picker.h"
#include "home/home_frame.h"
#include "home/section_navigation.h"
#include "journey_steps.h"
#include "main_window.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/listen_dialog.h"
#include "reader/ui/read_aloud_bar.h"
#include "reader/ui/reader_page.h"
#include "reader/ui/verse_list.h"
#include "speech/reading_voice_page.h"
#include "speech/speech_controller.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"
#include "userdb/plan_progress.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

constexpr int kReadAloudJohn = 43;

void pressCtrlR(QWidget& window) {
  QWidget* focused = window.focusWidget();
  QTest::keyClick(focused ? focused : &window, Qt::Key_R, Qt::ControlModifier);
  test::settle();
}

void clickSegment(SegmentedPicker* picker, int index) {
  ASSERT_NE(picker, nullptr);
  QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(index).center());
  test::settle();
}

QString verseText(AppController& c, int verse) {
  for (const VerseRow& row : c.state<ReaderState>().rows)
    if (row.verse == verse) return row.text;
  return {};
}

TEST(JourneyReadAloud, ChapterByCtrlRAndARangeFromTheListenDialog) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  auto tts = test::fakes().tts;
  tts->deviceLanguages = {QStringLiteral("en-US"), QStringLiteral("ko-KR")};
  tts->deviceVoices = {{QStringLiteral("english-us"), QStringLiteral("English (America)"), QStringLiteral("en-US")},
                       {QStringLiteral("korean"), QStringLiteral("Korean"), QStringLiteral("ko-KR")}};
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(journey::installFromWelcome(window, frame));
  AppController& c = frame->controller();
  goToChapter(c, kReadAloudJohn, 3);
  test::settle();
  ReaderPage* page = journey::shownReader(frame);
  ASSERT_NE(page, nullptr);
  auto& speech = speechController(c);
  ASSERT_TRUE(hasReadingVoice(c));

  // Ctrl+R: the first verse is spoken in English and the bar shows it.
  pressCtrlR(window);
  ASSERT_TRUE(test::waitUntil([&] { return tts->spoken.size() == 1; }));
  EXPECT_EQ(tts->language, QStringLiteral("en-US"));
  EXPECT_EQ(tts->spoken.front(), verseText(c, 1));
  EXPECT_EQ(tts->spokenVoices.front(), QStringLiteral("english-us"));
  ASSERT_TRUE(speech.current.has_value());
  EXPECT_EQ(*speech.current, (SpeechController::Reading{kReadAloudJohn, 3, 1}));
  ReadAloudBar* bar = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (bar = journey::shownChild<ReadAloudBar>(window)) != nullptr; }));
  EXPECT_TRUE(bar->statusLabel()->text().endsWith(QStringLiteral("3:1 읽는 중"))) << bar->statusLabel()->text().toStdString();

  // The chapter is marked as heard, with its version.
  const auto record = chartChapterRecord(*c.userDatabase, chartDayKey(kReadAloudJohn, 3));
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->mode, QStringLiteral("listen"));
  EXPECT_EQ(record->version, std::optional<QString>(QStringLiteral("en-kjv")));

  // Each ended utterance moves on to the next verse; the reader follows it.
  for (int verse = 2; verse <= 20; ++verse) {
    tts->finishUtterance();
    ASSERT_TRUE(test::waitUntil([&] { return speech.current && speech.current->verse == verse; })) << verse;
    EXPECT_EQ(tts->spoken.back(), verseText(c, verse));
  }
  VerseList* list = journey::shownList(journey::shownReader(frame));
  ASSERT_TRUE(test::waitUntil([&] { return journey::verseInView(list, 20); })) << "the reader scrolls along";
  bar = journey::shownChild<ReadAloudBar>(window);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->statusLabel()->text().endsWith(QStringLiteral("3:20 읽는 중")));
  test::grabScreenshot(window, QStringLiteral("journey-read-aloud-bar"));

  // Ctrl+R again stops: no verse, no bar, the device told to stop.
  pressCtrlR(window);
  ASSERT_TRUE(test::waitUntil([&] { return !speech.current.has_value(); }));
  EXPECT_FALSE(tts->speaking);
  ASSERT_TRUE(test::waitUntil([&] { return journey::shownChild<ReadAloudBar>(window) == nullptr; }));
  const auto spokenBefore = tts->spoken.size();
  test::settle();
  EXPECT_EQ(tts->spoken.size(), spokenBefore);

  // The listen dialog from the reader's listen button: verses 3 to 7, twice.
  page = journey::shownReader(frame);
  auto* listen = page->findChild<QToolButton*>(QStringLiteral("listen"));
  ASSERT_NE(listen, nullptr);
  listen->click();
  ListenDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (dialog = journey::shownChild<ListenDialog>(window)) != nullptr ||
                                           (dialog = qobject_cast<ListenDialog*>(QApplication::activeModalWidget())); }));
  clickSegment(dialog->findChild<SegmentedPicker*>(QStringLiteral("listen-mode")), 1);
  ASSERT_TRUE(test::waitUntil([&] { return dialog->findChild<QComboBox*>(QStringLiteral("listen-from")) != nullptr; }));
  auto choose = [&](const char* name, int verse) {
    QComboBox* combo = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
      combo = dialog->findChild<QComboBox*>(QString::fromLatin1(name));
      return combo && combo->findData(verse) >= 0;
    }));
    const int index = combo->findData(verse);
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    test::settle();
  };
  choose("listen-to", 7);
  choose("listen-from", 3);
  clickSegment(dialog->findChild<SegmentedPicker*>(QStringLiteral("listen-repeat-count")), 1);
  EXPECT_EQ(dialog->state().request(),
            (ListenRequest{QStringLiteral("en-kjv"), 2, std::optional<int>(3), std::optional<int>(7)}));
  test::grabScreenshot(*dialog, QStringLiteral("journey-listen-dialog"));
  tts->spoken.clear();
  dialog->findChild<QPushButton*>(QStringLiteral("listen-start"))->click();
  QStringList expected;
  for (int pass = 0; pass < 2; ++pass)
    for (int verse = 3; verse <= 7; ++verse) expected << verseText(c, verse);
  for (int i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(test::waitUntil([&] { return tts->spoken.size() == i + 1; })) << i;
    EXPECT_EQ(tts->spoken.back(), expected[i]);
    tts->finishUtterance();
  }
  // It stops at the end of the range: the reader stays on John 3.
  ASSERT_TRUE(test::waitUntil([&] { return !speech.current.has_value(); }));
  test::settle();
  EXPECT_EQ(tts->spoken, expected);
  EXPECT_EQ(c.state<ReaderState>().chapter, 3);
  EXPECT_EQ(speech.repeatCount, 2);
  EXPECT_TRUE(speech.lastError.isEmpty()) << speech.lastError.toStdString();
}

// Settings → "읽기 음성": no voice pack is installed (the card says so), the
// device's voices of the Bible's language are listed, one is chosen (stored
// and then used for reading) and another one is heard as a sample.
TEST(JourneyReadAloud, ReadingVoicesFromTheSettings) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  auto tts = test::fakes().tts;
  tts->deviceLanguages = {QStringLiteral("en-US"), QStringLiteral("en-GB")};
  tts->deviceVoices = {{QStringLiteral("english-us"), QStringLiteral("English (America)"), QStringLiteral("en-US")},
                       {QStringLiteral("english-gb"), QStringLiteral("English (Great Britain)"), QStringLiteral("en-GB")}};
  tts->autoFinishMs = 0;
  tts->spoken.clear();
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window);
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  // The data folders outlive a program of this process: the Bible may be there already.
  if (!c.moduleManager->installedRecord(QStringLiteral("en-kjv"))) {
    ASSERT_TRUE(journey::installFromWelcome(window, frame));
  }
  auto* settings = window.findChild<QAbstractButton*>(QStringLiteral("rail-settings"));
  ASSERT_NE(settings, nullptr);
  settings->click();
  ListRow* row = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (row = journey::shownChild<ListRow>(window, "settings-reading-voices")); }));
  QTest::mouseClick(row, Qt::LeftButton);
  ReadingVoicePage* page = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (page = journey::shownChild<ReadingVoicePage>(window)) != nullptr; }));
  EXPECT_EQ(page->language(), QStringLiteral("en"));
  auto* install = page->findChild<QPushButton*>(QStringLiteral("voice-pack-install"));
  ASSERT_NE(install, nullptr) << "no pack is installed: the card offers it";
  EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("voice-pack-title"))->text().contains(QStringLiteral("✓")));
  ASSERT_EQ(page->voices().size(), 2u);
  test::grabScreenshot(window, QStringLiteral("journey-reading-voices"));

  // Choosing the British voice stores it under "en".
  QRadioButton* british = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    page = journey::shownChild<ReadingVoicePage>(window);
    for (auto* radio : page ? page->findChildren<QRadioButton*>() : QList<QRadioButton*>{})
      if (radio->text() == QStringLiteral("English (Great Britain)") && radio->isVisible()) british = radio;
    return british != nullptr;
  }));
  british->click();
  ASSERT_TRUE(test::waitUntil([&] {
    return c.settings().text(QStringLiteral("readVoices")) == QStringLiteral("{\"en\":\"english-gb\"}");
  }));
  // The automatic row's sample: the chosen voice reads the English sample.
  ASSERT_TRUE(test::waitUntil([&] { return (page = journey::shownChild<ReadingVoicePage>(window)) != nullptr; }));
  auto* autoRow = page->findChild<QWidget*>(QStringLiteral("voice-auto"));
  ASSERT_NE(autoRow, nullptr);
  autoRow->findChild<QAbstractButton*>(QStringLiteral("voice-preview"))->click();
  ASSERT_TRUE(test::waitUntil([&] { return !tts->spoken.isEmpty(); }));
  EXPECT_EQ(tts->spoken.back(), QStringLiteral("This is the Tarvene Bible reading voice. In the beginning was the Word."));
  EXPECT_EQ(tts->spokenVoices.back(), QStringLiteral("english-gb"));
  tts->autoFinishMs = -1;
}

// A Chinese word of the day read aloud from the home page: the device names
// Mandarin as speech-dispatcher does ("cmn"), and the word is read in it.
TEST(JourneyReadAloud, ChineseWordOfTheDayThroughADispatcherLanguage) {
  if (test::moduleLibraryDir().isEmpty()) GTEST_SKIP() << "the bundled module library was not built";
  if (!QFile::exists(test::buildDir() + QStringLiteral("/runner/assets/learning/daily_bank.json")))
    TARVENE_SKIP_WITHOUT_DATA("the daily lesson bank was not written");
  auto tts = test::fakes().tts;
  tts->deviceLanguages = {QStringLiteral("en-US"), QStringLiteral("cmn")};
  tts->deviceVoices = {{QStringLiteral("english-us"), QStringLiteral("English (America)"), QStringLiteral("en-US")}};
  tts->autoFinishMs = 0;
  tts->spoken.clear();
  MainWindow window;
  HomeFrame* frame = journey::startProgram(window, QSize(1280, 900));
  ASSERT_NE(frame, nullptr);
  AppController& c = frame->controller();
  if (!c.moduleManager->installedRecord(QStringLiteral("en-kjv"))) {
    ASSERT_TRUE(journey::installFromWelcome(window, frame));
  }
  frame->rail()->entry(Section::home)->click();
  QWidget* card = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (card = journey::shownChild<QWidget>(window, "daily-card-zh")); }, 20000));
  QWidget* row = card->findChild<QWidget*>(QStringLiteral("daily-word"));
  ASSERT_NE(row, nullptr);
  auto* listen = row->findChild<QAbstractButton*>(QStringLiteral("daily-word-listen"));
  ASSERT_NE(listen, nullptr);
  listen->click();
  ASSERT_TRUE(test::waitUntil([&] { return !tts->spoken.isEmpty(); }));
  EXPECT_EQ(tts->language, QStringLiteral("cmn"));
  EXPECT_TRUE(tts->spoken.back().contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << tts->spoken.back().toStdString();
  tts->autoFinishMs = -1;
}

}  // namespace
}  // namespace tarvene
