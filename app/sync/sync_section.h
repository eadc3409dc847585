#pragma once
// The sync part of the About page: the Google Drive card (with the key cards)
// above the folder card. It follows the controller: status, device list and
// buttons always show the sync state; it keeps only the key entry's field.
#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/deferred_update.h"
#include "sync/sync_state.h"

class QVBoxLayout;

namespace tarvene {

class AppController;

// "HH:mm" today, else "yyyy.MM.dd HH:mm".
QString formatSyncTime(const QDateTime& time, const QDateTime& now);
// "동기화하는 중…", "아직 동기화하지 않았습니다", "마지막 동기화 {0}" or the failure.
QString syncStatusText(AppController& controller);
// A device row's title: its name, else "다른 기기" with its id's first four characters.
QString syncDeviceTitle(const SyncDevice& device);

class SyncSection : public QWidget {
  Q_OBJECT
 public:
  explicit SyncSection(AppController& controller, QWidget* parent = nullptr);
  void rebuildNow();

  // The actions behind the buttons (tests drive them the same way).
  QCoro::Task<> chooseSyncFolder();
  QCoro::Task<> connectGoogleAction();
  QCoro::Task<> submitSyncKey();

 private:
  QWidget* build();
  QWidget* googleCard();
  QWidget* folderCard();
  QWidget* keyEntryCard();
  QWidget* keyCard();
  QWidget* deviceRow(const SyncDevice& device);
  QCoro::Task<> confirmRemoveDevice(QString id);
  QCoro::Task<> confirmTurnOff();
  QCoro::Task<> confirmNewKey();
  AppController& controller_;
  QVBoxLayout* outer_ = nullptr;
  QWidget* content_ = nullptr;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
  // The key entry's state, kept across rebuilds while the entry is needed.
  QString keyText_;
  bool keyBusy_ = false;
  std::optional<QString> keyMessage_;
  bool keyRevealed_ = false;
};

}  // namespace tarvene
