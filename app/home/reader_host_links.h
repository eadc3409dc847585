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
  // The About page's title; the more-menu leaves its entry out without it or
  // without the page ("home/about"). The first-run page ("home/welcome") and
  // the Bible fonts page ("home/bible-fonts") are routes too.
  std::function<QString()> aboutPageTitle;
  // The screen-sets sheet over `context`; the more-menu leaves "화면 묶음" out without it.
  std::function<void(QWidget* context, AppController&)> screenSetsSheet;
};
inline ReaderHostLinks& readerHostLinks() {
  static ReaderHostLinks links;
  return links;
}

}  // namespace tarvene
