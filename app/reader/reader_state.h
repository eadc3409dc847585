#pragma once
// The reader's shared state on the AppController (controller.state<ReaderState>()):
// the core module and book list, the current and parallel versions, the
// position, the chapter's rows and annotations, the selection and the caches.
// Reader operations change these fields and the stored settings; the caller
// notifies once when its steps are done.
//
// The controller owns every version held here; a version is closed exactly
// when it leaves these fields.
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "reader/data/bible_version.h"
#include "reader/data/book_name_index.h"
#include "reader/data/core_module.h"
#include "userdb/annotation_records.h"

namespace tarvene {

struct ReaderState {
  ReaderState() = default;
  ReaderState(const ReaderState&) = delete;
  ReaderState& operator=(const ReaderState&) = delete;
  ~ReaderState();

  // Core module and book list.
  std::shared_ptr<CoreModule> coreModule;
  std::set<QString> coreBookLanguages{QStringLiteral("ko"), QStringLiteral("en")};
  std::vector<BookInfo> books;  // in contentLanguageCode, ascending id

  // Current version and position (settings "bible", "book", "chapter").
  std::shared_ptr<BibleVersion> currentVersion;
  std::set<int> versionBooks;  // books present in currentVersion
  int book = 1;
  int chapter = 1;
  std::vector<VerseRow> rows;

  // Up to three parallels (setting "parallels"), never the current version; one
  // substitute (or null) and one row map per parallel.
  std::vector<std::shared_ptr<BibleVersion>> parallels;
  std::vector<std::shared_ptr<BibleVersion>> parallelSubstitutes;
  std::vector<std::map<int, VerseRow>> parallelRows;
  // (book, chapter) of each parallel slot while the panes move separately;
  // kept for the run only, never stored.
  std::vector<std::pair<int, int>> panePositions;

  // The chapter's annotations, replaced wholesale on every reload.
  std::map<int, VerseMark> marks;
  std::map<int, std::vector<Sticky>> stickies;
  std::set<int> noteVerses;
  std::vector<InkStroke> inkStrokes;

  // The reader's current verse, used by the study pane and study tools (none
  // means the chapter's first verse).
  std::optional<int> flashVerse;
  // One-shot scroll-and-tint target; the verse list takes it and clears it.
  std::optional<int> targetVerse;
  std::set<int> selectedVerses;

  // Caches: the book-name index, substitute versions and book sets by module
  // id (module languages are the registry's).
  std::optional<BookNameIndex> bookNameIndex;
  std::map<QString, std::shared_ptr<BibleVersion>> substituteVersions;
  std::map<QString, std::set<int>> versionBookSets;

  // The handles joined the module-handle registry (attachReader).
  bool attached = false;
};

}  // namespace tarvene
