#pragma once
// The three navigation surfaces of the home frame: the side rail (full or
// compact), the bottom bar of narrow windows and the menu sheet behind its
// "메뉴" entry. The frame makes them for a layout and updates the selection and
// the badges in place on later notifications.
#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

#include "core/section.h"
#include "home/home_frame.h"

class QScrollArea;

namespace tarvene {

class AppController;
class BottomSheet;

// The icon colour of a section row in the menu sheet; none for the sections of the bottom bar.
std::optional<QColor> sectionTint(Section section);

// The navigation surfaces' own background and dividing line.
QColor navigationBackground();
QColor navigationDivider();

// One entry of the rail: compact (icon over label) or a full 34 px row.
class RailEntry : public QAbstractButton {
 public:
  RailEntry(HomeIcon icon, bool filled, const QString& label, const QString& tooltip, bool selected, int badge,
            bool compact, QWidget* parent = nullptr);
  bool selected() const { return selected_; }
  int badge() const { return badge_; }
  void setState(HomeIcon icon, bool filled, bool selected, int badge);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  HomeIcon icon_;
  bool filled_;
  bool selected_;
  int badge_;
  bool compact_;
};

class SectionRail : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFullWidth = 232;
  static constexpr int kCompactWidth = 84;
  SectionRail(const std::vector<SectionEntry>& entries, Section current, bool compact, std::map<Section, int> badges,
              QWidget* parent = nullptr);
  bool compact() const { return compact_; }
  RailEntry* entry(Section section) const;
  // Moves the selection and sets the badges without making the entries anew.
  void setCurrent(Section current, const std::map<Section, int>& badges);
  RailEntry* helpEntry() const { return help_; }
  RailEntry* settingsEntry() const { return settings_; }
  // Shown while entries lie below the rail's visible part (a short window);
  // pressing it scrolls them into view.
  QWidget* scrollHint() const { return scrollHint_; }

 Q_SIGNALS:
  void sectionSelected(tarvene::Section section);
  void helpRequested();
  void settingsRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeScrollHint();
  bool compact_;
  std::vector<SectionEntry> sections_;
  std::map<Section, RailEntry*> entries_;
  RailEntry* help_ = nullptr;
  RailEntry* settings_ = nullptr;
  QAbstractButton* scrollHint_ = nullptr;
  QScrollArea* scrollArea_ = nullptr;
};

struct BottomBarItem {
  int badge = 0;
  HomeIcon icon;
  QString label;
  HomeIcon selectedIcon;
  bool selectedFilled = true;
};
// Home, bible, search and notes, then the menu entry with the update badge.
std::vector<BottomBarItem> bottomBarItems(Section current, int updatableCount);
// The position of the current section among the first four, none otherwise.
std::optional<int> bottomBarSelection(Section current);

class BottomBarCell : public QAbstractButton {
 public:
  BottomBarCell(const BottomBarItem& item, bool selected, QWidget* parent = nullptr);
  bool selected() const { return selected_; }
  int badge() const { return item_.badge; }
  void setItem(const BottomBarItem& item, bool selected);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BottomBarItem item_;
  bool selected_;
};

class SectionBottomBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 52;
  SectionBottomBar(const std::vector<BottomBarItem>& items, std::optional<int> selected, QWidget* parent = nullptr);
  BottomBarCell* cell(int position) const { return cells_.at(position); }
  int count() const { return static_cast<int>(cells_.size()); }
  // Sets the cells' selection and badges in place; the item count stays.
  void setItems(const std::vector<BottomBarItem>& items, std::optional<int> selected);

 Q_SIGNALS:
  void tapped(int position);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<BottomBarCell*> cells_;
};

// The menu of the bottom bar: the other sections, the study tools, settings and help.
struct SectionMenuSheet {
  static BottomSheet* open(QWidget* frame, AppController& controller);
};

// Paints a count badge with its top-right corner at `corner`.
void paintCountBadge(QPainter& p, QPointF corner, int count);

}  // namespace tarvene
