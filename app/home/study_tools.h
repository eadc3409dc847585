#pragma once
// The study tools: the one list of study screens that the help page, the home
// dashboard and the search page offer as shortcuts. It is computed afresh from
// what is installed each time it is shown, and an entry appears only once its
// screen's route is available (core/routes.h).
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include "home/home_icons.h"

namespace tarvene {

class AppController;

struct StudyToolEntry {
  QString key;  // element key: "study-tool-" and a word
  HomeIcon icon;
  QString title;     // localised
  QString subtitle;  // localised
  std::function<void(QWidget* context)> action;
};

// Registers what the home screens provide themselves: the help page's route
// and the search page's list; linkHome calls it.
void linkStudyTools();

// The entries in their fixed order, those whose condition holds and whose screen exists.
std::vector<StudyToolEntry> studyToolEntries(AppController& controller);

// A wrapping row of flat chips, one per entry: icon and title, the subtitle as tooltip.
class StudyToolLinks : public QWidget {
  Q_OBJECT
 public:
  explicit StudyToolLinks(AppController& controller, QWidget* parent = nullptr);
};

}  // namespace tarvene
