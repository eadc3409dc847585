#pragma once
// What the word study, grammar search and lexicon pages share: the bar with
// the back button and the title, the scrolling body kept at a readable width,
// the book's short name for verse rows, and the tap that shows a verse in the
// reader with every page above the first closed.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "original_ui/hit_list_view.h"
#include "search/search_types.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace tarvene {

class AppController;

struct StudyPageFrame {
  QLabel* title = nullptr;
  QScrollArea* scroll = nullptr;
};
// Lays out `page`: the bar with its back button and title over a scroll area.
StudyPageFrame makeStudyPageFrame(QWidget* page, const char* titleName);
// Sets the body's side padding for the scroll area's width (16 · 8 · 16 · 24 at
// most 820 wide, centred).
void padStudyPageBody(QScrollArea* scroll, QVBoxLayout* body);

// A page laid out so, whose body is made anew as what it shows changes.
class StudyPage : public QWidget {
 public:
  StudyPage(const char* pageName, const char* titleName, QWidget* parent);

 protected:
  // Shows `body` (laid out by `column`) in place of the one before, which is deleted.
  void setBody(QWidget* body, QVBoxLayout* column);
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

  QLabel* title_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* body_ = nullptr;
};

// "창 1:1": the book's abbreviation (its number when the book list lacks it), chapter and verse.
QString verseRowTitle(AppController& controller, int book, int chapter, int verse);
// The verse in the reader's current version, else `fallback`.
QString currentVersionText(AppController& controller, int book, int chapter, int verse, const QString& fallback);
// Rows of verse hits: title, and the verse text of the current version (the
// hit's own text when `ownText`, as the English renderings show their verses).
std::vector<HitRow> verseHitRows(AppController& controller, const std::vector<VerseHit>& hits, bool ownText);
// Shows the verse in the reader and closes every page above the first.
void showVerseInReader(QWidget* context, AppController& controller, int book, int chapter, int verse);
// A small secondary note ("처음 300절만 보입니다.").
QLabel* studyNote(const QString& text, const char* name, QWidget* parent);

}  // namespace tarvene
