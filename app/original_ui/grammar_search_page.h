#pragma once
// "원어 문법 검색": the words of the Greek New Testament or the Hebrew Old
// Testament with a chosen grammatical form, optionally of one Strong's number
// (or, in Greek, one lemma), and the verses that hold them.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/routes.h"
#include "original_ui/grammar_search.h"
#include "original_ui/study_page_parts.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tarvene {

class AppController;
class HitListView;

class GrammarSearchPage : public StudyPage {
  Q_OBJECT
 public:
  GrammarSearchPage(std::shared_ptr<AppController> controller, std::optional<QString> initialStrong,
                    QWidget* parent = nullptr);
  ~GrammarSearchPage() override;

  bool greek() const { return greek_; }
  const GrammarSelection& selection() const { return greek_ ? greekSelection_ : hebrewSelection_; }
  const std::optional<GrammarResult>& result() const { return result_; }
  QLineEdit* wordField() const;
  void setGreek(bool greek);
  // As choosing an option of the key's selector; an empty code is "아무것이나".
  void choose(const QString& key, const QString& code);
  // Checks the word field at once, then searches on a worker; result() holds
  // the answer once searching() is false again.
  void search();
  bool searching() const { return searching_; }
  void rebuildNow();

 private:
  QWidget* selectorsRow(QWidget* parent);
  void forgetSearch();
  static QCoro::Task<> runSearch(QPointer<GrammarSearchPage> self, int generation, GrammarQuery query);

  std::shared_ptr<AppController> controller_;
  bool greek_ = true;
  GrammarSelection greekSelection_;
  GrammarSelection hebrewSelection_;
  std::optional<GrammarResult> result_;
  std::optional<GrammarWordError> error_;
  QString queryError_;
  int generation_ = 0;
  bool searching_ = false;
  QPointer<QLineEdit> wordField_;
  QPointer<HitListView> hits_;
};

inline constexpr const char* kGrammarSearchRoute = "original/grammar-search";
// The route's text, when given, is the Strong's number to search at once.
QWidget* makeGrammarSearchPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args);

}  // namespace tarvene
