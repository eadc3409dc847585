#pragma once
// Reading a Bible of the studied language beside the current one.
#include <QString>

namespace tarvene {

class AppController;

enum class ParallelOutcome {
  added,    // now among the parallels (moved to their end when it was one)
  current,  // it is the current Bible: nothing changed
  full,     // three other parallels are open: nothing changed
};

// Puts the Bible among the parallels (the current one stays as it is) and
// shows the reader. With three parallels open the reader holds no fourth: the
// parallels stay and the caller says so.
ParallelOutcome readBibleInParallel(AppController& controller, const QString& id);
// The snackbar text for a fourth parallel.
QString parallelsFullText();
// Makes the Bible section current and tells the listeners.
void showBibleSection(AppController& controller);

}  // namespace tarvene
