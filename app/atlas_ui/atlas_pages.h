#pragma once
// The atlas pages: a person, a place or an event of the facts module with
// everything linked to it, and the chapter map. Every build reads the module
// afresh; a page whose module is updated or removed while it is open builds
// again, and shows the facts-missing card in place when the module or its
// record is gone.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "atlas/facts_module.h"
#include "core/deferred_update.h"

class QVBoxLayout;
class QLabel;
class QPushButton;

namespace tarvene {

class AppController;
class AtlasMapCanvas;
struct AtlasMapOutlines;

// Push the page for the record over `context`'s page stack (each call pushes
// one more page; each back step closes one). The page, or null without a stack.
QWidget* openPersonPage(QWidget* context, AppController& controller, int personId);
QWidget* openPlacePage(QWidget* context, AppController& controller, int placeId);
QWidget* openEventPage(QWidget* context, AppController& controller, int eventId);

// What every map of one module shows: its outlines and every located place
// (paged through, none left out). Kept on the controller for the open module.
struct AtlasMapData {
  std::shared_ptr<const AtlasMapOutlines> outlines;
  std::shared_ptr<const std::vector<Place>> places;
  std::optional<QString> error;
};
AtlasMapData atlasMapData(AppController& controller, FactsModule& module);
// The same, but outlines not read yet are read and built by a worker off the
// UI thread: the data comes back with the places and no outlines, and `ready`
// gets the whole of it on the UI thread while `context` lives (its error, when
// the read failed).
AtlasMapData atlasMapDataSoon(AppController& controller, FactsModule& module, QObject* context,
                              std::function<void(const AtlasMapData&)> ready);

// A circle with the name's first character (the person page's header).
class NameAvatar : public QWidget {
 public:
  NameAvatar(QString name, int size, QWidget* parent = nullptr);
  const QString& name() const { return name_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
};

// The card shown instead of the atlas when no facts module is installed; a
// tap opens the module manager.
QWidget* makeFactsMissingCard(QWidget* parent, AppController& controller);

// A flat action chip of the atlas (a name, optionally after an icon).
QPushButton* makeAtlasChip(QWidget* parent, const QString& text, const char* symbol, const char* objectName);

class FactsPage : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { person, place, event };
  FactsPage(AppController& controller, Kind kind, int id, QWidget* parent = nullptr);
  ~FactsPage() override;
  Kind kind() const { return kind_; }
  int recordId() const { return id_; }
  // Whether the record was found at the last build (else the missing card shows).
  bool showsRecord() const { return showsRecord_; }
  AtlasMapCanvas* map() const { return map_; }
  // Builds again from the module now (a module change does so on the next turn).
  void rebuild();

 private:
  // The column of a page's scrolling list, padded as the sheets are.
  QVBoxLayout* pageColumn(QWidget* list);
  QWidget* buildPerson(FactsModule& module, const Person& person);
  QWidget* buildPlace(FactsModule& module, const Place& place);
  QWidget* buildEvent(FactsModule& module, const BibleEvent& event);
  AtlasMapData factsMapData(FactsModule& module);
  void addVerseSection(QVBoxLayout* column, QWidget* list, FactsModule& module, const QString& kind);
  void addEventRows(QVBoxLayout* column, QWidget* list, const std::vector<BibleEvent>& events);
  QLabel* sectionHeader(QWidget* list, const QString& text, const char* name);

  AppController& controller_;
  Kind kind_;
  int id_;
  QLabel* title_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  AtlasMapCanvas* map_ = nullptr;
  int mapGeneration_ = 0;  // the map whose outlines a worker builds
  bool showsRecord_ = false;
  int moduleListener_ = 0;
  DeferredUpdate rebuild_;
};

// The map of the reader's current chapter: every place it mentions,
// highlighted and framed together, over every located place of the module.
class ChapterMapView : public QWidget {
  Q_OBJECT
 public:
  explicit ChapterMapView(AppController& controller, QWidget* parent = nullptr);
  ~ChapterMapView() override;
  AtlasMapCanvas* map() const { return map_; }
  void rebuild();

 private:
  AppController& controller_;
  QLabel* title_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  AtlasMapCanvas* map_ = nullptr;
  int mapGeneration_ = 0;    // the map whose outlines a worker builds
  bool readMapNow_ = false;  // the worker's read failed: read here, and show why
  int moduleListener_ = 0;
  DeferredUpdate rebuild_;
};

// "{0} {1}장 지도" for the current chapter; `abbreviated` takes the book's abbreviation (the hub's button).
QString chapterMapTitle(AppController& controller, bool abbreviated);

}  // namespace tarvene
