#pragma once
// The study tools: the one list of study screens that the help page, the home
// dashboard and the search page offer as shortcuts. It is computed afresh from
// what is installed each time it is shown, and an entry appears only once its
// screen is part of the program (StudyScreenLinks).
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

// The study screens not part of this build, filled by the library that will
// build each one; an empty entry keeps its tool out of the list. The screens
// reached through the frame's destinations (topical index, grammar search,
// lexicon, dictionary, book-page view, new note) and the language section
// appear as soon as the frame has a factory for them; the version comparison
// and the screen-set sheet are always offered.
struct StudyScreenLinks {
  std::function<void(QWidget*, AppController&, int tab)> openAtlas;  // tab 0 people, 3 map
  std::function<void(QWidget*, AppController&, const QString& moduleId)> openArticleLibrary;
  std::function<void(QWidget*, AppController&, const QString& moduleId, int start)> openChapterVocabulary;
  std::function<void(QWidget*, AppController&)> openPlans;
  // Reads the current chapter aloud with the defaults; needs a voice.
  std::function<void(QWidget*, AppController&)> startListening;
};
inline StudyScreenLinks& studyScreenLinks() {
  static StudyScreenLinks links;
  return links;
}
// Fills what the home screens provide themselves: the help page's destination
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
