/*
 * Serves a chapter's commentary entries from one open handle and one cached chapter. A request
 * first settles which installed module applies, then compares module id, book and chapter with the
 * cache key, and reads the file on a mismatch. The module callback drops handle, key and entries
 * together, so the next request starts afresh.
 */
#include "study/study_commentary_source.h"

#include "core/app_controller.h"
#include "core/settings_store.h"
#include "reader/data/reader_modules.h"
#include "reader/reader_state.h"

namespace tarvene {

StudyCommentarySource::StudyCommentarySource(AppController& controller) : controller_(&controller) {
  listener_ = controller.addModuleListener([this](const QString& id) { moduleChanged(id); });
}

StudyCommentarySource::~StudyCommentarySource() {
  // The listener captures this, so it must be removed before the object goes. The controller
  // pointer is null if the controller was destroyed first.
  if (controller_ && listener_ >= 0) controller_->removeModuleListener(listener_);
  if (open_) open_->close();
}

std::vector<CommentaryEntry> StudyCommentarySource::entriesForChapter() {
  if (!controller_) return {};
  const auto& reader = controller_->state<ReaderState>();
  return entriesForChapter(reader.book, reader.chapter);
}

std::vector<CommentaryEntry> StudyCommentarySource::entriesForChapter(int book, int chapter) {
  if (!controller_) return {};
  AppController& c = *controller_;
  const std::vector<InstalledModule> installed = installedModulesOfKind(c, QStringLiteral("commentary"));
  if (installed.empty()) {
    if (open_) open_->close();
    open_.reset();
    cacheKey_.reset();
    cached_.clear();
    return {};
  }
  // A chosen commentary that has been removed falls back to the first one; the
  // setting stays as the user left it.
  const InstalledModule* chosen = &installed.front();
  const QString stored = c.settingsStore ? c.settings().text(QStringLiteral("commentary")) : QString();
  for (const InstalledModule& m : installed) {
    if (m.id == stored) chosen = &m;
  }
  const auto key = std::make_tuple(chosen->id, book, chapter);
  // The module is chosen before this test, so a changed setting takes effect on the next call even
  // for the same chapter.
  if (cacheKey_ == key) return cached_;
  if (!open_ || open_->id() != chosen->id) {
    if (open_) open_->close();
    open_.reset();
    // Cleared before opening: if the open throws, no key is left that could match the old module's
    // entries.
    cacheKey_.reset();
    open_ = openCommentaryModule(installedModuleFile(c, *chosen));
  }
  cached_ = commentaryEntriesForChapter(*open_, book, chapter);
  ++reads_;
  // Set after the read has succeeded. A read that throws leaves the earlier key beside the entries
  // it describes.
  cacheKey_ = key;
  return cached_;
}

void StudyCommentarySource::moduleChanged(const QString& moduleId) {
  if (!open_ || open_->id() != moduleId) return;
  open_->close();
  open_.reset();
  cacheKey_.reset();
  cached_.clear();
}

}  // namespace tarvene
