#pragma once
// What the topic views open of the home screens: the module manager's page
// takes the frame's shared controller, which only the home frame holds, so the
// home's set-up (linkHome) fills it.
#include <QWidget>
#include <functional>

namespace tarvene {

class AppController;

struct TopicScreenLinks {
  std::function<void(QWidget* context, AppController&)> openModuleManager;
};
inline TopicScreenLinks& topicScreenLinks() {
  static TopicScreenLinks links;
  return links;
}

}  // namespace tarvene
