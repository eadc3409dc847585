#pragma once
// The help page: quick links to the study tools, usage tips by topic, and the
// keyboard shortcuts the frame, the book-page view and the presentation handle;
// the frame's come from its action table, so the list shows only what works.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "home/home_icons.h"

namespace tarvene {

class AppController;

// A tip about a screen of its own shows only while that screen's route is registered.
struct HelpTip {
  const char* text;             // Korean source text
  const char* needs = nullptr;  // the route id, none for a tip about what is always there
};
struct HelpTopic {
  HomeIcon icon;
  const char* title;  // Korean source text
  std::vector<HelpTip> tips;
};
const std::vector<HelpTopic>& helpTopics();
bool helpTipAvailable(const HelpTip& tip);

// One row of the shortcut list, in the current language.
struct ShortcutRow {
  QString key;
  QString description;
  QString action;  // the frame's window action it runs; empty for the keys of a page
};
// The available actions of the action table with the keys that run them, then
// the keys of the book-page view and the presentation.
std::vector<ShortcutRow> shortcutRows(const AppController& controller);

// Content column width; a wider window puts the rest equally on both sides.
inline constexpr int kHelpContentWidth = 820;

class HelpPage : public QWidget {
 public:
  // `back` pops the page (empty: no back button).
  HelpPage(AppController& controller, std::function<void()> back, QWidget* parent = nullptr);
  // The centred column (tests measure it).
  QWidget* column() const { return column_; }
  // Every section is in: the ones below the first view come after it has painted.
  bool complete() const { return complete_; }

 private:
  QWidget* column_ = nullptr;
  bool complete_ = false;
};

}  // namespace tarvene
