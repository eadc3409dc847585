#pragma once
// The reader's menu for one verse, in a bottom sheet: the verse, its mark to
// edit in place (bookmark, underline, stars, highlighter, memo), actions that
// lead elsewhere and what the verse is linked to. Every mark change is stored
// at once; a memo typed and left unsaved is stored when the sheet closes.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "core/ui/bottom_sheet.h"
#include "original/original_links.h"
#include "reader/annotations/annotation_records_ops.h"
#include "reader/data/bible_version.h"
#include "userdb/annotation_records.h"

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace tarvene {

class AppController;

// "<abbreviation> 3:16", "… 5:3-12", "… 1:1-2:3"; the book number for a book
// the map lacks.
QString crossReferenceLabel(const CrossReference& target, const std::map<int, QString>& abbreviations);
// "관주 더 보기 ({0})" with the total, or "50+" above 50.
QString moreCrossReferencesLabel(int total);
inline constexpr int kCrossReferencesShown = 5;
inline constexpr int kCrossReferencesAll = 50;
inline constexpr int kNotesShown = 5;

// The verse text, " (", the reference label and ")".
QString verseCopyText(const QString& text, const QString& label);

// The tiles of the action row, in order, for a verse of (book, chapter).
enum class VerseAction { copy, share, select, sticky, note, compare, original, studyGuide, listenHere };
std::vector<VerseAction> verseActions(AppController& controller, int book, int chapter, bool wideLayout);
QString verseActionLabel(VerseAction action);

class VerseActionSheet : public QWidget {
  Q_OBJECT
 public:
  // `context`: the screen the sheet is opened from; its width decides the
  // tiles from the first build on, and the pages the sheet opens go over it.
  VerseActionSheet(AppController& controller, const VerseRow& row, QWidget* context = nullptr,
                   QWidget* parent = nullptr);
  ~VerseActionSheet() override;

  const VerseMark& mark() const { return mark_; }
  QPlainTextEdit* memoField() const { return memo_; }
  // The sheet that shows this content, once it is open.
  void setSheet(BottomSheet* sheet) { sheet_ = sheet; }
  // Stores a memo that differs from the stored one; the sheet calls it as it closes.
  void saveMemoIfChanged();
  // Runs one mark change: stored, then the sheet rebuilds.
  void changeMark(const VerseMarkChange& change);
  void rebuild();

 private:
  void buildBody();
  void close();
  void runAction(VerseAction action);
  QWidget* section(const QString& heading, QWidget* action = nullptr);
  void addLinkedSections();

  AppController& controller_;
  VerseRow row_;
  int book_ = 0, chapter_ = 0;
  VerseMark mark_;
  bool showAllCrossReferences_ = false;
  QPointer<BottomSheet> sheet_;
  QPointer<QWidget> context_;  // the screen the sheet was opened from
  QWidget* body_ = nullptr;
  QVBoxLayout* bodyColumn_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  bool closed_ = false;
};

// Opens the sheet for a verse of the current chapter; the returned sheet closes
// itself (its closed() signal tells when).
BottomSheet* showVerseActionSheet(QWidget* context, AppController& controller, const VerseRow& row);

}  // namespace tarvene
