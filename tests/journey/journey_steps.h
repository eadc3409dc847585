#pragma once
// The steps every journey takes through the program's own composition: start
// it on empty folders, get a first Bible from the welcome page, find the shown
// reader and tap a verse. Each waits on what a person would see, never on time.
#include <QSize>
#include <QString>
#include <QWidget>
#include <initializer_list>

#include "support/test_support.h"

class MainWindow;

namespace tarvene {

class AppController;
class HomeFrame;
class ReaderPage;
class VerseActionSheet;
class VerseList;

namespace journey {

// appMain on a window of that size, shown; the frame once it is built (nullptr after 20 s).
HomeFrame* startProgram(MainWindow& window, QSize size = QSize(1280, 800));
// Presses a catalogue row's download button in the shown module manager and waits for the install.
bool downloadFromManager(QWidget& window, AppController& controller, const QString& id);
// The rail's "자료" and each module's download there, in turn.
bool downloadFromLibrary(QWidget& window, HomeFrame* frame, std::initializer_list<const char*> ids);
// "역본 골라 받기" on the welcome page, the row's download, and the frame showing its sections.
bool installFromWelcome(MainWindow& window, HomeFrame* frame, const QString& id = QStringLiteral("en-kjv"));

// The shown widget of that type (and name): rebuilt screens leave hidden ones behind until deleted.
template <typename T>
T* shownChild(QWidget& root, const QString& name = {}) {
  for (T* child : root.findChildren<T*>(name))
    if (child->isVisible()) return child;
  return nullptr;
}

// The shown widget of that type (and name) once one shows (nullptr after the usual wait).
template <typename T>
T* waitShown(QWidget& root, const char* name = nullptr) {
  T* found = nullptr;
  const QString objectName = name ? QString::fromLatin1(name) : QString();
  test::waitUntil([&] { return (found = shownChild<T>(root, objectName)) != nullptr; });
  return found;
}

// The reader the frame shows, once it shows a Bible rather than its welcome (nullptr after 20 s).
ReaderPage* shownReader(HomeFrame* frame);
VerseList* shownList(ReaderPage* page);
// The verse's paragraph starts inside the visible part of the text.
bool verseInView(VerseList* list, int verse);
// Scrolls the verse into view, clicks it with that button and returns the verse sheet it opens.
VerseActionSheet* tapVerse(ReaderPage* page, int verse, Qt::MouseButton button = Qt::LeftButton);
// A change of theme or language fades a snapshot of the old look out; screenshots wait for it to go.
bool crossFadeDone(QWidget& window);

}  // namespace journey
}  // namespace tarvene
