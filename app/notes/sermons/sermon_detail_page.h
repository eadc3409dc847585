#pragma once
// One sermon: its information, the linked note, the attachments (open, save a
// copy, delete), the favourite and deleting the sermon. Read afresh at every rebuild.
#include <QCoroTask>
#include <QWidget>
#include <memory>

#include "core/deferred_update.h"

class QLabel;
class QVBoxLayout;

namespace tarvene {

class AppController;
struct SermonFile;

class SermonDetailPage : public QWidget {
  Q_OBJECT
 public:
  SermonDetailPage(std::shared_ptr<AppController> controller, QString uid, QWidget* parent = nullptr);
  void rebuild();
  // A rebuild on a page already on screen: its new rows are shown at once, not a turn later.
  void rebuildShown();
  bool busy() const { return busy_; }

  // "설교안 편집·인쇄": the linked note in the editor; the sermon takes the note's title after.
  QCoro::Task<> openSermonNote();
  // "정보 수정": the info dialog on the sermon as shown; its title renames the linked note too.
  QCoro::Task<> editSermonInfo();
  // "파일 추가": picked documents join the sermon under the size rules.
  QCoro::Task<> attachSermonDocuments();

 private:
  void openOrSave(const SermonFile& file, bool saveCopy);

  std::shared_ptr<AppController> controller_;
  QString uid_;
  QVBoxLayout* column_ = nullptr;
  QLabel* title_ = nullptr;  // the page header's
  QString noteUid_;  // the linked note, as last shown
  bool busy_ = false;
  DeferredUpdate refresh_{this, [this] { rebuildShown(); }};
};

}  // namespace tarvene
