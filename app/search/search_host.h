#pragma once
// What the search screen needs of the rest of the program: installed Bibles,
// the book list and reference parsing, opening the reader, the reading
// history, the facts module and topical index, and printing. The program's
// host sits on the AppController; tests give their own.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "modules/module_install.h"  // BibleLabel: one installed Bible for the pickers
#include "search/search_sources.h"

class QWidget;

namespace tarvene {

class AppController;

struct SearchBook {
  int id = 0;
  QString osis;
  QString name;
  QString abbreviation;
};

struct SearchRef {
  int book = 0;
  int chapter = 0;
  std::optional<int> verse;
  std::optional<int> verseEnd;
  bool operator==(const SearchRef&) const = default;
};

struct PrintTableRequest {
  QStringList headers;
  std::vector<QStringList> rows;
  QString description;
  QString title;
  QString footer;
};

struct StudyTool {
  QString icon;
  QString title;
  QString subtitle;
  std::function<void(QWidget* context)> open;
};

class SearchHost {
 public:
  virtual ~SearchHost() = default;
  virtual std::vector<BibleLabel> installedBibles() = 0;
  virtual std::optional<QString> currentBibleId() = 0;
  // The module file of an installed Bible, or none.
  virtual std::optional<QString> bibleFilePath(const QString& id) = 0;
  // "ko", "zh" or "en": book names and titles shown with the UI.
  virtual QString contentLanguage() = 0;
  virtual std::vector<SearchBook> books() = 0;
  virtual std::optional<SearchRef> parseVerseRef(const QString& text) = 0;
  // Makes the Bible current (when given) and opens the reader at the place.
  virtual void openInReader(const std::optional<QString>& bibleId, int book, int chapter, std::optional<int> verse) = 0;
  virtual std::vector<std::pair<int, int>> recentPlaces() = 0;
  virtual QString languageName(const QString& code) = 0;
  // The start panel's sources, read on the event loop; null when the module is
  // not installed.
  virtual std::unique_ptr<SearchFacts> openFacts() { return nullptr; }
  virtual std::unique_ptr<SearchTopics> openTopics() { return nullptr; }
  // The installed topical index's file, empty without one. A search takes the
  // path to its worker, which opens a connection of its own on it: the worker
  // never calls the host.
  virtual QString topicalIndexFile() { return {}; }
  // The same of the facts module (people, places, events).
  virtual QString factsModuleFile() { return {}; }
  // The start panel's links into the atlas and the topical index.
  virtual void openPerson(QWidget*, const QString&) {}
  virtual void openPlace(QWidget*, const QString&) {}
  virtual void openTopic(QWidget*, int) {}
  virtual std::vector<StudyTool> studyTools() { return {}; }
  virtual void printTable(QWidget* context, const PrintTableRequest& table) = 0;
};

// The program's host over the controller's reader, registry and services.
std::shared_ptr<SearchHost> controllerSearchHost(AppController& controller);

}  // namespace tarvene
