// Times the book-page layout and painting on the bundled King James Version:
// Psalm 119 and all 1,189 chapters paginated for a 1000 × 700 body (targets:
// one chapter under 5 ms, one page painted under 4 ms, in a release build).
// The module library is found through its manifest; without it the program fails.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "program_look.h"
#include "targets.h"
#include "reader/bookpage/book_page_painters.h"
#include "reader/bookpage/page_layout.h"
#include "reader/data/bible_version.h"
#include "core/memory_reuse.h"

namespace {

using namespace tarvene;

// The path is relative to the library and carries the ".gz" of the stored file, which the manifest
// leaves out of its own "file" values.
const char* const kKjvFile = "bible/en-kjv.sqlite.gz";

// The library's KJV file by its manifest entry, gunzipped into the folder; empty when missing.
QString unpackKingJames(const QString& library, const QString& folder) {
  QFile manifestFile(library + QStringLiteral("/manifest.json"));
  if (!manifestFile.open(QIODevice::ReadOnly)) return {};
  const QJsonArray modules =
      QJsonDocument::fromJson(manifestFile.readAll()).object().value(QStringLiteral("modules")).toArray();
  // Unreadable JSON or a missing "modules" key gives an empty array, so it ends like an unlisted
  // file, with an empty path. An entry "bible/en-kjv.sqlite" matches once ".gz" is added.
  bool listed = false;
  for (const auto& m : modules)
    listed |= m.toObject().value(QStringLiteral("file")).toString() + QStringLiteral(".gz") == QLatin1String(kKjvFile);
  if (!listed) return {};
  const QByteArray gzPath = (library + QLatin1Char('/') + QLatin1String(kKjvFile)).toLocal8Bit();
  gzFile in = gzopen(gzPath.constData(), "rb");
  if (!in) return {};
  const QString out = folder + QStringLiteral("/en-kjv.sqlite");
  QFile file(out);
  bool ok = file.open(QIODevice::WriteOnly);
  char buffer[1 << 16];
  // gzread gives the bytes read, 0 at the end and a negative number on error. Both of the latter
  // stop the loop, so n is tested again afterwards to tell them apart; a short write clears ok
  // instead.
  int n = 0;
  while (ok && (n = gzread(in, buffer, sizeof buffer)) > 0) ok = file.write(buffer, n) == n;
  ok = ok && n == 0;
  gzclose(in);
  return ok ? out : QString();
}

// chapters and rows run in parallel: rows[i] holds the verses of chapters[i], so both must be
// filled in the same order.
struct Bible {
  std::shared_ptr<BibleVersion> version;
  std::vector<std::pair<int, int>> chapters;  // (book, chapter) in order
  std::vector<std::vector<VerseRow>> rows;    // per chapter
};
// Points at a local of main, set before the benchmarks run. They use it without a null check.
Bible* bible = nullptr;

// Built on the first call and then shared, so layout and painting work with the same measures.
const PageGeometry& geometry() {
  static const PageGeometry g = pageGeometryFor(1000, 700);
  return g;
}
const PageTextStyles& styles() {
  static const PageTextStyles s = pageTextStyles(geometry(), 1.0, false, {});
  return s;
}

// A linear search, kept outside the timed loops. A pair that is not in the list gives 0, the same
// as the first chapter.
size_t indexOf(int book, int chapter) {
  for (size_t i = 0; i < bible->chapters.size(); ++i)
    if (bible->chapters[i] == std::pair{book, chapter}) return i;
  return 0;
}

void PaginatePsalm119(benchmark::State& state) {
  const auto& rows = bible->rows[indexOf(19, 119)];
  size_t pages = 0;
  for (auto _ : state) {
    const auto laid = paginateChapter(rows, geometry().textRect.size(), styles(), chapterHeading({}, 119));
    pages = laid.size();
    // Keeps the compiler from dropping a layout whose result is otherwise barely used.
    benchmark::DoNotOptimize(laid.data());
  }
  state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(PaginatePsalm119)->Unit(benchmark::kMillisecond);

// Every chapter once per iteration; "per_chapter" is the mean time of one.
void PaginateEveryChapter(benchmark::State& state) {
  const double count = static_cast<double>(bible->rows.size());
  for (auto _ : state) {
    for (size_t i = 0; i < bible->rows.size(); ++i) {
      const auto laid = paginateChapter(bible->rows[i], geometry().textRect.size(), styles(),
                                        chapterHeading({}, bible->chapters[i].second));
      benchmark::DoNotOptimize(laid.data());
    }
  }
  state.counters["chapters"] = count;
  // The rate is chapters × iterations / time, and kInvert turns it into seconds per chapter: 10
  // iterations in 20 s give 11,890 / 20 = 594.5 per second, inverted about 1.68 ms.
  state.counters["per_chapter"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(PaginateEveryChapter)->Unit(benchmark::kMillisecond);

// A full page of Psalm 119 with highlights, an underline, a bookmark and ink,
// painted at the device pixel ratio of the argument.
void PaintPage(benchmark::State& state) {
  const auto& rows = bible->rows[indexOf(19, 119)];
  ChapterPages chapter;
  chapter.book = 19;
  chapter.chapter = 119;
  for (const VerseRow& row : rows) chapter.rowsByVerse[row.verse] = row;
  chapter.pages = paginateChapter(rows, geometry().textRect.size(), styles(), chapterHeading({}, 119));
  // The second page, so the layout must yield at least two. The painter later keeps pointers to
  // this page and to chapter, so chapter.pages must not change from here on.
  const BookPage& page = chapter.pages[1];
  // Every third piece is marked: i = 0, 3, 6, 9 takes colours 0, 3, 2, 1 and underlines 0 and 6.
  // Marks are keyed by verse, so a later piece of the same verse overwrites the earlier mark.
  for (size_t i = 0; i < page.pieces.size(); i += 3) {
    VerseMark& mark = chapter.marks[page.pieces[i].verse];
    mark.verse = page.pieces[i].verse;
    mark.highlight = kHighlightColors[i % 4];
    mark.underline = i % 2 == 0;
    mark.bookmark = i == 0;
  }
  for (const PagePiece& piece : page.pieces) {
    // A verse continued in further pieces gets its stroke only once, at its start.
    if (!piece.startsVerse) continue;
    InkStroke stroke;
    stroke.verse = piece.verse;
    stroke.color = 0xFF1D4ED8;
    for (int k = 0; k < 40; ++k) stroke.points.emplace_back(0.3 * k, 1.2 + 0.1 * (k % 5));
    chapter.ink.push_back(stroke);
  }
  const double dpr = static_cast<double>(state.range(0));
  // The image has device pixels, while the ratio set next lets the painters keep logical
  // coordinates. At ratio 2 there are four times as many pixels to fill.
  QImage image(geometry().pageSize * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  BookPageBackgroundPainter background{QColor(0xFB, 0xF6, 0xEA), true, true};
  BookPagePainter content;
  content.chapter = &chapter;
  content.page = &page;
  content.geometry = geometry();
  content.styles = styles();
  content.isLeftPage = true;
  content.bookName = QStringLiteral("Psalms");
  for (auto _ : state) {
    QPainter p(&image);
    // The background goes first because the content is drawn over it.
    background.paint(p, geometry().pageSize);
    content.paint(p, geometry().pageSize);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["pieces"] = static_cast<double>(page.pieces.size());
}
BENCHMARK(PaintPage)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  // Must precede QApplication, which picks its platform plugin when constructed. A value already
  // set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  // Asked before Initialize, which removes the benchmark flags it recognises from argv.
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  const QString library =
      qEnvironmentVariable("TARVENE_MODULE_LIBRARY", QStringLiteral(TARVENE_BENCH_BUILD_DIR "/runner/module-library"));
  // Holds the unpacked database, so it has to outlive kjv.
  QTemporaryDir temp;
  const QString path = unpackKingJames(library, temp.path());
  if (path.isEmpty()) {
    std::fprintf(stderr, "no %s in the module library at %s: build the target module-library first\n", kKjvFile,
                 qPrintable(library));
    return 1;
  }
  Bible kjv;
  kjv.version = BibleVersion::open(path);
  {
    // The inner block ends the statement before the database is used further and finally closed.
    db::Statement list =
        kjv.version->database.prepare("SELECT DISTINCT book, chapter FROM verses ORDER BY book, chapter");
    while (list.step()) kjv.chapters.emplace_back(static_cast<int>(list.int64(0)), static_cast<int>(list.int64(1)));
  }
  for (const auto& [book, chapter] : kjv.chapters) kjv.rows.push_back(kjv.version->readChapterVerses(book, chapter));
  if (kjv.chapters.size() != 1189) {
    std::fprintf(stderr, "the King James Version has %zu chapters, not 1189\n", kjv.chapters.size());
    return 1;
  }
  bible = &kjv;
  // Limits are in milliseconds; PaginateEveryChapter is given none.
  const int code = tarvene::bench::runAgainstTargets(
      {{"PaginatePsalm119", "", 5}, {"PaintPage", "", 4}}, filtered);
  kjv.version->close();
  return code;
}
