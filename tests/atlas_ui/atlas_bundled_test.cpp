// The atlas on the bundled facts module and King James Version: the outlines
// Natural Earth gives the map (Hebron on land, the Mediterranean as sea),
// Genesis 23's chapter map framing Hebron, the hub's button naming the
// chapter, and screenshots of the maps and pages, light and dark.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "atlas/atlas_map_view.h"
#include "atlas/facts_module.h"
#include "atlas_ui/atlas_hub.h"
#include "atlas_ui/atlas_map_canvas.h"
#include "atlas_ui/atlas_pages.h"
#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "core/ui/theme.h"
#include "modules/module_install.h"
#include "core/ui/page_stack.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_modules.h"
#include "reader/data/reader_versions.h"
#include "reader/data/reader_services.h"
#include "reader/reader_state.h"
#include "support/bundled_library.h"
#include "support/stacked_page_stack.h"
#include "support/test_support.h"
#include "userdb/user_database.h"

namespace tarvene {
namespace {

class BundledAtlas : public test::BundledSuite<BundledAtlas> {
 public:
  static bool install(AppController& c) { return test::installBundled(c, {"en-kjv", "facts-strongs"}); }

 protected:
  void prepare() override {
    setUiLang(UiLang::ko);
    attachReader(*controller);
    const QDateTime now = QDateTime::currentDateTime();
    controller->userDatabase = UserDatabase::init(db::Database::openMemory(), [now] { return now; });
    openCoreModule(*controller);
    openBibleVersion(*controller, QStringLiteral("en-kjv"));
    reloadBookList(*controller);
    ASSERT_TRUE(controller->state<ReaderState>().currentVersion);
    auto open = openFactsModule(*controller);
    ASSERT_TRUE(open.value);
    facts = open.value;
    stack = std::make_unique<test::StackedPageStack>(QSize(1000, 760));
    stack->addWidget(new QWidget);
    stack->show();
  }
  void TearDown() override {
    stack.reset();
    applyTheme(buildAppTheme(Brightness::light));
  }
  std::shared_ptr<FactsModule> facts;
  std::unique_ptr<test::StackedPageStack> stack;
};

bool inside(const QPainterPath& path, double lon, double lat) { return path.contains(QPointF(lon, lat)); }

TEST_F(BundledAtlas, TheOutlinesPutTheBibleLandsOnLandAndTheSeasAsSea) {
  const auto shapes = mapShapes(*facts);
  ASSERT_TRUE(shapes.ok()) << shapes.error->toStdString();
  ASSERT_FALSE(shapes.value.empty());
  for (const MapShape& s : shapes.value) {
    EXPECT_TRUE(s.kind == QLatin1String("land") || s.kind == QLatin1String("lake") || s.kind == QLatin1String("river"))
        << s.kind.toStdString();
    for (const auto& [lon, lat] : s.points) {
      ASSERT_GE(lon, 5.0);
      ASSERT_LE(lon, 70.0);
      ASSERT_GE(lat, 10.0);
      ASSERT_LE(lat, 50.0);
    }
  }
  const auto outlines = buildAtlasMapOutlines(shapes.value);
  const auto& full = outlines->levels.back();
  // Hebron, Babylon, Rome and Athens stand on land; the Mediterranean off Joppa
  // and the Red Sea are sea; the Caspian is a lake in the land.
  for (const auto& [lon, lat] : {std::pair{35.1, 31.5}, {44.4, 32.5}, {12.5, 41.9}, {23.7, 38.0}})
    EXPECT_TRUE(inside(full.land, lon, lat)) << lon << " " << lat;
  for (const auto& [lon, lat] : {std::pair{34.3, 32.2}, {38.0, 21.0}}) {
    EXPECT_FALSE(inside(full.land, lon, lat)) << lon << " " << lat;
  }
  EXPECT_TRUE(inside(full.lakes, 51.0, 42.0)) << "the Caspian Sea";
  EXPECT_TRUE(inside(full.lakes, 35.5, 31.5)) << "the Dead Sea";
  EXPECT_TRUE(inside(full.lakes, 35.6, 32.8)) << "the Sea of Galilee";
  EXPECT_FALSE(full.rivers.isEmpty()) << "the Jordan, the Nile, the Euphrates and the Tigris";
  // The coarser levels keep the same coasts within a fraction of a degree.
  EXPECT_TRUE(inside(outlines->levels.front().land, 35.1, 31.5));
  EXPECT_LT(outlines->levels.front().land.elementCount(), full.land.elementCount() * 4 / 5);
}

// A frame draws only the pieces of the outlines in view: wherever the map is
// zoomed or panned, the waters a reader looks for are painted in water's
// colour, the lands in land's, and each level's pieces hold every land and
// lake.
TEST_F(BundledAtlas, EveryFrameDrawsTheWatersInViewAtEveryZoom) {
  const AtlasMapData data = atlasMapData(*controller, *facts);
  ASSERT_FALSE(data.error);
  for (const AtlasMapOutlines::Level& level : data.outlines->levels) {
    const auto elements = [](const std::vector<AtlasMapOutlines::Piece>& pieces) {
      int n = 0;
      for (const auto& p : pieces) n += p.path.elementCount();
      return n;
    };
    EXPECT_EQ(elements(level.landPieces), level.land.elementCount());
    EXPECT_EQ(elements(level.lakePieces), level.lakes.elementCount());
    EXPECT_FALSE(level.bankPieces.empty()) << "the rivers' banks";
    EXPECT_FALSE(level.coursePieces.empty()) << "the Jordan's and the delta's courses";
  }
  AtlasMapCanvas canvas(data.outlines, {}, {}, std::nullopt, [](const Place&) {});  // no dots over the waters
  canvas.resize(800, 600);
  canvas.resetView();
  const AtlasMapColors colors = atlasMapColors(false);
  struct Water {
    const char* name;
    double lon, lat;
  };
  // Points inside each water at every zoom here (their middles, not their shores).
  const Water waters[] = {{"the Dead Sea", 35.5, 31.5}, {"the Sea of Galilee", 35.59, 32.82}};
  for (const double scale : {40.0, 100.0, 400.0, 1500.0}) {
    for (const Water& w : waters) {
      // The water off the middle of the view, so pieces outside it are left out.
      QImage frame(canvas.size(), QImage::Format_ARGB32_Premultiplied);
      canvas.zoomAt(QPointF(400, 300), scale / *canvas.view().scale);
      const QPointF at = projectLonLat(canvas.view(), w.lon, w.lat);
      canvas.dragBy(QPointF(200, 150) - at);
      {
        QPainter painter(&frame);
        canvas.paintMap(painter);
      }
      const QPointF seen = projectLonLat(canvas.view(), w.lon, w.lat);
      EXPECT_EQ(frame.pixelColor(seen.toPoint()), colors.water) << w.name << " at " << scale << " px a degree";
      const QPointF hebron = projectLonLat(canvas.view(), 35.1, 31.53);
      if (QRectF(frame.rect()).contains(hebron) && scale > 50)
        EXPECT_EQ(frame.pixelColor(hebron.toPoint()), colors.land) << "Hebron at " << scale;
    }
  }
}

TEST_F(BundledAtlas, Genesis23sMapFramesHebron) {
  goToChapter(*controller, 1, 23);
  auto* hub = new AtlasHub(*controller, AtlasHub::peopleTab);
  stack->pushPage(hub);
  auto* button = hub->findChild<QPushButton*>(QStringLiteral("atlas-hub-chapter-map"));
  ASSERT_TRUE(button && button->isVisibleTo(hub));
  EXPECT_EQ(button->text(), localize("{0} {1}장 지도", {bookInfo(*controller, 1)->abbreviation, QStringLiteral("23")}));
  button->click();
  auto* view = qobject_cast<ChapterMapView*>(stack->currentWidget());
  ASSERT_TRUE(view && view->map());
  test::settle();
  const auto title = view->findChild<QLabel*>(QStringLiteral("atlas-chapter-map-title"));
  EXPECT_EQ(title->text(), localize("{0} {1}장 지도", {bookInfo(*controller, 1)->name, QStringLiteral("23")}));
  const auto hebron = searchPlaces(*facts, QStringLiteral("헤브론"), true, 1).value.at(0);
  EXPECT_TRUE(view->map()->highlighted().contains(hebron.id));
  const QPointF at = projectLonLat(view->map()->view(), *hebron.lon, *hebron.lat);
  EXPECT_TRUE(QRectF(view->map()->rect()).contains(at)) << at.x() << " " << at.y();
  // Its red dot and bold label are drawn.
  view->map()->grab();
  bool labelled = false;
  for (const MapLabel& l : view->map()->lastLabels())
    labelled = labelled || (view->map()->places()[l.place].id == hebron.id && l.highlighted);
  EXPECT_TRUE(labelled);
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    applyTheme(buildAppTheme(b));
    view->map()->update();
    EXPECT_FALSE(test::grabScreenshot(*view, QStringLiteral("atlas-genesis-23-map-") +
                                                 (b == Brightness::dark ? "dark" : "light"))
                     .isEmpty());
  }
}

TEST_F(BundledAtlas, ScreenshotsOfTheHubAndThePages) {
  const auto abraham = searchPeople(*facts, QStringLiteral("아브라함"), 1).value.at(0);
  const auto jerusalem = searchPlaces(*facts, QStringLiteral("예루살렘"), false, 1).value.at(0);
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    applyTheme(buildAppTheme(b));
    const QString suffix = b == Brightness::dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    auto* hub = new AtlasHub(*controller, AtlasHub::peopleTab);
    stack->pushPage(hub);
    hub->setSearchText(QStringLiteral("아브"));
    EXPECT_FALSE(test::grabScreenshot(*hub, QStringLiteral("atlas-hub-people") + suffix).isEmpty());
    hub->setCurrentTab(AtlasHub::mapTab);
    EXPECT_FALSE(test::grabScreenshot(*hub, QStringLiteral("atlas-hub-map") + suffix).isEmpty());
    auto* person = openPersonPage(hub, *controller, abraham.id);
    ASSERT_TRUE(person);
    EXPECT_FALSE(test::grabScreenshot(*person, QStringLiteral("atlas-person-abraham") + suffix).isEmpty());
    auto* place = openPlacePage(hub, *controller, jerusalem.id);
    ASSERT_TRUE(place);
    EXPECT_FALSE(test::grabScreenshot(*place, QStringLiteral("atlas-place-jerusalem") + suffix).isEmpty());
    popToFirstPage(hub);
    test::settle();
  }
}

}  // namespace
}  // namespace tarvene
