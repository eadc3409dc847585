// Times pastes into a note document: the hostile shapes whose parse used to
// grow with the square of their depth or marks (100,000 nested divs, 20,000
// nested list items, 20,000 Markdown emphasis marks, a 20 MB page), each now
// bounded by the pre-scan, beside an ordinary 100 KB page that goes in as rich
// text. Each has a target of its own (main); the program exits non-zero on a miss.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMimeData>
#include <QTextDocument>
#include <functional>

#include "notes/note_document.h"
#include "notes/ui/note_editing.h"
#include "program_look.h"
#include "targets.h"
#include "core/memory_reuse.h"

namespace {

using namespace tarvene;

QString repeat(const char* piece, int n) { return QString::fromLatin1(piece).repeated(n); }

void paste(benchmark::State& state, const std::function<void(QMimeData&)>& fill) {
  QMimeData mime;
  fill(mime);
  for (auto _ : state) {
    QTextDocument document;
    int after = 0;
    bool shortened = false;
    pasteIntoDocument(document, {0, 0}, mime, {}, &after, &shortened);
    benchmark::DoNotOptimize(after);
  }
}

void NestedDivs(benchmark::State& state) {
  paste(state, [](QMimeData& m) { m.setHtml(repeat("<div>", 100000) + "x" + repeat("</div>", 100000)); });
}
void NestedLists(benchmark::State& state) {
  paste(state, [](QMimeData& m) { m.setHtml(repeat("<ul><li>", 20000) + "x" + repeat("</li></ul>", 20000)); });
}
void MarkdownEmphasis(benchmark::State& state) {
  paste(state, [](QMimeData& m) { m.setData(QStringLiteral("text/markdown"), repeat("*a", 20000).toUtf8()); });
}
void Page20MB(benchmark::State& state) {
  paste(state, [](QMimeData& m) {
    m.setHtml(repeat("<p>Some <b>bold</b> words and <a href=\"https://example.org\">a link</a>.</p>\n", 300000));
  });
}
void OrdinaryPage100KB(benchmark::State& state) {
  paste(state, [](QMimeData& m) {
    m.setHtml(repeat("<p>Some <b>bold</b> words and <a href=\"https://example.org\">a link</a>.</p>\n", 1500));
  });
}

BENCHMARK(NestedDivs)->Unit(benchmark::kMillisecond);
BENCHMARK(NestedLists)->Unit(benchmark::kMillisecond);
BENCHMARK(MarkdownEmphasis)->Unit(benchmark::kMillisecond);
BENCHMARK(Page20MB)->Unit(benchmark::kMillisecond);
BENCHMARK(OrdinaryPage100KB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  // A hostile paste is cut short within a second; an ordinary page goes in
  // while the user still looks at the paste.
  return tarvene::bench::runAgainstTargets({{"NestedDivs", "", 1000},
                                            {"NestedLists", "", 1000},
                                            {"MarkdownEmphasis", "", 1000},
                                            {"Page20MB", "", 1000},
                                            {"OrdinaryPage100KB", "", 100}},
                                           filtered);
}
