#pragma once
// The Bible fonts page "성경 글꼴": per script group the built-in font and the
// font modules of the catalogue by style; downloads a font module and stores
// the choice in "bibleFonts".
#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/deferred_update.h"
#include "core/ui/fonts.h"
#include "home/settings_links.h"
#include "modules/module_catalogue.h"

class QVBoxLayout;

namespace tarvene {

class AppController;

// Stores the group's font module (none: the built-in font) and notifies.
void setBibleFont(AppController& controller, FontGroup group, const std::optional<QString>& moduleId);

// The groups in the page's order: ko, latin, zh, ja, he, grc.
QList<FontGroup> fontPageGroups();
// One style heading of a group with its candidates, in catalogue order.
struct FontCategory {
  QString key;      // "serif", "sans", "hand" or ""
  QString heading;  // localised
  std::vector<CatalogueEntry> fonts;
};
// The group's categories that have candidates; fonts of another style are left out.
std::vector<FontCategory> fontCategories(const ModuleCatalogue* catalogue, FontGroup group);
// "<note> · <size> MB": one decimal below 1 MiB, none from there on.
QString fontDownloadLine(const CatalogueEntry& entry);

class BibleFontsPage : public QWidget {
  Q_OBJECT
 public:
  explicit BibleFontsPage(AppController& controller, QWidget* parent = nullptr);
  void rebuildNow();
  std::optional<QString> downloadingId() const { return downloadingId_; }
  QCoro::Task<> installBibleFont(CatalogueEntry entry, FontGroup group);

 private:
  void scheduleRebuild();
  QWidget* build();
  QWidget* candidateRow(const CatalogueEntry& entry, FontGroup group, const std::optional<QString>& chosen);
  AppController& controller_;
  QVBoxLayout* outer_ = nullptr;
  QWidget* content_ = nullptr;
  std::optional<QString> downloadingId_;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
};

}  // namespace tarvene
