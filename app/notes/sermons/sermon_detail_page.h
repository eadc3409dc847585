#pragma once
// One sermon: its information, the linked note, the attachments (open, save a
// copy, delete), the favourite and deleting the sermon. Read afresh at every rebuild.
#include <QWidget>
#include <memory>

class QVBoxLayout;

namespace tarvene {

class AppController;
struct SermonFile;

class SermonDetailPage : public QWidget {
 public:
  SermonDetailPage(std::shared_ptr<AppController> controller, QString uid, QWidget* parent = nullptr);
  void rebuild();

 private:
  void openOrSave(const SermonFile& file, bool saveCopy);
  void refreshAfterChange();

  std::shared_ptr<AppController> controller_;
  QString uid_;
  QVBoxLayout* column_ = nullptr;
};

}  // namespace tarvene
