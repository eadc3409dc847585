#pragma once
// Opening, switching and reconciling the versions the reader state holds. None
// of these notifies except setParallelBibles and applyVersionSet.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "reader/data/bible_version.h"

namespace tarvene {

class AppController;

// Makes the installed Bible with this id current (closing the one before and
// any parallel of that id); with no such Bible or no core module, none is current.
void openBibleVersion(AppController& controller, const QString& id);
// Clamps the chapter, reads its rows, parallel rows and annotations, and stores
// "book" and "chapter".
void loadChapter(AppController& controller);
void loadChapterAnnotations(AppController& controller);

// At most three distinct installed Bibles other than the current one, in order.
void setParallelVersions(AppController& controller, const QStringList& ids);
void setParallelBibles(AppController& controller, const QStringList& ids);
std::vector<std::shared_ptr<BibleVersion>> parallelBibles(AppController& controller);
std::shared_ptr<BibleVersion> findParallel(AppController& controller, const QString& id);
void loadParallelRows(AppController& controller);

// A same-language installed version that has the book, to be read in place of
// `version`; null when the version has it itself or none qualifies.
std::shared_ptr<BibleVersion> findBibleWithBook(AppController& controller, BibleVersion& version, int book);
const std::set<int>& booksOfVersion(AppController& controller, BibleVersion& version);
// The language of an installed module (catalogue, record, else its file).
std::optional<QString> moduleLanguage(AppController& controller, const QString& id);

// After modules changed: drops versions no longer installed and opens one when
// none is current.
void refreshInstalledBibles(AppController& controller);
// Makes one version current and the others its parallels, notifies, then runs
// the change hook.
void applyVersionSet(AppController& controller, const QString& currentId, const QStringList& parallelIds);

// What module jobs call around replacing files.
void closeCurrentVersion(AppController& controller);
void closeCoreModule(AppController& controller);
void closeParallelVersions(AppController& controller);
// Closes the substitutes and empties their caches, the book sets and the
// module languages.
void closeSubstituteBibles(AppController& controller);
QStringList installedBibleIds(AppController& controller);
QStringList parallelIds(AppController& controller);

}  // namespace tarvene
