// Times the atlas on the bundled facts module: one frame of the map at
// 1600×1000 (a pan step and a zoom step, at the first view and zoomed in) with
// Natural Earth's outlines and every located place, drawn as the canvas paints
// its window; and the hub's search on each keystroke of a name typed letter by
// letter (the query, the list's model and layout, and the list's first screen
// painted). Stops with a non-zero exit when the library is missing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>

#include "atlas/facts_module.h"
#include "atlas_ui/atlas_hub.h"
#include "atlas_ui/atlas_lists.h"
#include "atlas_ui/atlas_map_canvas.h"
#include "atlas_ui/atlas_pages.h"
#include "bundled_library.h"
#include "core/app_controller.h"
#include "core/settings_store.h"
#include "modules/module_manager.h"
#include "program_look.h"
#include "targets.h"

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
};

Library& bundled() {
  static Library* lib = [] {
    auto* l = new Library;
    const auto& source = library();
    l->manager = source.managerWith(l->dir.filePath(QStringLiteral("modules")), {"facts-strongs"});
    l->controller->settingsStore = SettingsStore::inMemory();
    l->controller->moduleManager = l->manager;
    return l;
  }();
  return *lib;
}

// The map canvas as the hub's map tab has it: every outline, every located place.
std::unique_ptr<AtlasMapCanvas> hubMap(benchmark::State& state) {
  Library& lib = bundled();
  const auto open = openFactsModule(*lib.controller);
  if (!open.value) {
    failed = true;
    state.SkipWithError("no facts module");
    return nullptr;
  }
  const AtlasMapData data = atlasMapData(*lib.controller, *open.value);
  if (data.error || data.places->size() < 100 || data.outlines->levels.back().land.elementCount() < 1000) {
    failed = true;
    state.SkipWithError("the module has no outlines or too few located places");
    return nullptr;
  }
  auto canvas = std::make_unique<AtlasMapCanvas>(data.outlines, *data.places, std::set<int>{}, std::nullopt,
                                                 [](const Place&) {});
  canvas->resize(1600, 1000);
  canvas->resetView();
  state.counters["places"] = static_cast<double>(data.places->size());
  return canvas;
}

// Zoom steps of 1.6 from the first view before timing: 0 is the whole region.
void zoomIn(AtlasMapCanvas& canvas, int steps) {
  for (int i = 0; i < steps; ++i) canvas.zoomAt(QPointF(800, 500), 1.6);
}

void paintFrame(AtlasMapCanvas& canvas, QImage& frame) {
  QPainter painter(&frame);
  canvas.paintMap(painter);
}

void MapPanFrame(benchmark::State& state) {
  auto canvas = hubMap(state);
  if (!canvas) return;
  zoomIn(*canvas, static_cast<int>(state.range(0)));
  QImage frame(1600, 1000, QImage::Format_ARGB32_Premultiplied);
  paintFrame(*canvas, frame);  // labels measured once, as after the first frame
  int i = 0;
  for (auto _ : state) {
    // Back and forth, so the view stays over the same lands.
    ++i;
    canvas->dragBy(QPointF(i % 2 ? 12 : -12, i % 4 < 2 ? 7 : -7));
    paintFrame(*canvas, frame);
  }
  state.counters["scale"] = *canvas->view().scale;
}
BENCHMARK(MapPanFrame)->Arg(0)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

void MapZoomFrame(benchmark::State& state) {
  auto canvas = hubMap(state);
  if (!canvas) return;
  zoomIn(*canvas, static_cast<int>(state.range(0)));
  QImage frame(1600, 1000, QImage::Format_ARGB32_Premultiplied);
  paintFrame(*canvas, frame);
  int i = 0;
  for (auto _ : state) {
    // A wheel notch in, the next one out, about a point off the middle.
    canvas->zoomAt(QPointF(1000, 400), (i++ % 2) ? 0.8 : 1.25);
    paintFrame(*canvas, frame);
  }
  state.counters["scale"] = *canvas->view().scale;
}
BENCHMARK(MapZoomFrame)->Arg(0)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

// Each keystroke of the names typed into the hub's field, on the people and the places tab.
void HubSearchKeystroke(benchmark::State& state) {
  Library& lib = bundled();
  const int tab = static_cast<int>(state.range(0));
  AtlasHub hub(*lib.controller, tab);
  hub.resize(1000, 800);
  hub.show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  AtlasListView* list = hub.list(tab);
  if (!list || !hub.searchField()) {
    failed = true;
    state.SkipWithError("the hub has no list");
    return;
  }
  const QStringList typed = tab == AtlasHub::peopleTab
                                ? QStringList{QStringLiteral("아"), QStringLiteral("아브"), QStringLiteral("아브라"),
                                              QStringLiteral("아브라함"), QStringLiteral("a"), QStringLiteral("ab"),
                                              QStringLiteral("abr"), QStringLiteral("abra"), {}}
                                : QStringList{QStringLiteral("예"), QStringLiteral("예루"), QStringLiteral("예루살"),
                                              QStringLiteral("예루살렘"), QStringLiteral("j"), QStringLiteral("je"),
                                              QStringLiteral("jer"), {}};
  QImage screen(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  int i = 0;
  size_t rows = 0;
  for (auto _ : state) {
    hub.setSearchText(typed[i++ % typed.size()]);
    list->doItemsLayout();
    QPainter painter(&screen);
    list->viewport()->render(&painter);
    painter.end();
    rows += list->listModel()->rows().size();
  }
  if (rows == 0) {
    failed = true;
    state.SkipWithError("the searches found nothing");
  }
  state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}
BENCHMARK(HubSearchKeystroke)->Arg(AtlasHub::peopleTab)->Arg(AtlasHub::placesTab)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  tarvene::bench::applyProgramLook();
  const bool filtered = tarvene::bench::filterGiven(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("atlas benchmarks on the bundled module library at %s\n", qPrintable(library().dir()));
  std::fflush(stdout);
  bundled();
  const int code = tarvene::bench::runAgainstTargets(
      {{"MapPanFrame", "", 8}, {"MapZoomFrame", "", 8}, {"HubSearchKeystroke", "", 5}}, filtered);
  return failed ? 1 : code;
}
