#pragma once
// The application's home: the page of the current section beside the section
// rail (wide windows) or above the bottom bar (narrow ones), a stack for pages
// pushed over it, and the application-wide keyboard shortcuts.
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/section.h"
#include "home/home_icons.h"
#include "home/home_links.h"

class QStackedLayout;

namespace tarvene {

class AppController;
class SectionRail;
class SectionBottomBar;

inline constexpr int kWideLayoutWidth = 1100;
inline constexpr int kRailLayoutWidth = 840;
inline constexpr int kDialogLayoutWidth = 700;

struct SectionEntry {
  HomeIcon icon;
  QString label;  // localised
  Section section;
  HomeIcon selectedIcon;
  bool selectedFilled = true;
};

// The eleven entries in navigation order (dictionaries before language and library).
std::vector<SectionEntry> sectionEntries();
// The Korean label of a section.
const char* sectionLabelSource(Section section);

// Makes the section current and notifies, unless it already is.
void setSection(AppController& controller, Section section);

// The page of a section, from its factory or a placeholder.
QWidget* sectionPage(std::shared_ptr<AppController> controller, Section section);
// A page naming a screen that is not part of this build yet.
QWidget* placeholderPage(const QString& title);
// A pushed page: a bar with a back button (which pops the page) over the body.
QWidget* pageWithBackBar(QWidget* body);
QWidget* placeholderDestination(const QString& title);

// Pushes a full page over the frame that holds `context` (the one frame when
// `context` is outside it); the page is owned by the frame's stack.
QWidget* pushPage(QWidget* context, QWidget* view);
// Pushes the screen of a destination, or a placeholder for it.
QWidget* pushDestination(QWidget* context, HomeDestination destination, const QString& argument = {});
// Pops the topmost pushed page of the frame holding `context`; false when none.
bool popPage(QWidget* context);

// The width a page sees: the page area inside the frame, else the window's.
int mediaWidth(const QWidget* context);
bool isWideLayout(const QWidget* context);

// The go-to panel: a 680 × 640 dialog from 700 px up, else a sheet of 90 % height.
QCoro::Task<> showGoToPanel(QWidget* context, AppController& controller,
                            std::function<void(PlaceRef)> pick = {});

// Bible text scale: "fontScale", 1.0 by default; the keyboard steps through the list.
inline constexpr double kBibleTextScaleSteps[] = {0.85, 1.0, 1.15, 1.3, 1.5, 1.75};
double bibleTextScale(AppController& controller);
void setBibleTextScale(AppController& controller, double scale);
void stepBibleTextScale(AppController& controller, int step);

// One keyboard binding of the frame.
struct KeyBinding {
  int key;
  bool keypad = false;
  bool control = false, shift = false, alt = false;
  std::function<void()> action;
  // Also over pushed pages (a new note can be started from any page).
  bool overPages = false;
};

// Calls the bindings for key presses in the frame's window while nothing
// covers the frame (dialog, sheet, popup or pushed page, the last unless the
// binding goes over pages); repeats are ignored.
class ShortcutScope : public QObject {
 public:
  ShortcutScope(QWidget* frame, std::vector<KeyBinding> bindings);
  ~ShortcutScope() override;
  bool active(bool overPages = false) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> frame_;
  std::vector<KeyBinding> bindings_;
};

class HomeFrame : public QWidget {
  Q_OBJECT
 public:
  explicit HomeFrame(std::shared_ptr<AppController> controller, QWidget* parent = nullptr);
  ~HomeFrame() override;

  AppController& controller() const { return *controller_; }
  std::shared_ptr<AppController> sharedController() const { return controller_; }
  // The frame shows only the reader while no Bible is open.
  bool readerOnly() const { return readerOnly_; }
  QWidget* page() const { return page_; }
  QWidget* pageArea() const { return pageArea_; }
  SectionRail* rail() const;
  SectionBottomBar* bottomBar() const;
  int pushedCount() const;
  QWidget* topPage() const;
  QWidget* push(QWidget* view);
  bool pop();
  void openMenuSheet();
  // Runs a pending rebuild now (tests; the notification schedules one).
  void rebuildNow();
  // The one frame of the application (the last one made), or none.
  static HomeFrame* instance();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scheduleRebuild();
  std::vector<KeyBinding> bindings();
  std::shared_ptr<AppController> controller_;
  QStackedLayout* stack_ = nullptr;
  QWidget* shell_ = nullptr;
  QWidget* pageArea_ = nullptr;
  QPointer<QWidget> page_;
  QPointer<QWidget> rail_;  // SectionRail
  QPointer<QWidget> bar_;   // SectionBottomBar
  std::optional<Section> pageSection_;
  bool readerOnly_ = false;
  int layoutKind_ = -1;
  bool pending_ = false;
  ShortcutScope* shortcuts_ = nullptr;
};

}  // namespace tarvene
