#pragma once
// The reader's bottom row while a chapter is read aloud: stop, which verse is
// being read, repeat, volume and rate. It shows the speech controller's state
// and calls the read-aloud operations; it keeps nothing of its own.
#include <QWidget>
#include <memory>

#include "reader/ui/reader_icons.h"

class QLabel;
class QToolButton;

namespace tarvene {

class AppController;

// "{0} {1}:{2} 읽는 중" for the verse being read (the book's abbreviation, or its
// number when the book list lacks it); empty while idle.
QString readAloudStatusText(AppController& controller);
// "{0}배" with the shortest decimal that keeps a point: 0.75, 1.0, 1.25, 0.9.
QString readRateLabel(double rate);
ReaderIcon volumeIcon(double volume);
QString readRepeatTooltip(bool repeatRange);
QString readRepeatItemLabel(int count);
inline constexpr double kReadRates[] = {0.75, 1.0, 1.25, 1.5};

class ReadAloudBar : public QWidget {
  Q_OBJECT
 public:
  explicit ReadAloudBar(AppController& controller, QWidget* parent = nullptr);
  QLabel* statusLabel() const { return status_; }
  QToolButton* repeatButton() const { return repeat_; }
  QToolButton* volumeButton() const { return volume_; }
  QToolButton* rateButton() const { return rate_; }

 private:
  AppController& controller_;
  QLabel* status_ = nullptr;
  QToolButton* repeat_ = nullptr;
  QToolButton* volume_ = nullptr;
  QToolButton* rate_ = nullptr;
};

// The volume dialog: a slider 0–1 in ten steps that follows the stored volume.
QWidget* showReadVolumeDialog(QWidget* context, AppController& controller);

}  // namespace tarvene
