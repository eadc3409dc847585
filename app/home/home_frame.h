#pragma once
// The application's home: the page of the current section beside the section
// rail (wide windows) or above the bottom bar (narrow ones), a stack for pages
// pushed over it, and the application-wide keyboard shortcuts.
#include <QCoroTask>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/deferred_update.h"
#include "core/l10n/localize.h"
#include "core/section.h"
#include "core/ui/page_stack.h"
#include "home/home_icons.h"
#include "core/app_actions.h"
#include "core/routes.h"
#include "reader/ui/go_to_panel.h"

class QAction;
class QStackedLayout;

namespace tarvene {

class AppController;
class SectionRail;
class SectionBottomBar;

inline constexpr int kRailLayoutWidth = 840;
inline constexpr int kDialogLayoutWidth = kDialogPresentWidth;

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

// The page of a section, from its route ("section/<name>").
QWidget* sectionPage(std::shared_ptr<AppController> controller, Section section);
// Pushes the route's screen over the frame holding `context`; null while the
// route is missing or unavailable, or without a frame.
QWidget* pushRoute(QWidget* context, const QString& id, const RouteArgs& args = {});
// The route is registered and available for the frame holding `context`.
bool routeAvailable(const QWidget* context, const QString& id);
// The pages the home library registers itself.
inline constexpr char kHelpRoute[] = "home/help";
inline constexpr char kSettingsRoute[] = "home/settings";
inline constexpr char kAboutRoute[] = "home/about";
inline constexpr char kBibleFontsRoute[] = "home/bible-fonts";
inline constexpr char kWelcomeRoute[] = "home/welcome";
// The page area is at least the wide layout's width.
bool isWideLayout(const QWidget* context);

// The go-to panel: a 680 × 640 dialog from 700 px up, else a sheet of 90 % height.
QCoro::Task<> showGoToPanel(QWidget* context, AppController& controller, GoToPick pick = {});

// Bible text scale: "fontScale", 1.0 by default; the keyboard steps through the list.
inline constexpr double kBibleTextScaleSteps[] = {0.85, 1.0, 1.15, 1.3, 1.5, 1.75};
double bibleTextScale(AppController& controller);
void setBibleTextScale(AppController& controller, double scale);
void stepBibleTextScale(AppController& controller, int step);

// The available named actions (core/app_actions.h) in the order the help page
// lists them; the frame binds those with shortcuts.
std::vector<const AppAction*> availableFrameActions(const AppController& controller);
// Registers the frame's own actions: search, go to, text size and help.
void registerFrameActions();

// One keyboard shortcut of the frame: the key sequences that run the action.
struct FrameShortcut {
  QList<QKeySequence> keys;
  std::function<void()> action;
  // Also over pushed pages (a new note can be started from any page).
  bool overPages = false;
  QString name;  // the action's object name
};

// The frame's shortcuts as window actions on the section shell: they do not
// fire while a pushed page hides the shell (unless they go over pages: those
// sit on the frame) or a dialog or popup is active, and a visible sheet over
// the window swallows them; repeats are ignored.
class ShortcutScope : public QObject {
 public:
  ShortcutScope(QWidget* shell, std::vector<FrameShortcut> shortcuts);
  ~ShortcutScope() override;
  bool active(bool overPages = false) const;
  const QList<QAction*>& actions() const { return actions_; }

 private:
  QPointer<QWidget> shell_;
  QList<QAction*> actions_;
};

class HomeFrame : public QWidget, public PageStack {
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
  // The application's page stack.
  QWidget* pushPage(QWidget* page) override { return push(page); }
  QWidget* pageParent() override { return this; }
  bool popPage() override { return pop(); }
  int pageAreaWidth(const QWidget* context) const override;
  bool holdsPushed(const QWidget* context) const override;
  void openMenuSheet();
  // Runs a pending rebuild now (tests; the notification schedules one).
  void rebuildNow();
  // The frame holding `context`, else the application's frame; none without one.
  static HomeFrame* of(const QWidget* context);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void scheduleRebuild();
  std::vector<FrameShortcut> shortcuts();
  // The section's page: the kept search page when there is one, else a new page.
  QWidget* makeSectionPage(Section section);
  // Lets the shown page go; the search page is kept hidden, so that coming back
  // to the section finds its query and results.
  void releasePage();
  std::shared_ptr<AppController> controller_;
  QStackedLayout* stack_ = nullptr;
  QWidget* shell_ = nullptr;
  QWidget* pageArea_ = nullptr;
  QPointer<QWidget> page_;
  QPointer<QWidget> rail_;  // SectionRail
  QPointer<QWidget> bar_;   // SectionBottomBar
  std::optional<Section> pageSection_;
  QPointer<QWidget> keptSearchPage_;
  UiLang keptSearchLang_ = UiLang::ko;
  UiLang pageLang_ = UiLang::ko;  // the language the shown page was made in
  bool readerOnly_ = false;
  int layoutKind_ = -1;
  UiLang shellLang_ = UiLang::ko;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
  ShortcutScope* shortcuts_ = nullptr;
};

}  // namespace tarvene
