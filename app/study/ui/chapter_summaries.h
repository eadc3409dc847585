#pragma once
// Chapter summaries on screen: the one-chapter tile (the study pane's
// "이 장 요약") and the page of a book's summaries ("창세기 장 요약"), whose
// rows open the reader at their chapter.
#include <QWidget>
#include <functional>
#include <memory>

#include "study/summary_module.h"

namespace tarvene {

class AppController;

class ChapterSummaryTile : public QWidget {
 public:
  explicit ChapterSummaryTile(const ChapterSummary& summary, QWidget* parent = nullptr);
};

// The tile of the chapter's summary from the first installed summary module;
// null without a module, without a summary of the chapter or when the module
// cannot be read (the study pane then leaves the section out).
QWidget* chapterSummaryTileFor(AppController& controller, int book, int chapter);

class ChapterSummarySheet : public QWidget {
  Q_OBJECT
 public:
  ChapterSummarySheet(std::shared_ptr<AppController> controller, int book, QWidget* parent = nullptr);
  int book() const { return book_; }
  // The chapters listed, in order.
  const std::vector<ChapterSummary>& summaries() const { return summaries_; }
  // Opens the reader at the chapter and closes every page above the first.
  void openChapter(int chapter);

 private:
  void build();

  std::shared_ptr<AppController> controller_;
  int book_;
  std::vector<ChapterSummary> summaries_;
};

}  // namespace tarvene
