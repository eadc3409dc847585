#pragma once
// Which Bibles the reader shows beside the current one: a ready-made bilingual
// pack (downloaded first when needed) or up to three installed versions ticked
// one by one, in the order ticked. The choice is applied only by the buttons.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "modules/module_catalogue.h"

class QCheckBox;

namespace tarvene {

class AppController;
class BottomSheet;

inline constexpr int kMaxParallels = 3;

// Ticking appends (a fourth drops the first); unticking removes.
QStringList tickParallelChoice(QStringList chosen, const QString& id, bool ticked);
// The pack is the current arrangement: its first module is the current version
// and the rest are the parallels, in the same order.
bool packIsCurrentArrangement(const BilingualPack& pack, const QString& currentId, const QStringList& parallelIds);
// The titles of the pack's versions, then "(받을 역본 {0}개)" when some are missing, joined by " · ".
QString packTooltip(AppController& controller, const BilingualPack& pack);
// The Bibles offered as check boxes: installed ones other than the current version.
QStringList parallelCandidates(AppController& controller);

class ParallelSettingsSheet : public QWidget {
  Q_OBJECT
 public:
  explicit ParallelSettingsSheet(AppController& controller, QWidget* parent = nullptr);

  const QStringList& chosenIds() const { return chosen_; }
  const std::optional<QString>& status() const { return status_; }
  // The check box of an installed Bible (object name "parallel-<id>").
  QCheckBox* checkBox(const QString& id) const;

  void toggle(const QString& id, bool ticked);
  void clearChosen();
  // "이대로 보기": applies the chosen ids in order, then closes.
  void applyChosen();
  // "나란히 보기 끄기": applies an empty list, then closes.
  void turnOff();
  // Downloads what the pack lacks and opens it; failures clear the status and
  // show their message. The flow goes on when the sheet is dismissed.
  void openPack(const BilingualPack& pack);
  void setStatus(std::optional<QString> status);

 Q_SIGNALS:
  void closeRequested();

 private:
  void rebuild();
  void close();
  AppController& controller_;
  QStringList chosen_;
  std::optional<QString> status_;
  QWidget* body_ = nullptr;
};

// Opens the sheet in a draggable bottom sheet; completes when it closes.
QCoro::Task<> showParallelSettingsSheet(QWidget* context, AppController& controller);
// The same, handing back the bottom sheet at once (the callers that do not wait).
BottomSheet* openParallelSettingsSheet(QWidget* context, AppController& controller);

}  // namespace tarvene
