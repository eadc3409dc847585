#pragma once
// The page of the sermons section: the whole archive with a search, a kind
// filter, a category filter and an order; each row's star marks a favourite.
#include <QCoroTask>
#include <QWidget>
#include <memory>
#include <set>

#include "core/deferred_update.h"

#include "notes/sermons/sermon_archive.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace tarvene {

class AppController;

class SermonArchivePage : public QWidget {
  Q_OBJECT
 public:
  SermonArchivePage(std::shared_ptr<AppController> controller, QWidget* parent = nullptr);

  // Reads the archive afresh and rebuilds the rows.
  void rebuild();
  const SermonQuery& query() const { return query_; }
  bool busy() const { return busy_; }
  bool importing() const { return importing_; }

  // The three ways in: "새 설교안", "설교안 가져오기", "노트에서 가져오기".
  QCoro::Task<> createSermon();
  QCoro::Task<> importSermonDocuments();
  QCoro::Task<> importSermonFromNote();

 private:
  SermonArchiveView readView();
  // Lays out the rows of `view`, all of them.
  void showView(SermonArchiveView view);
  // After notices: the changed rows in place while the rows stay the same, else all of them.
  void refreshChanged();
  void updateChrome();
  void showSaveFailed();
  void setFlags(bool busy, bool importing);
  void toggleFavorite(const Sermon& sermon);
  void openDetail(const QString& uid);
  QWidget* makeRow(const Sermon& sermon, const QString& title);

  std::shared_ptr<AppController> controller_;
  SermonQuery query_;
  QLineEdit* search_ = nullptr;
  QComboBox* category_ = nullptr;
  QComboBox* order_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* newButton_ = nullptr;
  QPushButton* importButton_ = nullptr;
  QPushButton* fromNoteButton_ = nullptr;
  QProgressBar* progress_ = nullptr;
  bool busy_ = false;
  bool importing_ = false;
  QVBoxLayout* rows_ = nullptr;
  std::vector<QWidget*> chips_;
  std::vector<Sermon> shown_;
  QStringList categories_;
  std::set<QString> changed_;  // sermons announced since the last refresh
  DeferredUpdate refresh_{this, [this] { refreshChanged(); }};
};

}  // namespace tarvene
