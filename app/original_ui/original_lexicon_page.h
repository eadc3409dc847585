#pragma once
// "원어 사전": the Strong's lexicon searched by number, original word,
// transliteration or a word of its definitions; a row opens the number's word
// study page.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/routes.h"
#include "original/original_modules.h"
#include "original_ui/study_page_parts.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tarvene {

class AppController;
class HitListView;

class OriginalLexiconPage : public StudyPage {
  Q_OBJECT
 public:
  OriginalLexiconPage(std::shared_ptr<AppController> controller, QString initialQuery, QWidget* parent = nullptr);
  ~OriginalLexiconPage() override;

  QLineEdit* searchField() const;
  const std::vector<StrongEntry>& results() const { return results_; }
  HitListView* resultList() const;
  void rebuildNow();

 private:
  void runSearch();
  void showResults();

  std::shared_ptr<AppController> controller_;
  std::vector<StrongEntry> results_;
  std::optional<QString> builtWith_;  // the lexicon the page was built for
  std::optional<QString> error_;
  QPointer<QLineEdit> field_;
  QPointer<HitListView> list_;
  QPointer<QLabel> errorLine_;
};

inline constexpr const char* kOriginalLexiconRoute = "original/lexicon";
// The route's text is searched at once.
QWidget* makeOriginalLexiconPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args);

}  // namespace tarvene
