#pragma once
// The language-learning section: a grid of study languages with their
// states, and below it the cards of the chosen language (the chapter
// vocabulary, the vocabulary still to come, the ancient-language course, the
// study tools and the Bibles of that language). The chosen language lives in
// the setting "studyLang"; the panel holds nothing else and rebuilds its
// statuses and cards from the registry, the catalogue and the reader when they
// change.
#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/deferred_update.h"
#include "core/routes.h"
#include "learning/study_languages.h"

class QLabel;
class QVBoxLayout;

namespace tarvene {

class AppController;

inline constexpr char kLanguageSectionRoute[] = "section/language";
inline constexpr char kLettersRoute[] = "learning/letters";
inline constexpr char kAncientCourseRoute[] = "learning/ancient-course";
// Screens of other parts of the learning library; their entry points show once they are registered.
inline constexpr char kModernCourseRoute[] = "learning/modern-course";
inline constexpr char kMyVocabularyRoute[] = "learning/my-vocabulary";
// The vocabulary page's English drills (its third and fourth tabs), registered once they exist.
inline constexpr char kBlankDrillRoute[] = "learning/blank-drill";
inline constexpr char kFrequentWordsRoute[] = "learning/frequent-words";

// The grid's columns for an available width: floor((w − 32 + 10) / 146) within 1…4.
int studyGridColumns(int width);

class StudyLanguageTile : public QAbstractButton {
 public:
  StudyLanguageTile(const StudyLanguage& language, StudyTileStatus status, bool selected, QWidget* parent = nullptr);
  const QString& code() const { return code_; }
  StudyTileStatus status() const { return status_; }
  QString statusText() const;
  bool selected() const { return selected_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString code_, ownName_, name_;
  StudyTileStatus status_;
  bool selected_;
};

class StudyLanguageGrid : public QWidget {
 public:
  explicit StudyLanguageGrid(QWidget* parent = nullptr);
  void setTiles(std::vector<StudyLanguageTile*> tiles);
  const std::vector<StudyLanguageTile*>& tiles() const { return tiles_; }
  int columns() const { return columns_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  std::vector<StudyLanguageTile*> tiles_;
  int columns_ = 1;
};

class StudyPanel : public QWidget {
  Q_OBJECT
 public:
  explicit StudyPanel(std::shared_ptr<AppController> controller, QWidget* parent = nullptr);
  QString language() const { return language_; }
  StudyLanguageGrid* grid() const { return grid_; }
  // Builds the statuses and cards again from what is installed now.
  void rebuild();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuildCards();
  std::shared_ptr<AppController> controller_;
  QString language_;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  StudyLanguageGrid* grid_ = nullptr;
  QWidget* cards_ = nullptr;
  QVBoxLayout* cardColumn_ = nullptr;
  DeferredUpdate update_;
};

QWidget* makeStudyPanel(const std::shared_ptr<AppController>& controller, const RouteArgs& args);

}  // namespace tarvene
