#pragma once
// "{0} 역본 비교": the same verses of one chapter in every installed Bible, 25
// versions a page, with a search, the hidden-versions chooser, a copy of the
// page and a way to read on in any listed version.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <set>
#include <vector>

#include "core/deferred_update.h"
#include "reader/views/version_compare.h"

class QLabel;
class QLineEdit;
class QDialog;
class QToolButton;
class QVBoxLayout;

namespace tarvene {

class AppController;

class VersionComparePage : public QWidget {
  Q_OBJECT
 public:
  VersionComparePage(AppController& controller, int book, int chapter, std::vector<int> verses,
                     QWidget* parent = nullptr);

  void setSearchText(const QString& text);
  void setPageIndex(int index);
  int pageIndex() const { return pageIndex_; }
  const std::vector<CompareRow>& rows() const { return rows_; }
  const QStringList& candidates() const { return candidates_; }
  const CompareCache& cache() const { return cache_; }
  // The chooser over this page's versions; confirmed with "확인".
  QDialog* chooseCompareVersions();
  void copyVersesInVersions();
  // "이 역본으로 읽기" of a row.
  void readInVersion(const QString& id);
  void rebuildNow();

 private:
  void scheduleRebuild();
  AppController& controller_;
  int book_, chapter_;
  std::vector<int> verses_;
  QString searchText_;
  int pageIndex_ = 0;
  QStringList candidates_;
  std::vector<CompareRow> rows_;
  CompareCache cache_;
  QLabel* title_ = nullptr;
  QToolButton* copy_ = nullptr;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
  QLabel* pager_ = nullptr;
  QLabel* skipped_ = nullptr;
  QLineEdit* search_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QPointer<QWidget> body_;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
};

// The study tools' "역본 비교": the current chapter at the reader's current
// verse (verse 1 without one), pushed over `context`.
QWidget* openVersionComparison(QWidget* context, AppController& controller);

}  // namespace tarvene
