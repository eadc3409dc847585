/*
 * Manages the current Bible, its parallels, and the substitutes read when a parallel lacks the
 * open book. All of them live in ReaderState as shared pointers whose files are closed explicitly.
 * Opening a version leads into loadChapter, which refreshes the verse rows, then the parallel rows
 * and annotations, and stores the position. The parallel list, the substitute list and the
 * parallel rows match by index, so a change of parallels has to be followed by loadParallelRows.
 */
#include "reader/data/reader_versions.h"

#include <algorithm>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "modules/module_jobs.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

const QString kBible = QStringLiteral("bible");

ReaderState& readerState(AppController& controller) { return controller.state<ReaderState>(); }

void closeVersion(const std::shared_ptr<BibleVersion>& version) {
  if (version) version->close();
}

std::shared_ptr<BibleVersion> openInstalled(AppController& controller, const InstalledModule& record) {
  return BibleVersion::open(installedModuleFile(controller, record));
}

std::optional<InstalledModule> installedBible(AppController& controller, const QString& id) {
  auto record = installedModule(controller, id);
  // An id that belongs to another kind of module counts as not installed here, which keeps such
  // files from being opened as Bibles.
  if (record && record->type != kBible) return std::nullopt;
  return record;
}

std::vector<InstalledModule> installedBibles(AppController& controller) {
  return installedModulesOfKind(controller, kBible);
}

bool replacingModules(AppController& controller) { return controller.state<ModuleJobState>().replacingModules; }

void storeParallelIds(AppController& controller) {
  controller.settings().setStringList(QStringLiteral("parallels"), parallelIds(controller));
}

}  // namespace

QStringList parallelIds(AppController& controller) {
  QStringList ids;
  for (const auto& parallel : readerState(controller).parallels) ids << parallel->id;
  return ids;
}

QStringList installedBibleIds(AppController& controller) {
  QStringList ids;
  for (const auto& record : installedBibles(controller)) ids << record.id;
  return ids;
}

void openBibleVersion(AppController& controller, const QString& id) {
  auto& state = readerState(controller);
  // The old version is closed before the new one is looked up, so if the lookup or the opening
  // fails no version is current.
  closeCurrentVersion(controller);

  auto& parallels = state.parallels;
  // A version is never both current and parallel. Its parallel handle is closed and the shorter
  // list stored before the file is opened again as the current version.
  const auto same = std::find_if(parallels.begin(), parallels.end(), [&](const auto& p) { return p->id == id; });
  if (same != parallels.end()) {
    (*same)->close();
    parallels.erase(same);
    storeParallelIds(controller);
  }

  const auto record = installedBible(controller, id);
  if (!record || !state.coreModule) {
    // A parallel may just have been removed, so the rows are rebuilt even though no version was
    // opened; otherwise the indexes of parallels and rows would no longer match.
    if (state.coreModule) loadParallelRows(controller);
    return;
  }
  state.currentVersion = openInstalled(controller, *record);
  state.versionBooks = state.currentVersion->readBookNumbers();
  // A version without the open book moves the reader to its lowest-numbered book: with books 40 to
  // 66 and the reader at book 1, it opens 40, chapter 1. An empty version leaves the place alone.
  if (!state.versionBooks.empty() && !state.versionBooks.contains(state.book)) {
    state.book = *state.versionBooks.begin();
    state.chapter = 1;
  }
  // Stored only after the file has opened and its books were read, so a failing version does not
  // become the remembered one.
  controller.settings().setString(kBible, id);
  loadChapter(controller);
}

void loadChapter(AppController& controller) {
  auto& state = readerState(controller);
  // In a book of 28 chapters, 40 becomes 28 and 0 becomes 1. The inner max keeps the upper bound
  // from falling below 1, which std::clamp requires. Without book information the chapter is used
  // as it stands.
  if (const auto info = currentBookInfo(controller))
    state.chapter = std::clamp(state.chapter, 1, std::max(1, info->chapters));
  state.rows = state.currentVersion ? state.currentVersion->readChapterVerses(state.book, state.chapter)
                                    : std::vector<VerseRow>{};
  loadParallelRows(controller);
  loadChapterAnnotations(controller);
  // The position is stored last, so a chapter that fails to load does not replace the stored one.
  controller.settings().setInt(QStringLiteral("book"), state.book);
  controller.settings().setInt(QStringLiteral("chapter"), state.chapter);
}

void loadChapterAnnotations(AppController& controller) {
  auto& state = readerState(controller);
  if (!controller.userDatabase) return;
  UserDatabase& userDb = *controller.userDatabase;
  state.marks = userDb.marksForChapter(state.book, state.chapter);
  state.stickies = userDb.stickiesForChapter(state.book, state.chapter);
  state.noteVerses = userDb.notedVersesForChapter(state.book, state.chapter);
  state.inkStrokes = userDb.inkForChapter(state.book, state.chapter);
}

void setParallelVersions(AppController& controller, const QStringList& ids) {
  auto& state = readerState(controller);
  const QString currentId = state.currentVersion ? state.currentVersion->id : QString();
  QStringList installed = installedBibleIds(controller);
  QStringList kept;
  // Requests are filtered in order. With X current and D not installed, the list A, A, X, D, B, C,
  // E gives A, B, C, and E is cut off by the limit of three.
  for (const QString& id : ids) {
    if (kept.size() == 3) break;
    if (kept.contains(id) || id == currentId || !installed.contains(id)) continue;
    kept << id;
  }

  // The new list is completed before the state changes. If opening a file throws, the previous
  // parallels stay in place and open.
  std::vector<std::shared_ptr<BibleVersion>> next;
  for (const QString& id : kept) {
    // A parallel that is already shown keeps its open handle. The others can be dereferenced below
    // because only installed Bible ids were kept.
    auto open = findParallel(controller, id);
    next.push_back(open ? open : openInstalled(controller, *installedBible(controller, id)));
  }
  for (const auto& previous : state.parallels) {
    // Only versions that were not carried over are closed; the comparison is by pointer, so a
    // reused handle stays open.
    if (std::find(next.begin(), next.end(), previous) == next.end()) previous->close();
  }
  state.parallels = std::move(next);
  // The list is stored under "parallels", so the single-value key is removed to leave only one
  // record of the choice.
  controller.settings().remove(QStringLiteral("parallel"));
  storeParallelIds(controller);
  loadParallelRows(controller);
}

void setParallelBibles(AppController& controller, const QStringList& ids) {
  setParallelVersions(controller, ids);
  Q_EMIT notices(controller).versionsChanged();
  controller.notifyListeners();
}

std::vector<std::shared_ptr<BibleVersion>> parallelBibles(AppController& controller) {
  return readerState(controller).parallels;
}

std::shared_ptr<BibleVersion> findParallel(AppController& controller, const QString& id) {
  for (const auto& parallel : readerState(controller).parallels) {
    if (parallel->id == id) return parallel;
  }
  return nullptr;
}

void loadParallelRows(AppController& controller) {
  auto& state = readerState(controller);
  std::vector<std::shared_ptr<BibleVersion>> substitutes;
  std::vector<std::map<int, VerseRow>> rows;
  // Each parallel gets exactly one entry, null when it is to be read itself, so that index i means
  // the same version in all three lists.
  for (const auto& parallel : state.parallels)
    substitutes.push_back(findBibleWithBook(controller, *parallel, state.book));
  for (size_t i = 0; i < state.parallels.size(); ++i) {
    BibleVersion& source = substitutes[i] ? *substitutes[i] : *state.parallels[i];
    std::map<int, VerseRow> byVerse;
    // Rows are keyed by verse number, so they can be matched to the main text even where a
    // parallel skips verses.
    for (VerseRow& row : source.readChapterVerses(state.book, state.chapter)) byVerse[row.verse] = std::move(row);
    rows.push_back(std::move(byVerse));
  }
  // Both lists are replaced together once everything has been read; an exception before this
  // leaves the old pair untouched.
  state.parallelSubstitutes = std::move(substitutes);
  state.parallelRows = std::move(rows);
}

const std::set<int>& booksOfVersion(AppController& controller, BibleVersion& version) {
  auto& sets = readerState(controller).versionBookSets;
  auto it = sets.find(version.id);
  // The book numbers are read once per version id. The returned reference points into this cache,
  // so it must not be kept across closeSubstituteBibles, which empties it.
  if (it == sets.end()) it = sets.emplace(version.id, version.readBookNumbers()).first;
  return it->second;
}

std::optional<QString> moduleLanguage(AppController& controller, const QString& id) {
  return controller.moduleManager ? controller.moduleManager->moduleLanguage(id) : std::nullopt;
}

std::shared_ptr<BibleVersion> findBibleWithBook(AppController& controller, BibleVersion& version, int book) {
  auto& state = readerState(controller);
  // While module files are being replaced no substitute is searched for, so this path opens no
  // further handles on them.
  if (replacingModules(controller)) return nullptr;
  if (booksOfVersion(controller, version).contains(book)) return nullptr;
  const QString language = normalizeBibleLanguage(version.language);
  QStringList skipped{version.id};
  if (state.currentVersion) skipped << state.currentVersion->id;
  skipped << parallelIds(controller);

  for (const InstalledModule& record : installedBibles(controller)) {
    if (skipped.contains(record.id)) continue;
    // The language is checked before the file is opened, so Bibles in other languages cost no
    // handle. A module whose language is unknown is passed over.
    const auto candidateLanguage = moduleLanguage(controller, record.id);
    if (!candidateLanguage || normalizeBibleLanguage(*candidateLanguage) != language) continue;
    try {
      // Indexing creates a null entry first, which the handler below removes if opening fails. A
      // candidate that opens but lacks this book stays cached for later books.
      auto& candidate = state.substituteVersions[record.id];
      if (!candidate) candidate = openInstalled(controller, record);
      if (booksOfVersion(controller, *candidate).contains(book)) return candidate;
    } catch (const std::exception&) {
      // A candidate that cannot be opened or read is passed over.
      if (auto it = state.substituteVersions.find(record.id); it != state.substituteVersions.end() && !it->second) {
        state.substituteVersions.erase(it);
      }
    }
  }
  return nullptr;
}

void refreshInstalledBibles(AppController& controller) {
  auto& state = readerState(controller);
  const QStringList installed = installedBibleIds(controller);
  if (state.currentVersion && !installed.contains(state.currentVersion->id)) {
    closeCurrentVersion(controller);
    state.rows.clear();
  }
  if (!state.currentVersion && !installed.isEmpty()) {
    // The stored choice wins if it is still installed; otherwise the first installed Bible is
    // opened.
    const QString stored = controller.settings().text(kBible);
    openBibleVersion(controller, installed.contains(stored) ? stored : installed.first());
  }
  // Read after the step above, because opening a version can take one out of the parallels.
  const QStringList current = parallelIds(controller);
  const bool missing =
      std::any_of(current.begin(), current.end(), [&](const QString& id) { return !installed.contains(id); });
  // The stale ids can be passed on as they are: setParallelVersions drops those no longer
  // installed and closes their handles.
  if (missing) setParallelVersions(controller, current);
}

void applyVersionSet(AppController& controller, const QString& currentId, const QStringList& ids) {
  auto& state = readerState(controller);
  // To swap current A and parallel B, B first leaves the parallels, then opens as current while A
  // closes, and A is finally opened again as a parallel.
  if (findParallel(controller, currentId)) {
    QStringList others = parallelIds(controller);
    others.removeAll(currentId);
    setParallelVersions(controller, others);
  }
  const bool isCurrent = state.currentVersion && state.currentVersion->id == currentId;
  if (!isCurrent && installedBible(controller, currentId)) openBibleVersion(controller, currentId);
  // Has to come after the switch, because the list is filtered against whichever version is
  // current by then.
  setParallelVersions(controller, ids);
  Q_EMIT notices(controller).versionsChanged();
  controller.notifyListeners();
  if (controller.changeHook) controller.changeHook();
}

void closeCurrentVersion(AppController& controller) {
  auto& state = readerState(controller);
  // The file is closed explicitly because other holders of the shared pointer could keep the
  // object, and with it the handle, alive. The verse rows already read are not touched here.
  closeVersion(state.currentVersion);
  state.currentVersion.reset();
}

void closeCoreModule(AppController& controller) {
  auto& state = readerState(controller);
  if (state.coreModule) state.coreModule->close();
  state.coreModule.reset();
  dropBookNameCaches(controller);
}

void closeParallelVersions(AppController& controller) {
  auto& state = readerState(controller);
  for (const auto& parallel : state.parallels) closeVersion(parallel);
  // The stored "parallels" setting is left alone, so closing for a module job does not lose the
  // choice.
  state.parallels.clear();
}

void closeSubstituteBibles(AppController& controller) {
  auto& state = readerState(controller);
  for (auto& [id, version] : state.substituteVersions) closeVersion(version);
  state.substituteVersions.clear();
  // The book sets are keyed by id alone, and a replaced file may hold other books under the same
  // id, so they are forgotten along with the handles.
  state.versionBookSets.clear();
  if (controller.moduleManager) controller.moduleManager->clearLanguageCache();
  // These pointers refer to the versions just closed. They have to be chosen again through
  // loadParallelRows before parallel text is read.
  state.parallelSubstitutes.clear();
}

ReaderState::~ReaderState() {
  closeVersion(currentVersion);
  for (const auto& parallel : parallels) closeVersion(parallel);
  for (auto& [id, version] : substituteVersions) closeVersion(version);
  if (coreModule) coreModule->close();
}

}  // namespace tarvene
