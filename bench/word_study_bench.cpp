// Times the Strong's-number queries the word study reads and the grammar
// search, on the bundled KJV, Hebrew Bible and Greek New Testament, beside the
// SWORD tools' attribute search for the same number (diatheke, run once in the
// same program):
//   StrongSearchKjv     the KJV's renderings of H430 grouped, and the verses of the first group
//   StrongSearchOshb    H430 in the Hebrew Bible: its count, per-book counts, frequent forms, first 300 verses
//   FrequentFormsMostFrequent  the frequent forms of the two most frequent numbers, G3588 and H853
//   GrammarPattern/…    the grammar search over a table of real patterns (rare Hebrew forms,
//                       "*"-leading ones, the broadest Greek one): the count and the first 500 verses
//   WordStudyPage       the word study page of H430 built
// Each is held to 20 ms (the page to 30 ms) and the KJV search to at most 1 %
// of SWORD's; each hit count is checked against one made another way (plain
// SQL that reads the tables without the program's index, and diatheke's).
//   bench_word_study [benchmark options]     TARVENE_SKIP_SWORD=1 leaves diatheke out
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bundled_library.h"
#include "core/app_controller.h"
#include "core/db/compact_columns.h"
#include "core/settings_store.h"
#include "modules/module_manager.h"
#include "original_ui/grammar_search.h"
#include "original_ui/translation_graph.h"
#include "original_ui/word_study_data.h"
#include "original_ui/word_study_page.h"
#include "reader/data/bible_version.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "program_look.h"
#include "targets.h"
#include "core/memory_reuse.h"

namespace {

using namespace tarvene;

const QString kNumber = QStringLiteral("H430");

struct Fixture {
  QTemporaryDir dir;
  std::shared_ptr<ModuleManager> manager;
  std::shared_ptr<AppController> controller;
  std::shared_ptr<BibleVersion> kjv, hebrew, greek;
};

Fixture& fixture() {
  static Fixture* f = [] {
    auto* made = new Fixture;
    const bench::BundledLibrary library;
    made->manager = std::make_shared<ModuleManager>(QUrl::fromLocalFile(library.dir() + QLatin1Char('/')), nullptr,
                                                    made->dir.filePath(QStringLiteral("modules")), QByteArray());
    made->manager->loadInstalledModulesNow();
    library.install(*made->manager, {"core", "en-kjv", "hbo-oshb", "grc-sblgnt", "lexicon-strongs"});
    made->controller = std::make_shared<AppController>();
    AppController& c = *made->controller;
    c.settingsStore = SettingsStore::inMemory();
    c.moduleManager = made->manager;
    attachReader(c);
    openCoreModule(c);
    openBibleVersion(c, QStringLiteral("en-kjv"));
    reloadBookList(c);
    made->kjv = englishStrongTaggedBible(c);
    made->hebrew = wordStudyBible(c, kNumber);
    made->greek = wordStudyBible(c, QStringLiteral("G1"));
    if (!made->kjv || !made->hebrew || !made->greek)
      bench::missingData(QStringLiteral("the bundled KJV, Hebrew Bible or Greek New Testament does not open"));
    return made;
  }();
  return *f;
}

int sqlCount(BibleVersion& bible, const char* sql, const QString& value = {}) {
  auto st = bible.database.prepare(sql);
  if (!value.isEmpty()) st.bind(1, value);
  return st.step() ? st.integer(0) : -1;
}

struct KjvSearch {
  int tags = 0;
  int groups = 0;
  size_t verses = 0;
};
KjvSearch searchKjv() {
  BibleVersion& kjv = *fixture().kjv;
  const auto groups = groupRenderings(strongRenderings(kjv, kNumber));
  KjvSearch r;
  for (const auto& g : groups) r.tags += g.count;
  r.groups = int(groups.size());
  if (!groups.empty()) r.verses = renderingVerses(kjv, kNumber, groups.front().words).size();
  return r;
}

void StrongSearchKjv(benchmark::State& state) {
  KjvSearch r;
  for (auto _ : state) {
    r = searchKjv();
    benchmark::DoNotOptimize(r.tags);
  }
  // "SELECT … LIKE" reads every rendering without the table's key.
  const int tags = sqlCount(*fixture().kjv, "SELECT sum(tags) FROM strong_words WHERE strong LIKE ?", kNumber);
  if (r.tags != tags) state.SkipWithError("the renderings do not add up to the number's tags");
  if (r.groups != 10 || r.verses != size_t(kMaxRenderingVerses)) state.SkipWithError("not the ten renderings of H430");
  state.counters["tags"] = r.tags;
}
BENCHMARK(StrongSearchKjv)->Unit(benchmark::kMillisecond);

void StrongSearchOshb(benchmark::State& state) {
  BibleVersion& hebrew = *fixture().hebrew;
  int total = 0, inBooks = 0;
  size_t verses = 0, forms = 0;
  for (auto _ : state) {
    total = countStrongOccurrences(hebrew, kNumber);
    inBooks = 0;
    for (const auto& [book, n] : strongCountsByBook(hebrew, kNumber)) inBooks += n;
    forms = frequentStrongForms(hebrew, kNumber).size();
    verses = strongOccurrenceVerses(hebrew, kNumber).size();
    benchmark::DoNotOptimize(total);
  }
  const int plain = sqlCount(hebrew, "SELECT count(*) FROM words WHERE strong LIKE ?", kNumber);
  if (total != plain || inBooks != plain) state.SkipWithError("the count differs from the words' own");
  if (verses != size_t(kMaxOccurrenceVerses) || forms != size_t(kFrequentForms))
    state.SkipWithError("fewer verses or forms than H430 has");
  state.counters["words"] = total;
}
BENCHMARK(StrongSearchOshb)->Unit(benchmark::kMillisecond);

// The forms of the numbers with the most words (ὁ, אֵת): every written form
// of them read and grouped, the page's most costly forms list.
void FrequentFormsMostFrequent(benchmark::State& state) {
  BibleVersion& greek = *fixture().greek;
  BibleVersion& hebrew = *fixture().hebrew;
  size_t forms = 0;
  for (auto _ : state) {
    forms = frequentStrongForms(greek, QStringLiteral("G3588")).size() +
            frequentStrongForms(hebrew, QStringLiteral("H853")).size();
    benchmark::DoNotOptimize(forms);
  }
  if (forms != 2 * size_t(kFrequentForms)) state.SkipWithError("fewer forms than G3588 and H853 have");
}
BENCHMARK(FrequentFormsMostFrequent)->Unit(benchmark::kMillisecond);

// The grammar search's table of real patterns: the rare Hebrew forms and the
// "*"-leading patterns every Hebrew search makes, the broadest Greek one and a
// few between, each a run of its own so the slowest is named.
struct GrammarCase {
  const char* name;
  bool greek;
  int firstBook, lastBook;
  GrammarSelection selection;
  std::optional<QString> strong;
};
const std::vector<GrammarCase>& grammarCases() {
  const auto s = [](const char* text) { return QString::fromLatin1(text); };
  static const std::vector<GrammarCase> cases{
      {"HebrewHithpaelImperative", false, 1, 39, {{s("pos"), s("V")}, {s("stem"), s("t")}, {s("type"), s("v")}}, {}},
      {"HebrewHophalParticipleInJob", false, 18, 18, {{s("pos"), s("V")}, {s("stem"), s("H")}, {s("type"), s("s")}}, {}},
      {"HebrewEveryVerb", false, 1, 39, {{s("pos"), s("V")}}, {}},
      {"HebrewDualNouns", false, 1, 39, {{s("pos"), s("N")}, {s("number"), s("d")}}, {}},
      {"HebrewEveryWordInMalachi", false, 39, 39, {}, {}},
      {"HebrewNounsOfH430", false, 1, 39, {{s("pos"), s("N")}}, s("H430")},
      {"GreekBroadest", true, 40, 66, {}, {}},
      {"GreekOptatives", true, 40, 66, {{s("pos"), s("V-")}, {s("mood"), s("O")}}, {}},
      {"GreekAoristActiveImperatives", true, 40, 66,
       {{s("pos"), s("V-")}, {s("tense"), s("A")}, {s("voice"), s("A")}, {s("mood"), s("D")}}, {}},
      {"GreekVerbsOfG25", true, 40, 66, {{s("pos"), s("V-")}}, s("G25")},
  };
  return cases;
}

void GrammarPattern(benchmark::State& state, const GrammarCase& c) {
  BibleVersion& bible = c.greek ? *fixture().greek : *fixture().hebrew;
  const QString pattern = c.greek ? greekGrammarPattern(c.selection) : hebrewGrammarPattern(c.selection);
  GrammarResult result;
  for (auto _ : state) {
    result = searchGrammar(bible, c.firstBook, c.lastBook, pattern, c.strong, std::nullopt);
    benchmark::DoNotOptimize(result.wordCount);
  }
  // Counted once more from the words themselves, past every index.
  auto plain = bible.database.prepare(
      "SELECT count(*) FROM words NOT INDEXED WHERE book BETWEEN ? AND ? AND morph GLOB ? AND (? IS NULL OR strong = ?)");
  plain.bindAll(c.firstBook, c.lastBook, pattern, c.strong, c.strong);
  const int words = plain.step() ? plain.integer(0) : -1;
  if (result.wordCount != words) state.SkipWithError("the word count differs from the words' own");
  if (result.wordCount == 0 || result.hits.empty()) state.SkipWithError("no words for a pattern that has some");
  if (result.hits.size() > size_t(kMaxGrammarHits)) state.SkipWithError("more than 500 verses");
  state.counters["words"] = result.wordCount;
  state.counters["verses"] = double(result.hits.size());
}

void WordStudyPageBuild(benchmark::State& state) {
  const auto controller = fixture().controller;
  for (auto _ : state) {
    auto page = std::make_unique<WordStudyPage>(controller, kNumber);
    benchmark::DoNotOptimize(page.get());
  }
}
BENCHMARK(WordStudyPageBuild)->Unit(benchmark::kMillisecond);

// diatheke's attribute search for the number, in its whole process; its verse
// count against the KJV's verses tagged with it.
void besideSword(bench::Verdicts& verdicts) {
  if (qEnvironmentVariableIsSet("TARVENE_SKIP_SWORD")) return;
  const QString module = qEnvironmentVariable("TARVENE_SWORD_KJV", QStringLiteral("engKJV2006eb"));
  QProcess process;
  QElapsedTimer timer;
  timer.start();
  process.start(QStringLiteral("diatheke"),
                {QStringLiteral("-b"), module, QStringLiteral("-o"), QStringLiteral("n"), QStringLiteral("-s"),
                 QStringLiteral("attribute"), QStringLiteral("-k"), QStringLiteral("Word//Lemma./H0430/")});
  if (!process.waitForStarted(5000) || !process.waitForFinished(600000) || process.exitCode() != 0) {
    verdicts.fail("diatheke did not run (scripts/setup.sh installs it with the KJV module)");
    return;
  }
  const double swordMs = double(timer.nsecsElapsed()) / 1e6;
  static const QRegularExpression total(QStringLiteral("(\\d+) matches total"));
  const auto m = total.match(QString::fromUtf8(process.readAllStandardOutput()));
  const int swordVerses = m.hasMatch() ? m.captured(1).toInt() : -1;
  // Every rendering's verse list merged.
  std::set<int> tagged;
  auto lists = fixture().kjv->database.prepare("SELECT verses FROM strong_words WHERE strong = ?");
  lists.bind(1, kNumber);
  while (lists.step()) {
    const auto ids = db::unpackAscending(lists.blob(0));
    if (!ids) verdicts.fail("a rendering's verse list of H430 does not unpack");
    if (ids) tagged.insert(ids->begin(), ids->end());
  }
  const int verses = int(tagged.size());
  std::printf("SWORD attribute search for H430: %.0f ms, %d verses (the KJV's tags: %d verses)\n", swordMs, swordVerses,
              verses);
  if (swordVerses != verses) verdicts.fail("diatheke finds another number of verses for H430");
  double best = 1e9;
  for (int i = 0; i < 20; ++i) {
    QElapsedTimer t;
    t.start();
    benchmark::DoNotOptimize(searchKjv().tags);
    best = std::min(best, double(t.nsecsElapsed()) / 1e6);
  }
  verdicts.check("StrongSearchKjv share of SWORD's time", 100.0 * best / swordMs, 1.0, "%");
}

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const bool filtered = bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  fixture();
  for (const GrammarCase& c : grammarCases())
    benchmark::RegisterBenchmark((std::string("GrammarPattern/") + c.name).c_str(), GrammarPattern, c)
        ->Unit(benchmark::kMillisecond);
  // The first page build reads the lexicon and fonts; the figures are of every build after it.
  { WordStudyPage warm(fixture().controller, kNumber); }
  bench::Verdicts verdicts;
  if (!filtered) besideSword(verdicts);
  return bench::runAgainstTargets({{"StrongSearchKjv", "", 20.0},
                                   {"StrongSearchOshb", "", 20.0},
                                   {"FrequentFormsMostFrequent", "", 20.0},
                                   {"GrammarPattern/", "", 20.0},
                                   {"WordStudyPageBuild", "", 30.0}},
                                  filtered, verdicts);
}
