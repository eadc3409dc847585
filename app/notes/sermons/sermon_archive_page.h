#pragma once
// The page of the sermons section: the whole archive with a search, a kind
// filter, a category filter and an order; each row's star marks a favourite.
#include <QWidget>
#include <memory>

#include "notes/sermons/sermon_archive.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tarvene {

class AppController;

class SermonArchivePage : public QWidget {
 public:
  SermonArchivePage(std::shared_ptr<AppController> controller, QWidget* parent = nullptr);

  // Reads the archive afresh and rebuilds the rows.
  void rebuild();
  const SermonQuery& query() const { return query_; }

 private:
  void toggleFavorite(const Sermon& sermon);
  void openDetail(const QString& uid);
  QWidget* makeRow(const Sermon& sermon, const QString& title);

  std::shared_ptr<AppController> controller_;
  SermonQuery query_;
  QLineEdit* search_ = nullptr;
  QComboBox* category_ = nullptr;
  QComboBox* order_ = nullptr;
  QLabel* count_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  std::vector<QWidget*> chips_;
};

}  // namespace tarvene
