// Times the word help on the bundled word-help modules: one English word
// looked up without the cache (its forms, senses and pronunciation, the
// archaic table and the Korean gloss) within 1 ms, for words of the KJV from
// the plain to the archaic; and one Chinese verse with pinyin grouped into
// the module's words and laid out as ruby text within 2 ms (no Chinese Bible
// is bundled: the verse is John 3:16 of the Chinese Union Version, its
// readings the module's own). Stops with a non-zero exit when the library is
// missing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

#include "bundled_library.h"
#include "core/app_controller.h"
#include "core/memory_reuse.h"
#include "core/settings_store.h"
#include "original/chinese_word_help.h"
#include "original/english_word_help.h"
#include "original/ruby_verse_text.h"
#include "program_look.h"
#include "targets.h"

namespace {

using namespace tarvene;

bool failed = false;

struct Library {
  QTemporaryDir dir;
  std::shared_ptr<ModuleManager> manager;
  std::shared_ptr<AppController> controller = std::make_shared<AppController>();
};

Library& bundled() {
  static Library* lib = [] {
    auto* l = new Library;
    static const bench::BundledLibrary source;
    l->manager = std::make_shared<ModuleManager>(QUrl::fromLocalFile(source.dir() + QLatin1Char('/')), nullptr,
                                                 l->dir.filePath(QStringLiteral("modules")), QByteArray());
    l->manager->loadInstalledModulesNow();
    source.install(*l->manager, {"wordhelp-en", "wordhelp-zh"});
    l->controller->settingsStore = SettingsStore::inMemory();
    l->controller->moduleManager = l->manager;
    return l;
  }();
  return *lib;
}

const QStringList& kjvWords() {
  static const QStringList words{
      QStringLiteral("grace"),       QStringLiteral("loveth"),    QStringLiteral("righteousness"),
      QStringLiteral("commandments"), QStringLiteral("hath"),     QStringLiteral("Moses"),
      QStringLiteral("begat"),       QStringLiteral("understanding"), QStringLiteral("wilderness"),
      QStringLiteral("sanctified"),  QStringLiteral("thee"),      QStringLiteral("God's"),
      QStringLiteral("ran"),         QStringLiteral("spake"),     QStringLiteral("brethren"),
      QStringLiteral("Jerusalem"),   QStringLiteral("goeth"),     QStringLiteral("children"),
      QStringLiteral("believeth"),   QStringLiteral("everlasting")};
  return words;
}

void EnglishWordLookup(benchmark::State& state) {
  auto help = openEnglishWordHelp(*bundled().controller);
  if (!help) {
    failed = true;
    state.SkipWithError("wordhelp-en is not in the library");
    return;
  }
  size_t next = 0;
  int senses = 0;
  for (auto _ : state) {
    const EnglishWordInfo info = buildEnglishWordInfo(*help, kjvWords()[qsizetype(next++ % kjvWords().size())]);
    senses += static_cast<int>(info.senses.size());
    benchmark::DoNotOptimize(info);
  }
  if (senses == 0) {
    failed = true;
    state.SkipWithError("no word had senses");
  }
}
BENCHMARK(EnglishWordLookup)->Unit(benchmark::kMillisecond);

std::vector<RubySegment> johnThreeSixteen(ChineseWordHelp& help) {
  const QString verse = QStringLiteral("神爱世人，甚至将他的独生子赐给他们，叫一切信他的，不至灭亡，反得永生。");
  std::vector<RubySegment> segments;
  for (char32_t c : verse.toUcs4()) {
    const QString ch = QString::fromUcs4(&c, 1);
    segments.push_back({ch, isCjkCharacter(c) ? firstPinyin(lookupChineseWord(help, ch)).value_or(QString()) : QString()});
  }
  return segments;
}

void RubyVerseLayout(benchmark::State& state) {
  auto help = openChineseWordHelp(*bundled().controller);
  if (!help) {
    failed = true;
    state.SkipWithError("wordhelp-zh is not in the library");
    return;
  }
  const auto segments = johnThreeSixteen(*help);
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(20);
  size_t words = 0;
  for (auto _ : state) {
    RubyVerseText text(segments, RubyKind::pinyin, font, QStringLiteral("16"), font, help.get());
    text.layout(360);
    words = text.words().size();
    benchmark::DoNotOptimize(text.height());
  }
  // Grouped into words: fewer words than characters.
  if (words == 0 || words >= segments.size()) {
    failed = true;
    state.SkipWithError("the verse was not grouped into words");
  }
  state.SetLabel(std::to_string(segments.size()) + " segments, " + std::to_string(words) + " words");
}
BENCHMARK(RubyVerseLayout)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("word help benchmarks on the bundled module library at %s\n",
              qPrintable(tarvene::bench::BundledLibrary::defaultDir()));
  std::fflush(stdout);
  bundled();
  const int code =
      tarvene::bench::runAgainstTargets({{"EnglishWordLookup", "", 1}, {"RubyVerseLayout", "", 2}}, filtered);
  return failed ? 1 : code;
}
