// Times the chapter vocabulary page on the bundled King James vocabulary for
// its longest chapter (the most items, and of those the most example text to
// lay out): built, laid out and painted as it opens in the program's window,
// within 12 ms (a 60 Hz frame with room for the window's own work); and one quiz question of that chapter (its
// distractors read from the module, options shuffled) within 2 ms. The first
// open (fonts loaded, icons drawn, the module's pages read) is printed on its
// own; the target holds every open after it, as the reader meets the page
// again. The vocabulary page's English drills on the King James text and the
// English word help: the frequent words of the longest book (Psalms, 150
// chapters), counted on screen as the tab counts them when the reader's book
// changes, within 250 ms and no turn of it over a frame; and one blank question on the longest chapter (Psalm 119)
// within one frame. Stops with a non-zero exit when the library is missing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bundled_library.h"
#include "core/app_controller.h"
#include "core/settings_store.h"
#include "learning/open_vocab_module.h"
#include "learning/vocab_quiz.h"
#include "learning_ui/chapter_vocab_page.h"
#include "learning_ui/english_drill_tabs.h"
#include "learning_ui/english_drills.h"
#include "original/english_word_help.h"
#include "reader/data/bible_version.h"
#include "reader/reader_state.h"
#include "learning_ui/vocab_word_card.h"
#include "reader/data/book_list.h"
#include "targets.h"
#include "userdb/user_database.h"
#include "core/memory_reuse.h"

namespace {

using namespace tarvene;

bool failed = false;

const bench::BundledLibrary& library() {
  static const bench::BundledLibrary lib;
  return lib;
}

struct Library {
  QTemporaryDir dir;
  std::shared_ptr<ModuleManager> manager;
  std::shared_ptr<AppController> controller = std::make_shared<AppController>();
  std::shared_ptr<BibleVersion> kjv;
  int book = 0, chapter = 0, items = 0;
};

// The core module's book list and the KJV vocabulary; the chapter with the most items.
Library& bundled() {
  static Library* lib = [] {
    auto* l = new Library;
    const auto& source = library();
    l->manager = std::make_shared<ModuleManager>(QUrl::fromLocalFile(source.dir() + QLatin1Char('/')), nullptr,
                                                 l->dir.filePath(QStringLiteral("modules")), QByteArray());
    l->manager->loadInstalledModulesNow();
    source.install(*l->manager, {"core", "vocab-en-kjv", "en-kjv", "wordhelp-en"});
    AppController& c = *l->controller;
    c.settingsStore = SettingsStore::inMemory();
    c.moduleManager = l->manager;
    c.userDatabase = UserDatabase::init(db::Database::openMemory());
    openCoreModule(c);
    if (const InstalledModule* kjv = l->manager->installedRecord(QStringLiteral("en-kjv")))
      l->kjv = BibleVersion::open(l->manager->moduleFilePath(*kjv));
    OpenVocabModule open(c);
    open.open(QStringLiteral("vocab-en-kjv"));
    auto longest = open.module()->database().prepare(
        "SELECT book, chapter, count(*) AS n FROM chapter_items GROUP BY book, chapter "
        "ORDER BY n DESC, sum(length(text)) DESC, book, chapter LIMIT 1");
    if (longest.step()) {
      l->book = static_cast<int>(longest.integer(0));
      l->chapter = static_cast<int>(longest.integer(1));
      l->items = static_cast<int>(longest.integer(2));
    }
    return l;
  }();
  return *lib;
}

// The program's window the page opens in: shown once, as the main window is,
// so an open paints into its existing surface.
QWidget& window() {
  static QWidget* host = [] {
    auto* w = new QWidget;
    w->resize(820, 900);
    w->show();
    QApplication::processEvents();
    return w;
  }();
  return *host;
}

// Counts the page's paint events: the open must have painted it.
class PaintCount : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// One open: the page built in the window, laid out and painted; false when it
// did not paint or lacks a card for an item.
bool openPage(const Library& lib) {
  PaintCount count;
  ChapterVocabPage page(lib.controller, lib.book, lib.chapter, 0, QStringLiteral("vocab-en-kjv"), std::nullopt,
                        &window());
  page.installEventFilter(&count);
  page.setGeometry(window().rect());
  page.show();
  QApplication::processEvents();
  return count.paints > 0 && static_cast<int>(page.findChildren<VocabWordCard*>().size()) == lib.items &&
         lib.items > 0;
}

void ChapterVocabPageOfTheLongestChapter(benchmark::State& state) {
  Library& lib = bundled();
  for (auto _ : state) {
    if (!openPage(lib)) {
      failed = true;
      state.SkipWithError("the page was not painted with a card for every item of the chapter");
      return;
    }
  }
  state.SetLabel(std::to_string(lib.items) + " items");
}
BENCHMARK(ChapterVocabPageOfTheLongestChapter)->Unit(benchmark::kMillisecond);

// One question: an item of the chapter, its three distractors from the module and the shuffled options.
void QuizQuestionOfTheLongestChapter(benchmark::State& state) {
  Library& lib = bundled();
  OpenVocabModule open(*lib.controller);
  open.open(QStringLiteral("vocab-en-kjv"));
  VocabModule& module = *open.module();
  const auto items = vocabChapterItems(module, lib.book, lib.chapter);
  QRandomGenerator random(11);
  size_t next = 0;
  for (auto _ : state) {
    const std::vector<ChapterVocabItem> one{items[next++ % items.size()]};
    const auto questions = buildQuizQuestions(module, one, random);
    if (questions.size() != 1 || questions.front().options.size() != 4) {
      failed = true;
      state.SkipWithError("a question without four options");
      return;
    }
  }
}
BENCHMARK(QuizQuestionOfTheLongestChapter)->Unit(benchmark::kMillisecond);

// The frequent-words tab on screen counting Psalms afresh (the reader moved to
// that book), turn by turn of the event loop as the program runs it, until its
// sixty rows are in: the whole count within 250 ms, and no turn (the show
// included) longer than a frame.
void FrequentWordsOfTheLongestBook(benchmark::State& state) {
  Library& lib = bundled();
  AppController& c = *lib.controller;
  c.state<ReaderState>().book = 19;
  double slowest = 0, slowestCpu = 0;
  const auto turn = [&](const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    const double cpu = tarvene::bench::threadCpuMs();
    work();
    slowestCpu = std::max(slowestCpu, tarvene::bench::threadCpuMs() - cpu);
    slowest = std::max(slowest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
  };
  for (auto _ : state) {
    FrequentWordsTab tab(lib.controller, lib.kjv, &window());
    tab.setGeometry(window().rect());
    turn([&] { tab.show(); });
    QElapsedTimer guard;
    guard.start();
    while (tab.countedBook() != 19 || !tab.findChild<QWidget*>(QStringLiteral("frequent-word-row"))) {
      if (guard.elapsed() > 10000) {
        failed = true;
        state.SkipWithError("Psalms' frequent words never came in");
        return;
      }
      turn([] { QApplication::processEvents(); });
    }
    if (tab.words().size() != static_cast<size_t>(kFrequentWordLimit)) {
      failed = true;
      state.SkipWithError("Psalms did not give sixty frequent words");
      return;
    }
    state.SetLabel(tab.words().front().lemma.toStdString() + " " + std::to_string(tab.words().front().count));
  }
  state.counters["max_turn_ms"] = slowest;
  state.counters["max_turn_ms_cpu"] = slowestCpu;
}
BENCHMARK(FrequentWordsOfTheLongestBook)->Unit(benchmark::kMillisecond);

// "다음 문제" on Psalm 119: its 176 verses read, every word weighed, one blanked.
void BlankQuestionOfTheLongestChapter(benchmark::State& state) {
  Library& lib = bundled();
  std::shared_ptr<EnglishWordHelp> help = openEnglishWordHelp(*lib.controller);
  QRandomGenerator random(5);
  const KnowsEnglishWord knows = [&help](const QString& w) {
    return help && !wordInfoIsEmpty(lookupEnglishWord(*help, w));
  };
  for (auto _ : state) {
    const std::vector<VerseRow> rows = lib.kjv ? lib.kjv->readChapterVerses(19, 119) : std::vector<VerseRow>{};
    const std::optional<BlankQuestion> q = makeBlankQuestion(rows, knows, random);
    if (!q || q->options.size() != 4) {
      failed = true;
      state.SkipWithError("Psalm 119 gave no question with four options");
      return;
    }
  }
}
BENCHMARK(BlankQuestionOfTheLongestChapter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("chapter vocabulary benchmarks on the bundled module library at %s\n", qPrintable(library().dir()));
  std::fflush(stdout);
  const Library& lib = bundled();
  std::printf("longest chapter: book %d chapter %d, %d items\n", lib.book, lib.chapter, lib.items);
  // The first open, apart: what the later ones find loaded already.
  window();
  QElapsedTimer wall;
  wall.start();
  const double cpu = tarvene::bench::threadCpuMs();
  if (!openPage(lib)) failed = true;
  std::printf("first open of the page: %.1f ms wall, %.1f ms processor time\n", double(wall.nsecsElapsed()) / 1e6,
              tarvene::bench::threadCpuMs() - cpu);
  std::fflush(stdout);
  const int code = tarvene::bench::runAgainstTargets({{"ChapterVocabPageOfTheLongestChapter", "", 12},
                                                      {"QuizQuestionOfTheLongestChapter", "", 2},
                                                      {"FrequentWordsOfTheLongestBook", "", 250},
                                                      {"FrequentWordsOfTheLongestBook", "max_turn_ms", 16.7},
                                                      {"BlankQuestionOfTheLongestChapter", "", 16}},
                                                     filtered);
  return failed ? 1 : code;
}
