#pragma once
// Changing the versions where they are shown: the app-bar version menu, one
// chip per pane with its own menu, the chip bar and column header above the
// verses, the linked/separate toggle and the note under a parallel that lacks
// the current book. The operations behind them are plain functions.
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "modules/module_catalogue.h"
#include "reader/data/bible_version.h"

class QMenu;

class QFontMetrics;

namespace tarvene {

class AppController;

// Pane index -1 is the current version; 0 to 2 are the parallel slots.
inline constexpr int kCurrentPane = -1;

// Parallels first lose the id, then it becomes current; notifies, runs the change hook.
void switchToVersion(AppController& controller, const QString& id);
// Puts the id in the pane (swapping with the pane that showed it); every slot
// keeps the chapter it showed. Choosing the pane's own version does nothing.
void choosePaneVersion(AppController& controller, int paneIndex, const QString& id);
// Drops a parallel slot; the later ones move up with their positions.
void removeParallelPane(AppController& controller, int slot);
// Stores "parallelLinked" and brings every pane to the current chapter; the same
// value does nothing.
void setParallelLinked(AppController& controller, bool linked);
// The slot's parallel (or its stand-in) has the current book.
bool paneHasCurrentBook(AppController& controller, int slot);
// The catalogue entry of the companion offered for a version lacking part of
// the canon, when it is not installed and a catalogue is loaded.
std::optional<CatalogueEntry> companionVersionEntry(AppController& controller, const BibleVersion& version);
// The companion id of a version, or none.
std::optional<QString> companionVersionId(const QString& moduleId);
// The title on chips and the app-bar button: content language, else English, else the id.
QString versionChipTitle(AppController& controller, const BibleVersion& version);
// The face of a title in room px: the whole title, else its name without the
// abbreviation in brackets at its end ("英王钦定本"), else that abbreviation
// ("KJV"), else the title cut with an ellipsis.
QString versionFaceText(const QString& title, const QFontMetrics& metrics, int room);

// The app-bar button: the current version's title; its menu switches versions.
class VersionSwitcher : public QToolButton {
  Q_OBJECT
 public:
  explicit VersionSwitcher(AppController& controller, QWidget* parent = nullptr);
  void rebuild();

 private:
  AppController& controller_;
};

// The chip of one pane: a menu button ("version-<pane index>") and, for a
// linked parallel, its missing-book line below.
class PaneVersionChip : public QWidget {
  Q_OBJECT
 public:
  PaneVersionChip(AppController& controller, int paneIndex, std::shared_ptr<BibleVersion> version, bool compact,
                  QWidget* parent = nullptr);
  int paneIndex() const { return pane_; }
  QToolButton* button() const { return button_; }
  QMenu* menu() const;
  // Runs a menu value as the menu does: "-search", "-more", "-remove" or a module id.
  void choose(const QString& value);

 private:
  AppController& controller_;
  int pane_;
  QToolButton* button_ = nullptr;
};

// Switches between linked and separate panes ("link-toggle").
class LinkToggleButton : public QToolButton {
  Q_OBJECT
 public:
  explicit LinkToggleButton(AppController& controller, QWidget* parent = nullptr);
};

// The line under a linked parallel's chip: its stand-in for the book, or that
// the version lacks the book with a download link for a companion.
class MissingBookNotice : public QWidget {
  Q_OBJECT
 public:
  MissingBookNotice(AppController& controller, int slot, std::shared_ptr<BibleVersion> version,
                    QWidget* parent = nullptr);
  // The text shown; empty when the slot has the book.
  QString text() const;
  QWidget* downloadLink() const { return link_; }

 private:
  QString text_;
  QWidget* link_ = nullptr;
};

// The chips of every pane in a scrolling row, the add button while fewer than
// three parallels are shown, then the link toggle.
class VersionChipBar : public QWidget {
  Q_OBJECT
 public:
  explicit VersionChipBar(AppController& controller, QWidget* parent = nullptr);
};

// The chips over the side-by-side columns, then the link toggle.
class VersionColumnHeader : public QWidget {
  Q_OBJECT
 public:
  explicit VersionColumnHeader(AppController& controller, QWidget* parent = nullptr);
};

}  // namespace tarvene
