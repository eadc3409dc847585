// Times the notes page's rebuild per keystroke with 1,000 notes in the user
// database: the tag counts over all notes, the filtered list, the verse-link
// counts and the cards, laid out and painted in the shown page. The target is
// under 50 ms a keystroke.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

#include "targets.h"
#include "core/app_controller.h"
#include "notes/notes_list.h"
#include "notes/ui/notes_page.h"
#include "userdb/user_database.h"

namespace {

using namespace tarvene;

struct Fixture {
  QTemporaryDir dir;
  std::shared_ptr<AppController> controller = std::make_shared<AppController>();
  std::unique_ptr<NotesPage> page;
};
Fixture* fixture = nullptr;

bool setUp() {
  fixture = new Fixture;
  if (!fixture->dir.isValid()) return false;
  fixture->controller->userDatabase = UserDatabase::init(
      db::Database::open(fixture->dir.filePath(QStringLiteral("user.sqlite")), db::OpenMode::ReadWriteCreate));
  static const char* const topics[] = {"설교", "묵상", "은혜", "study", "prayer", "로마서", "요한복음", "family"};
  const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
  for (int i = 0; i < 1000; ++i) {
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
    fixture->controller->userDatabase->storeNote(note, {{45, 8, i % 39 + 1, i % 39 + 1}});
  }
  if (fixture->controller->userDatabase->listNotes().size() != 1000) return false;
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
  for (auto _ : state) {
    field->setText(keys[k++ % keys.size()]);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The cards' layout and the paint the user waits for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    fixture->page->repaint();
  }
}
BENCHMARK(RebuildPerKeystroke)->Unit(benchmark::kMillisecond);

// The widest rebuild: no search, every note shown.
void RebuildAllNotes(benchmark::State& state) {
  fixture->page->searchField()->clear();
  for (auto _ : state) {
    fixture->page->rebuild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
BENCHMARK(RebuildAllNotes)->Unit(benchmark::kMillisecond);

// The listing alone: tags over all notes and the filtered notes, no widgets.
void ListingOnly(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        buildNotesListing(*fixture->controller->userDatabase, QStringLiteral("로마"), std::nullopt));
}
BENCHMARK(ListingOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!setUp()) {
    std::fprintf(stderr, "notes list benchmark: could not fill the user database with 1,000 notes\n");
    return 1;
  }
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  const int code = tarvene::bench::runAgainstTargets({{"RebuildPerKeystroke", "", 50}}, filtered);
  delete fixture;
  return code;
}
