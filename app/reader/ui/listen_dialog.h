#pragma once
// "성경 듣기": the reading language, the Bible, the whole chapter or a verse
// range and how often the range is read, before a reading of the reader's
// current chapter starts. The dialog only gathers the request; the reading is
// the speech controller's.
#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "reader/data/bible_version.h"

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace tarvene {

class AppController;
class SegmentedPicker;

struct ListenRequest {
  QString bibleId;
  int repeat = 1;
  std::optional<int> fromVerse, toVerse;  // only for a verse range
  bool operator==(const ListenRequest&) const = default;
};

// One installed Bible the dialog offers.
struct ListenBible {
  QString id, title, language;
};

// What the open dialog holds; plain so tests drive it without a window.
struct ListenDialogState {
  std::vector<ListenBible> choices;
  QString language;
  QString bibleId;
  std::vector<VerseRow> rows;
  bool rangeMode = false;
  int fromVerse = 1, toVerse = 1;
  int repeat = 1;

  // The reader's chapter, its selection and the repeat count.
  static ListenDialogState fromReader(AppController& controller);
  // Reads the chapter from another Bible and resets the range to all of it.
  // Throws when the Bible cannot be opened; the state is then left as it was.
  void loadListenChapter(AppController& controller, const QString& id);
  // The languages of the choices in their first order; the Bibles of one.
  QStringList languages() const;
  std::vector<ListenBible> biblesOf(const QString& language) const;
  ListenRequest request() const;
};

class ListenDialog : public QDialog {
  Q_OBJECT
 public:
  ListenDialog(AppController& controller, QWidget* parent = nullptr);
  const ListenDialogState& state() const { return state_; }
  std::optional<ListenRequest> result() const { return result_; }

 private:
  void rebuild();
  void chooseLanguage(const QString& language);
  void chooseBible(const QString& id);

  AppController& controller_;
  ListenDialogState state_;
  std::optional<ListenRequest> result_;
  QWidget* body_ = nullptr;
};

// Stops a running reading; else asks with the dialog, switches to the chosen
// Bible, stores the repeat count and reads the range (never into the next
// chapter), then shows a failure for 4 seconds.
QCoro::Task<> openListenDialog(QWidget* context, std::shared_ptr<AppController> controller);

}  // namespace tarvene
