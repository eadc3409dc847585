#pragma once
// The page of one Strong's number ("H430"): the lexicon's entry, how often and
// where the word occurs in the original-language Bible, how the English Bible
// with Strong's tags renders it, its count per book and its most frequent forms.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/routes.h"
#include "original_ui/study_page_parts.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tarvene {

class AppController;
class HitListView;

class WordStudyPage : public StudyPage {
  Q_OBJECT
 public:
  WordStudyPage(std::shared_ptr<AppController> controller, QString strongId, QWidget* parent = nullptr);
  ~WordStudyPage() override;

  const QString& strongId() const { return strongId_; }
  QString title() const;
  void rebuildNow();
  void toggleOccurrences();

 private:
  void controllerChanged();
  QString modulesSignature() const;

  std::shared_ptr<AppController> controller_;
  QString strongId_;
  bool occurrencesExpanded_ = false;
  int total_ = 0;
  QString builtWith_;
  QPointer<QWidget> occurrences_;
};

// The route and its argument: the number as the text.
inline constexpr const char* kWordStudyRoute = "original/word-study";
QWidget* makeWordStudyPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args);

}  // namespace tarvene
