#pragma once
// The Spanish, Malay and Indonesian beginner course: the course tab (a unit
// with its sentences and the done mark), the basic dictionary with its
// favourites, the writing and dictation drill, the listen-pause-repeat
// practice and the resource room. Its own texts are Korean in every UI
// language. Progress and favourites are kept on this computer (not synced).
// The state lives in a ModernCourseSession and a PronunciationPractice; the
// tabs only show them and pass the clicks on.
#include <QListView>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>
#include <memory>
#include <optional>

#include "core/routes.h"
#include "learning/modern_course.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace tarvene {

class AppController;
class Clock;
class PronunciationPractice;

// The dictionary's rows, painted only as they scroll into view (a long
// dictionary is refiltered at every keystroke): the word over its meaning and
// category, a speaker and a star at the end of each row.
class ModernEntryList : public QListView {
 public:
  explicit ModernEntryList(QWidget* parent = nullptr);
  ~ModernEntryList() override;
  void setEntries(std::vector<const ModernEntry*> entries);
  const std::vector<const ModernEntry*>& entries() const { return entries_; }
  // Where a row's buttons are, in the viewport's coordinates.
  QRect speakerRect(int row) const;
  QRect starRect(int row) const;

  std::function<bool(const QString& word)> starred;
  std::function<void(const ModernEntry&)> onOpen, onListen, onStar;
  bool speakersEnabled = true, starsEnabled = true;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  class Model;
  class Delegate;
  Model* model_;
  std::vector<const ModernEntry*> entries_;
};

class ModernCoursePage : public QWidget {
  Q_OBJECT
 public:
  // `tab`: 0 opens the course, 1 the dictionary.
  ModernCoursePage(std::shared_ptr<AppController> controller, const QString& code, int tab = 0,
                   QWidget* parent = nullptr);
  ~ModernCoursePage() override;

  const QString& code() const { return code_; }
  // None until the course is loaded (and when loading failed).
  ModernCourseSession* session() { return session_.get(); }
  PronunciationPractice* practice() { return practice_; }
  const std::optional<QString>& loadError() const { return loadError_; }
  QTabWidget* tabs() const { return tabs_; }

  // The practice's speaker buttons and the drill go through this.
  void runPractice(const QStringList& texts, bool drill);
  void stopPractice();
  void selectLesson(int index);
  void showStateSnackBar(const QString& text);

 private:
  QWidget* buildCourseTab();
  QWidget* buildDictionaryTab();
  QWidget* buildDictationTab();
  QWidget* buildPracticeTab();
  QWidget* buildResourcesTab();
  void refreshCourse();
  void refreshLesson();
  void refreshDictionary();
  void refreshDictation();
  void refreshPractice();
  void refreshPracticeItems();
  void refreshPracticeState();
  void refreshSaving();
  void report(const std::optional<QString>& failure);
  void openEntry(const ModernEntry& entry);
  void typeCharacter(const QString& character);
  QStringList practiceItems() const;

  std::shared_ptr<AppController> controller_;
  QString code_;
  std::unique_ptr<ModernCourseSession> session_;
  std::optional<QString> loadError_;
  PronunciationPractice* practice_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QToolButton* stopAction_ = nullptr;
  // Practice choices.
  bool favouritesSource_ = false;
  double speed_ = 1.0;
  int repeat_ = 3;
  int pauseSeconds_ = 4;
  bool hideText_ = false;
  // Dictionary filters.
  QString query_;
  QString category_;
  bool favouritesOnly_ = false;
  // Course tab.
  QLabel* doneLine_ = nullptr;
  QProgressBar* doneBar_ = nullptr;
  QWidget* chips_ = nullptr;
  QWidget* lessonBox_ = nullptr;
  QCheckBox* doneBox_ = nullptr;
  // Dictionary tab.
  QWidget* categoryRow_ = nullptr;
  QCheckBox* favouritesBox_ = nullptr;
  ModernEntryList* entryList_ = nullptr;
  QLabel* noMatch_ = nullptr;
  // Dictation tab.
  QLabel* dictationHeading_ = nullptr;
  QLabel* dictationMeaning_ = nullptr;
  QPushButton* exampleToggle_ = nullptr;
  QLabel* dictationExample_ = nullptr;
  QPlainTextEdit* dictationField_ = nullptr;
  QLabel* dictationFeedback_ = nullptr;
  // Practice tab.
  QWidget* choosers_ = nullptr;
  QLabel* selectionLine_ = nullptr;
  QPushButton* startDrill_ = nullptr;
  QPushButton* stopDrill_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QLabel* currentLine_ = nullptr;
  QWidget* itemsBox_ = nullptr;
};

QWidget* makeModernCoursePage(const std::shared_ptr<AppController>& controller, const RouteArgs& args);

}  // namespace tarvene
