#pragma once
// "창세기 1장 주석": the notes of the reader's chapter in the chosen
// commentary, on a page of its own, with a switch between the installed
// commentaries. The pane owns the commentary it shows and follows module jobs
// through a ModuleChoice; it reads the chapter again whenever the reader moves
// to another book or chapter. The notes are a CommentaryEntryList, which
// builds only the rows in view, so that a long chapter (Psalm 119) opens
// without a wait and a jump to its last verse lands at once.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "study/commentary_module.h"
#include "study/ui/commentary_entry_list.h"

class QLabel;
class QVBoxLayout;

namespace tarvene {

class AppController;
class ModuleChoice;

class CommentaryPane : public QWidget {
  Q_OBJECT
 public:
  // `verse`: the verse whose notes the pane opens at (else the chapter's first notes).
  explicit CommentaryPane(std::shared_ptr<AppController> controller, std::optional<int> verse = std::nullopt,
                          QWidget* parent = nullptr);
  ~CommentaryPane() override;

  // Opens that installed commentary and stores the choice; a commentary that
  // cannot be opened leaves the pane as it was with one line saying why.
  bool switchCommentary(const QString& id);

  CommentaryModule* module() const { return module_.get(); }
  const std::vector<CommentaryEntry>& entries() const { return entries_; }
  // The failure of the last open or read, shown above the notes; none after a success.
  const std::optional<QString>& errorLine() const { return error_; }
  QString titleText() const;
  // The list of the chapter's notes; null while there are none to show.
  CommentaryEntryList* list() const { return list_; }
  // Scrolls to the first note on the verse (a range that covers it, a note on
  // the whole chapter for its first verse), else to the last note before it.
  // Whether the chapter has a note to show there.
  bool showVerse(int verse);
  // Lays out every note of the chapter at once (what the lazy list saves).
  void layOutAll();

 private:
  bool openCommentary(const QString& id);
  void closeCommentary();
  // Reads the reader's chapter from the open commentary and shows it.
  void readChapter();
  void onControllerChanged();
  QString shapeKey() const;
  void rebuild();
  QWidget* buildAppBar();
  QWidget* buildNoCommentary();

  std::shared_ptr<AppController> controller_;
  std::unique_ptr<CommentaryModule> module_;
  std::unique_ptr<ModuleChoice> choice_;
  std::vector<CommentaryEntry> entries_;
  // What the shown notes were read for: module, book, chapter.
  std::optional<std::tuple<QString, int, int>> readFor_;
  std::optional<QString> error_;
  QString builtKey_;
  bool disposing_ = false;
  // The verse to open at once the chapter's notes are read.
  std::optional<int> openAtVerse_;

  QVBoxLayout* column_ = nullptr;
  QPointer<QWidget> body_;
  QPointer<QLabel> title_;
  QPointer<CommentaryEntryList> list_;
};

}  // namespace tarvene
