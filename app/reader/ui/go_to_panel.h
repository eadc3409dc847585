#pragma once
// The panel that reaches any chapter or verse: a typed address or book name,
// or testament, book, chapter and verse chosen on grids. By default the pick
// opens in the reader; a caller with a place of its own passes a callback and
// gets the pick instead. Either way the panel closes after a pick.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/deferred_update.h"
#include "reader/data/core_module.h"
#include "reader/data/verse_ref.h"

class QLineEdit;
class QVBoxLayout;

namespace tarvene {

class AppController;

using GoToPick = std::function<void(int book, int chapter, std::optional<int> verse)>;

// Books whose name (blanks removed, lower case) starts with or contains the
// text, whose abbreviation equals it or whose OSIS code starts with it; none
// for an empty text.
std::vector<BookInfo> matchBooks(const std::vector<BookInfo>& books, const QString& text);

// The panel's state and rules, without a window. It reads the controller at
// every question and changes nothing on it until a pick.
class GoToPanelModel {
 public:
  enum class Body { matches, books, chapters, verses };

  GoToPanelModel(AppController& controller, std::optional<int> initialBook = std::nullopt);

  QString address;  // as typed
  std::optional<BookInfo> chosenBook;
  std::optional<int> chosenChapter;
  QString testament;  // "OT" or "NT"

  QString trimmedAddress() const { return address.trimmed(); }
  // The typed reference when it names a book of the list.
  std::optional<VerseRef> typedReference() const;
  // "{0} {1}{2}로 가기" for the typed reference.
  std::optional<QString> goLabel() const;
  Body body() const;
  // The books of the grid: the matches of the address, or the testament's.
  std::vector<BookInfo> gridBooks() const;
  bool showsNoBookFound() const;
  int testamentBookCount(const QString& testament) const;
  bool isCurrentBook(const BookInfo& book) const;
  // The current book is always enabled; others when the current version has them.
  bool bookEnabled(const BookInfo& book) const;
  std::optional<int> highlightedChapter() const;
  std::optional<int> highlightedVerse() const;
  // Verses of the chosen chapter in the current version; 0 when it lacks it.
  int verseCount() const;

  void chooseBook(const BookInfo& book);
  void chooseChapter(int chapter);
  void backToBooks();
  void backToChapters();
  // The go key: a reference picks at once (returned); else a single match that
  // the current version has is chosen as if tapped.
  std::optional<VerseRef> submitTypedAddress();

 private:
  AppController& controller_;
};

class GoToPanel : public QWidget {
  Q_OBJECT
 public:
  GoToPanel(AppController& controller, GoToPick onPick = {}, std::optional<int> initialBook = std::nullopt,
            QWidget* parent = nullptr);

  const GoToPanelModel& model() const { return model_; }
  GoToPanelModel& model() { return model_; }
  QLineEdit* addressField() const { return field_; }
  // With a callback: hands it the place; else opens it in the reader. Then closes.
  void pickTarget(int book, int chapter, std::optional<int> verse);

 Q_SIGNALS:
  void picked(int book, int chapter, std::optional<int> verse);
  // Closing when the panel is in neither a dialog nor a bottom sheet.
  void closeRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void scheduleRebuild();
  void closeHost();
  AppController& controller_;
  GoToPick onPick_;
  GoToPanelModel model_;
  QLineEdit* field_ = nullptr;
  QWidget* clear_ = nullptr;
  QWidget* body_ = nullptr;
  DeferredUpdate rebuild_{this, [this] { rebuild(); }};
};

// Shows the panel: in a 680 × 640 dialog on a window at least 700 wide, else in
// a bottom sheet of 0.9 of the window's height. Returns the dialog or the sheet.
QWidget* openGoToPanel(QWidget* context, AppController& controller, GoToPick onPick = {},
                       std::optional<int> initialBook = std::nullopt);

}  // namespace tarvene
