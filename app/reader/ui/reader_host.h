#pragma once
// How the reader's screens reach the frame that holds them. The home frame
// builds on the reader, so it fills these entries; without a frame (tests, a
// bare reader) pages open as windows of their own and the optional screens
// show a placeholder.
#include <QString>
#include <QWidget>
#include <functional>

namespace tarvene {

class AppController;

struct ReaderHost {
  // Pushes a full page over the frame holding `context`; returns it, or null
  // when there is no frame (the page is then the caller's to show).
  std::function<QWidget*(QWidget* context, QWidget* page)> pushPage;
  // Pops the topmost pushed page of the frame holding `context`.
  std::function<bool(QWidget* context)> popPage;
  // Pops every pushed page of the frame, down to its first route.
  std::function<void(QWidget* context)> popToFirst;
  std::function<void(QWidget* context, AppController&)> scheduleUpdatePrompt;
  // The first-run page shown in the reader's place while no Bible is open.
  std::function<QWidget*(AppController&)> welcomePage;
  // The number of installed modules with a newer catalogue version.
  std::function<int(AppController&)> updatableModuleCount;
  // The About page and its title, which the home screens own; the more-menu
  // leaves its entry out without them.
  std::function<QWidget*(AppController&)> aboutPage;
  std::function<QString()> aboutPageTitle;
  // The width the layout follows; the window's width when unset.
  std::function<int(const QWidget* context)> mediaWidth;
};
ReaderHost& readerHost();

// Pushes `content` as a full page over the screen of `context`; every reader
// action that opens another screen goes through here.
QWidget* openPage(QWidget* context, QWidget* content);
// Closes the page that holds `widget` (a pushed page or its own window).
void closePage(QWidget* widget);
// Closes every page above the main frame, so that the frame shows the reader.
void closeToFirstPage(QWidget* context);
// The window width in logical pixels that the reader's thresholds test.
int readerWidth(const QWidget* context);

// A full page with a back button for a screen that is not part of this build.
QWidget* placeholderScreen(const QString& title);

}  // namespace tarvene
