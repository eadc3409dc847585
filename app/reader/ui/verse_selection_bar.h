#pragma once
// The app bar that stands in for the reader's while verses are selected: how
// many, and copy, share, insert into a note, compare and present.
#include <QWidget>
#include <vector>

#include "reader/data/bible_version.h"

class QLabel;

namespace tarvene {

class AppController;

// The rows to present: the selected ones in chapter order, or the whole chapter
// when nothing is selected.
std::vector<VerseRow> presentationRows(AppController& controller);
// "{0} {1}장" with the full book name at every width (empty when unknown).
QString presentationTitle(AppController& controller);
// Opens the presentation, or the snackbar when the version lacks the chapter.
void startPresentation(AppController& controller, QWidget* context);
// The selected verse numbers in ascending order, for the comparison page.
std::vector<int> selectedVersesInOrder(AppController& controller);

class VerseSelectionBar : public QWidget {
  Q_OBJECT
 public:
  VerseSelectionBar(AppController& controller, QWidget* context, QWidget* parent = nullptr);
  QLabel* titleLabel() const { return title_; }

 private:
  AppController& controller_;
  QWidget* context_;
  QLabel* title_ = nullptr;
};

}  // namespace tarvene
