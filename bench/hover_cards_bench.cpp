// Times the hover cards' content as the reader builds it when the pointer rests
// on a verse number or an original word: the King James current, three
// parallels open (World English Bible, Reina-Valera, the Hebrew or Greek
// Bible), the Hebrew and Greek Bibles, the lexicon, the cross references and
// the people-and-places module installed. Every verse of Genesis and John is
// built three times and its best counts (a single build can stall on another
// process of a shared machine); the slowest verse is held to 4 ms, and so is
// the slowest word card of every word of Genesis 1 and John 1.
//   bench_hover_cards [benchmark options]
// Every verse the King James has in the two books must be built, nearly every
// card must carry the original text and some the cross references (a set-up
// that opened neither would time empty cards). Exits non-zero when the library lacks the
// modules, and in a release build when a card takes longer than its target.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "bundled_library.h"
#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/settings_store.h"
#include "modules/module_manager.h"
#include "original/original_modules.h"
#include "original_ui/verse_cards.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_modules.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "program_look.h"
#include "targets.h"
#include "userdb/user_database.h"
#include "core/memory_reuse.h"

namespace {

using namespace tarvene;

std::shared_ptr<AppController> gController;
QStringList gParallels;
constexpr int kBooks[] = {1, 43};  // Genesis, John
constexpr int kBest = 3;

// The parallels a reader of this book would have: the third is the book's original.
void openBook(int book) {
  const QStringList parallels{QStringLiteral("en-web"), QStringLiteral("es-rv1909"),
                              book <= 39 ? QStringLiteral("hbo-oshb") : QStringLiteral("grc-sblgnt")};
  if (parallels != gParallels) {
    setParallelVersions(*gController, parallels);
    gParallels = parallels;
  }
}

double msOf(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// The verses the current version holds in Genesis and John: what the sweep must reach.
int currentVersesOfBooks() {
  const auto& current = gController->state<ReaderState>().currentVersion;
  auto st = current->database.prepare("SELECT count(*) FROM verses WHERE book = ? OR book = ?");
  st.bindAll(kBooks[0], kBooks[1]);
  return st.step() ? static_cast<int>(st.integer(0)) : 0;
}

void VerseCards(benchmark::State& state) {
  auto& reader = gController->state<ReaderState>();
  double slowest = 0, slowestCpu = 0;
  int verses = 0, withOriginal = 0, withReferences = 0;
  for (auto _ : state) {
    slowest = slowestCpu = 0;
    verses = withOriginal = withReferences = 0;
    for (const int book : kBooks) {
      openBook(book);
      int chapters = 0;
      for (const BookInfo& info : reader.books)
        if (info.id == book) chapters = info.chapters;
      for (int chapter = 1; chapter <= chapters; ++chapter) {
        goToChapter(*gController, book, chapter);
        if (reader.parallels.size() != 3) {
          state.SkipWithError("three parallels are not open");
          return;
        }
        std::vector<int> numbers;
        for (const VerseRow& row : reader.rows) numbers.push_back(row.verse);
        for (const int verse : numbers) {
          double best = std::numeric_limits<double>::max(), bestCpu = best;
          for (int i = 0; i < kBest; ++i) {
            QElapsedTimer t;
            t.start();
            const double cpu = bench::threadCpuMs();
            const VerseInfo info = loadVerseInfo(*gController, book, chapter, verse);
            std::unique_ptr<QWidget> card(makeVerseInfoCard(*gController, info));
            benchmark::DoNotOptimize(card.get());
            best = std::min(best, msOf(t));
            bestCpu = std::min(bestCpu, bench::threadCpuMs() - cpu);
            if (i == 0) {
              withOriginal += info.originalText ? 1 : 0;
              withReferences += info.targets.empty() ? 0 : 1;
            }
            if (!info.errors.isEmpty()) {
              // The library keeps the pointer until the run is reported.
              static std::string why;
              why = info.errors.front().toStdString();
              state.SkipWithError(why.c_str());
              return;
            }
          }
          slowest = std::max(slowest, best);
          slowestCpu = std::max(slowestCpu, bestCpu);
          ++verses;
        }
      }
    }
  }
  const int expected = currentVersesOfBooks();
  if (expected == 0 || verses != expected) state.SkipWithError("Genesis and John do not have their verses");
  // Nearly every verse has its original; the bundled cross references (the
  // World English Bible's notes) reach only some verses of John.
  if (withOriginal * 10 < verses * 9) state.SkipWithError("fewer than nine cards in ten show the original text");
  if (withReferences == 0) state.SkipWithError("no card shows cross references");
  state.counters["max_ms"] = slowest;
  state.counters["max_ms_cpu"] = slowestCpu;
  state.counters["verses"] = verses;
  state.counters["with_original"] = withOriginal;
  state.counters["with_references"] = withReferences;
}
BENCHMARK(VerseCards)->Iterations(1)->Unit(benchmark::kMillisecond);

void WordCards(benchmark::State& state) {
  auto& reader = gController->state<ReaderState>();
  double slowest = 0, slowestCpu = 0;
  int words = 0;
  for (auto _ : state) {
    slowest = slowestCpu = 0;
    words = 0;
    for (const int book : kBooks) {
      openBook(book);
      goToChapter(*gController, book, 1);
      const auto& original = reader.parallels.back();
      for (const VerseRow& row : reader.rows) {
        const QString text = original->lookupVerseText(book, 1, row.verse).value_or(QString());
        const auto verseWords = loadVerseWords(original->database, true, book, 1, row.verse);
        qsizetype from = 0;
        for (const OriginalWord& word : verseWords) {
          const qsizetype at = text.indexOf(word.surface, from);
          if (at < 0) continue;
          from = at + word.surface.size();
          double best = std::numeric_limits<double>::max(), bestCpu = best;
          for (int i = 0; i < kBest; ++i) {
            QElapsedTimer t;
            t.start();
            const double cpu = bench::threadCpuMs();
            const auto info = loadOriginalWordInfo(*gController, original->id, book, 1, row.verse, int(at));
            if (!info) {
              state.SkipWithError("a word of the original has no card");
              return;
            }
            std::unique_ptr<QWidget> card(makeOriginalWordCard(*gController, *info));
            benchmark::DoNotOptimize(card.get());
            best = std::min(best, msOf(t));
            bestCpu = std::min(bestCpu, bench::threadCpuMs() - cpu);
          }
          slowest = std::max(slowest, best);
          slowestCpu = std::max(slowestCpu, bestCpu);
          ++words;
        }
      }
    }
  }
  if (words < 700) state.SkipWithError("Genesis 1 and John 1 do not have their words");
  state.counters["max_ms"] = slowest;
  state.counters["max_ms_cpu"] = slowestCpu;
  state.counters["words"] = words;
}
BENCHMARK(WordCards)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const bool filtered = bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  const bench::BundledLibrary library;
  auto manager = std::make_shared<ModuleManager>(QUrl::fromLocalFile(library.dir() + QLatin1Char('/')), nullptr,
                                                 dir.filePath(QStringLiteral("modules")), QByteArray());
  manager->loadInstalledModulesNow();
  library.install(*manager, {"core", "en-kjv", "en-web", "es-rv1909", "hbo-oshb", "grc-sblgnt", "lexicon-strongs",
                             "crossref-web", "facts-strongs"});
  gController = std::make_shared<AppController>();
  AppController& c = *gController;
  c.settingsStore = SettingsStore::inMemory();
  c.moduleManager = manager;
  c.userDatabase = UserDatabase::init(db::Database::openMemory());
  attachReader(c);
  openCoreModule(c);
  openBibleVersion(c, QStringLiteral("en-kjv"));
  reloadBookList(c);
  if (!c.state<ReaderState>().currentVersion) bench::missingData(QStringLiteral("the bundled KJV does not open"));
  // The first card opens the modules; the figures are of the cards after it.
  openBook(1);
  goToChapter(c, 1, 1);
  std::unique_ptr<QWidget> first(makeVerseInfoCard(c, loadVerseInfo(c, 1, 1, 1)));
  const int code = bench::runAgainstTargets(
      {{"VerseCards", "max_ms", 4.0}, {"WordCards", "max_ms", 4.0}}, filtered);
  first.reset();
  gController.reset();
  return code;
}
