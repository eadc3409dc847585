#pragma once
// What the home screens use of other subsystems: the reader's position and
// navigation, and the screens of the sections and study tools. Each entry is
// filled by the library that provides it (reader_link.cpp for the reader); an
// empty entry leaves a placeholder page or does nothing.
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/section.h"

namespace tarvene {

class AppController;

struct PlaceRef {
  int book = 0;
  int chapter = 1;
  std::optional<int> verse;
  bool operator==(const PlaceRef&) const = default;
};

struct HomeReaderLink {
  // A core module and a current Bible version are open.
  std::function<bool(AppController&)> hasBible;
  // (book, chapter) of the reader.
  std::function<std::pair<int, int>(AppController&)> position;
  std::function<void(AppController&, int book, int chapter, std::optional<int> verse)> goToChapter;
  std::function<void(AppController&)> goToPreviousChapter;
  std::function<void(AppController&)> goToNextChapter;
  std::function<bool(AppController&)> hasNextChapter;
  std::function<std::optional<PlaceRef>(AppController&, const QString&)> parseVerseRef;
  std::function<QString(AppController&, int book, int chapter, int verse)> verseRefLabel;
  // Text of one verse in the current version; none without a version or verse.
  std::function<std::optional<QString>(AppController&, int book, int chapter, int verse)> lookupVerseText;
  // The current version's title in the content language, empty without one.
  std::function<QString(AppController&)> versionTitle;
  std::function<QString(AppController&)> versionLanguage;
  // Name and abbreviation of a book of the book list; none when it is not there.
  std::function<std::optional<std::pair<QString, QString>>(AppController&, int book)> bookNames;
  std::function<QString(AppController&)> firstVerseText;  // of the current chapter
  std::function<std::vector<std::pair<int, int>>(AppController&)> recentPlaces;
  std::function<QString(AppController&, int book, int chapter, int verse)> copyText;  // formatVersesForCopy
  // Drops the book-name caches and re-reads the book list in the content
  // language (after a switch of the UI language); does not notify.
  std::function<void(AppController&)> reloadBookList;
};
HomeReaderLink& homeReaderLink();

// Screens the frame, the menu and the cards open as pages of their own.
enum class HomeDestination {
  help, settings, newNote, bookPage, atlas, topicalIndex, commentary, bookmarks, dictionary,
  originalLexicon, grammarSearch, search, studyPane,
};
// The argument is the search query where one applies, else empty.
using DestinationFactory = std::function<QWidget*(std::shared_ptr<AppController>, const QString& argument)>;
std::map<HomeDestination, DestinationFactory>& destinationFactories();

using SectionPageFactory = std::function<QWidget*(std::shared_ptr<AppController>)>;
std::map<Section, SectionPageFactory>& sectionPageFactories();

// Other hooks of the frame: the update prompt (asked at every build; the
// update library is not built yet).
struct HomeFrameHooks {
  std::function<void(QWidget* context, AppController&)> scheduleUpdatePrompt;
  // The count of updatable modules (the library badge).
  std::function<int(AppController&)> updatableCount;
};
HomeFrameHooks& homeFrameHooks();

// Fill the entries above from the libraries that provide them; linkHome runs
// them all.
void linkHomeToReader();
void linkReaderScreens();
void linkHomeToSearch();
void linkHomeToNotes();
void linkHomeToModules();
void linkModuleScreens();

}  // namespace tarvene
