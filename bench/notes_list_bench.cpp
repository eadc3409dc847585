// Times the notes page per keystroke of its search with 10,000 notes in the
// user database: the filtered list, the cards of the first screenful, laid out
// and painted in the shown page. The slowest keystroke (max_ms) is held to
// 12 ms, under a 60 Hz frame with room for the window's own work; a note saved
// elsewhere, changing its one card, is held to one frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "program_look.h"
#include "targets.h"
#include "core/app_controller.h"
#include "core/notices.h"
#include "notes/note_store.h"
#include "notes/notes_list.h"
#include "notes/ui/notes_page.h"
#include "userdb/user_database.h"
#include "core/memory_reuse.h"

namespace {

using namespace tarvene;

struct Fixture {
  QTemporaryDir dir;
  std::shared_ptr<AppController> controller = std::make_shared<AppController>();
  std::unique_ptr<NotesPage> page;
};
Fixture* fixture = nullptr;
constexpr int kNotes = 10000;

// The page as the user waits for it: the deferred deletes, the layout and a paint.
void settlePage() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  fixture->page->repaint();
}

bool setUp() {
  fixture = new Fixture;
  if (!fixture->dir.isValid()) return false;
  fixture->controller->userDatabase = UserDatabase::init(
      db::Database::open(fixture->dir.filePath(QStringLiteral("user.sqlite")), db::OpenMode::ReadWriteCreate));
  static const char* const topics[] = {"설교", "묵상", "은혜", "study", "prayer", "로마서", "요한복음", "family"};
  const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
  UserDatabase& userDb = *fixture->controller->userDatabase;
  db::Transaction filling(userDb.connection());
  for (int i = 0; i < kNotes; ++i) {
    Note note = initNote();
    note.title = QStringLiteral("노트 %1 #%2").arg(i).arg(QString::fromUtf8(topics[i % 8]));
    note.body = QStringLiteral(
                    "오늘 본문은 로마서 8:%1 말씀이다. 하나님이 모든 것을 합력하여 선을 이루신다.\n"
                    "#%2 적용: 감사하며 기도하기. We know that all things work together for good.\n"
                    "세 번째 줄에는 %3 번의 반복이 있다.")
                    .arg(i % 39 + 1)
                    .arg(QString::fromUtf8(topics[(i * 3) % 8]))
                    .arg(i);
    note.created = note.updated = start.addSecs(i * 600);
    userDb.writeNoteRow(note, {{45, 8, i % 39 + 1, i % 39 + 1}});
  }
  filling.commit();
  if (userDb.listNoteSummaries().size() != size_t(kNotes)) return false;
  fixture->page = std::make_unique<NotesPage>(*fixture->controller);
  fixture->page->resize(900, 800);
  fixture->page->show();
  QCoreApplication::processEvents();
  return true;
}

// Typing a word one letter at a time, then clearing it: every keystroke a rebuild.
void RebuildPerKeystroke(benchmark::State& state) {
  static const QStringList keys{QStringLiteral("로"),         QStringLiteral("로마"), QStringLiteral("로마서"),
                                QStringLiteral("로마서 8:1"), QStringLiteral("은"),   QString()};
  QLineEdit* field = fixture->page->searchField();
  int k = 0;
  double slowest = 0, slowestCpu = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = bench::threadCpuMs();
    field->setText(keys[k++ % keys.size()]);
    settlePage();
    slowestCpu = std::max(slowestCpu, bench::threadCpuMs() - cpuStart);
    slowest = std::max(slowest, static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  state.counters["max_ms"] = slowest;
  state.counters["max_ms_cpu"] = slowestCpu;
  if (fixture->page->model().noteCount() != size_t(kNotes)) state.SkipWithError("the page lost notes");
}
BENCHMARK(RebuildPerKeystroke)->Unit(benchmark::kMillisecond);

// A note edited elsewhere: stored, announced, its card moved to the top and painted.
void NoteSavedElsewhere(benchmark::State& state) {
  fixture->page->searchField()->clear();
  settlePage();
  AppController& controller = *fixture->controller;
  std::optional<Note> note = controller.userDatabase->findNoteByUid(fixture->page->model().summaryAt(5).uid);
  int round = 0;
  for (auto _ : state) {
    note->body = QStringLiteral("고친 본문 %1 #묵상").arg(++round);
    // Newer than every other note: the first save moves it to the top, the later ones keep it there.
    note->updated = QDateTime(QDate(2030, 1, 1), QTime(8, 0)).addSecs(round);
    controller.userDatabase->writeNoteRow(*note, {});
    Q_EMIT notices(controller).noteChanged(note->uid);
    settlePage();
  }
  if (fixture->page->model().summaryAt(0).uid != note->uid) state.SkipWithError("the saved note is not on top");
}
BENCHMARK(NoteSavedElsewhere)->Unit(benchmark::kMillisecond);

// A whole read of the list, as after a restore: every summary, tag and link count.
void ReloadAllNotes(benchmark::State& state) {
  fixture->page->searchField()->clear();
  for (auto _ : state) {
    fixture->page->rebuild();
    settlePage();
  }
}
BENCHMARK(ReloadAllNotes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  tarvene::keepFreedMemoryForReuse();  // as the program does first thing
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  if (!setUp()) {
    std::fprintf(stderr, "notes list benchmark: could not fill the user database with 10,000 notes\n");
    return 1;
  }
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  const int code = tarvene::bench::runAgainstTargets({{"RebuildPerKeystroke", "max_ms", 12}, {"NoteSavedElsewhere", "", 16.7}}, filtered);
  delete fixture;
  return code;
}
