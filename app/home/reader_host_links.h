#pragma once
// What the reader's screens open of the home screens, which build on the
// reader: the home's set-up (linkHome) fills them.
#include <QString>
#include <QWidget>
#include <functional>

namespace tarvene {

class AppController;

struct ReaderHostLinks {
  std::function<void(QWidget* context, AppController&)> scheduleUpdatePrompt;
  // The first-run page shown in the reader's place while no Bible is open.
  std::function<QWidget*(AppController&)> welcomePage;
  // The About page and its title; the more-menu leaves its entry out without them.
  std::function<QWidget*(AppController&)> aboutPage;
  std::function<QString()> aboutPageTitle;
  // The Bible fonts page, which the display sheet's "글꼴 고르기" pushes.
  std::function<QWidget*(AppController&)> bibleFontsPage;
  // The screen-sets sheet over `context`; the more-menu leaves "화면 묶음" out without it.
  std::function<void(QWidget* context, AppController&)> screenSetsSheet;
};
inline ReaderHostLinks& readerHostLinks() {
  static ReaderHostLinks links;
  return links;
}

}  // namespace tarvene
