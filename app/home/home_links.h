#pragma once
// The screens of the sections and of the frame's destinations, by the library
// that builds each one (reader_link.cpp for the reader's); a missing factory
// keeps its entry point hidden.
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "core/section.h"

namespace tarvene {

class AppController;

// Screens the frame, the menu and the cards open as pages of their own.
enum class HomeDestination {
  help,
  settings,
  newNote,
  bookPage,
  atlas,
  topicalIndex,
  commentary,
  bookmarks,
  dictionary,
  originalLexicon,
  grammarSearch,
  search,
  studyPane,
};
// The argument is the search query where one applies, else empty.
using DestinationFactory = std::function<QWidget*(std::shared_ptr<AppController>, const QString& argument)>;
std::map<HomeDestination, DestinationFactory>& destinationFactories();
// Whether a library linked in the screen for the destination.
bool destinationLinked(HomeDestination destination);

using SectionPageFactory = std::function<QWidget*(std::shared_ptr<AppController>)>;
std::map<Section, SectionPageFactory>& sectionPageFactories();

// Fill the entries above from the libraries that provide them; linkHome runs
// them all.
void linkReaderScreens();
void linkHomeToSearch();
void linkHomeToNotes();
void linkModuleScreens();
void linkHomeToPlans();

}  // namespace tarvene
