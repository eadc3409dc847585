#pragma once
// The About page: name and version, the update switch and check, backup and
// restore of the user data, the licences, the maker's web site and contact,
// the error-report switch, and the credits of the installed resources.
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/deferred_update.h"
#include "home/settings_links.h"

class QVBoxLayout;

namespace tarvene {

class AppController;
class SyncSection;

// One credited resource: its title in the content language and its subtitle.
struct CreditEntry {
  QString id;
  QString title;
  QString subtitle;  // attribution and licence id in upper case, the non-empty ones
};
// The installed modules, in registry order, whose catalogue entry has an
// attribution (even an empty one) or a "cc-" licence; none without a catalogue.
std::vector<CreditEntry> creditEntries(AppController& controller);
// The same over the whole catalogue: the texts the module server offers.
std::vector<CreditEntry> catalogueCreditEntries(AppController& controller);

// One component this program is built from, with its licence.
struct LicenceEntry {
  QString name;
  QString licence;
  QString note;  // what it is for, a Korean source text
};
std::vector<LicenceEntry> programLicences();

// What "지금 확인" says after its catalogue refresh: the failure, else the
// resources' update count.
QString updateCheckResult(AppController& controller);

class AboutPage : public QWidget {
  Q_OBJECT
 public:
  // Opened from "백업·동기화" (`backup`), the page is titled after it.
  explicit AboutPage(AppController& controller, QWidget* parent = nullptr, bool backup = false);
  void rebuildNow();
  bool checking() const { return checking_; }
  std::optional<QString> updateCheckMessage() const { return updateCheckMessage_; }
  QCoro::Task<> checkUpdatesNow();

 private:
  void scheduleRebuild();
  QWidget* build();
  AppController& controller_;
  QVBoxLayout* outer_ = nullptr;
  QWidget* content_ = nullptr;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
  bool checking_ = false;
  std::optional<QString> updateCheckMessage_;
  bool errorReportingSwitch_ = false;
  bool backup_ = false;
  // Kept across the page's rebuilds: the key entry's typed text lives in it.
  QPointer<SyncSection> syncSection_;
};

// The licences of the program's components and of the texts it serves.
class LicencesPage : public QWidget {
  Q_OBJECT
 public:
  explicit LicencesPage(AppController& controller, QWidget* parent = nullptr);
};

}  // namespace tarvene
