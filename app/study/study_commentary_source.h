#pragma once
// The study pane's own commentary handle: the commentary chosen in the setting
// "commentary" (else the first installed one), with the entries of the current
// chapter kept so that moving from verse to verse reads nothing. The handle is
// released when a module job is about to change its file and when the source
// goes away; the next read opens whatever commentary is installed then.
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "study/commentary_module.h"

namespace tarvene {

class AppController;

class StudyCommentarySource {
 public:
  explicit StudyCommentarySource(AppController& controller);
  ~StudyCommentarySource();
  StudyCommentarySource(const StudyCommentarySource&) = delete;
  StudyCommentarySource& operator=(const StudyCommentarySource&) = delete;

  // The entries of the reader's current book and chapter; empty when no
  // commentary is installed.
  std::vector<CommentaryEntry> entriesForChapter();
  std::vector<CommentaryEntry> entriesForChapter(int book, int chapter);

  // The open handle, or null (none installed, released, not read yet).
  CommentaryModule* openCommentary() { return open_.get(); }
  // The module callback: a module job is about to change this module's file.
  void moduleChanged(const QString& moduleId);
  // How many chapters were read from the file (the cache's misses).
  int reads() const { return reads_; }

 private:
  QPointer<AppController> controller_;
  int listener_ = -1;
  std::unique_ptr<CommentaryModule> open_;
  std::optional<std::tuple<QString, int, int>> cacheKey_;
  std::vector<CommentaryEntry> cached_;
  int reads_ = 0;
};

}  // namespace tarvene
