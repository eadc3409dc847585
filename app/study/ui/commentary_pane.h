#pragma once
// "창세기 1장 주석": the notes of the reader's chapter in the chosen
// commentary, on a page of its own, with a switch between the installed
// commentaries. The pane owns the commentary it shows and follows module jobs
// through a ModuleChoice; it reads the chapter again whenever the reader moves
// to another book or chapter. The first notes are laid out at once, the rest
// a batch at a time on the following turns of the event loop, so that a long
// chapter (Psalm 119) opens without a wait.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "study/commentary_module.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tarvene {

class AppController;
class ModuleChoice;

class CommentaryPane : public QWidget {
  Q_OBJECT
 public:
  // Notes laid out before the pane is first shown, and per later batch.
  static constexpr int kFirstEntries = 6;
  static constexpr int kBatchEntries = 12;

  explicit CommentaryPane(std::shared_ptr<AppController> controller, QWidget* parent = nullptr);
  ~CommentaryPane() override;

  // Opens that installed commentary and stores the choice; a commentary that
  // cannot be opened leaves the pane as it was with one line saying why.
  bool switchCommentary(const QString& id);

  CommentaryModule* module() const { return module_.get(); }
  const std::vector<CommentaryEntry>& entries() const { return entries_; }
  // The failure of the last open or read, shown above the notes; none after a success.
  const std::optional<QString>& errorLine() const { return error_; }
  QString titleText() const;
  // Notes laid out so far; layOutAll() lays out the rest at once.
  int laidOutEntries() const { return laidOut_; }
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
  QWidget* entryWidget(const CommentaryEntry& entry, QWidget* parent) const;
  void layOutMore(int count);

  std::shared_ptr<AppController> controller_;
  std::unique_ptr<CommentaryModule> module_;
  std::unique_ptr<ModuleChoice> choice_;
  std::vector<CommentaryEntry> entries_;
  // What the shown notes were read for: module, book, chapter.
  std::optional<std::tuple<QString, int, int>> readFor_;
  std::optional<QString> error_;
  QString builtKey_;
  bool disposing_ = false;
  int laidOut_ = 0;
  int layOutGeneration_ = 0;

  QVBoxLayout* column_ = nullptr;
  QPointer<QWidget> body_;
  QPointer<QLabel> title_;
  QPointer<QWidget> list_;
  QVBoxLayout* listColumn_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};

}  // namespace tarvene
