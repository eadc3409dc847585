#pragma once
// The shell's one page API. The application's frame is a stack of full pages
// over the section shown; any widget reaches it through the functions below,
// which find the stack holding the widget (or, for a widget in a window of its
// own, the stack of the application's frame). Screens never name the frame.
#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/routes.h"

class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace tarvene {

class PageStack {
 public:
  virtual ~PageStack();
  // Shows `page` over everything the stack holds; the stack takes it.
  virtual QWidget* pushPage(QWidget* page) = 0;
  // Closes the topmost pushed page; false when none was pushed.
  virtual bool popPage() = 0;
  // The width the widget sees: the page area beside the rail for a section's
  // page, the whole stack for a pushed page.
  virtual int pageAreaWidth(const QWidget* context) const = 0;
  // The widget is on a page pushed over the section's own (not on the section's page).
  virtual bool holdsPushed(const QWidget* /*context*/) const { return false; }
  // The widget pushed pages become children of. Each move of a page to a new
  // parent restyles its whole tree (and measures its scroll content again), so
  // a page's holder made here takes the page in once, and the push moves
  // nothing. Null: the push alone places the page.
  virtual QWidget* pageParent() { return nullptr; }

 protected:
  // The stack widgets outside any stack reach: the one made last.
  void becomeCurrent();
};

// The stack holding `context`, else the application's; none without a frame.
PageStack* pageStackOf(const QWidget* context);
// Pushes the page and returns it; null when there is no stack (the page is then deleted).
QWidget* pushPage(const QWidget* context, QWidget* page);
bool popPage(const QWidget* context);
// Pops every pushed page, so that the section's own page shows.
void popToFirstPage(const QWidget* context);
// Like pushPage, but without a stack (a screen shown bare, as tests and the
// reader alone show theirs) the page opens as a window of its own over the
// context's, and closePage closes that window.
QWidget* openPage(QWidget* context, QWidget* content);
// Closes the page that holds `widget`: a pushed page or a window openPage made.
void closePage(QWidget* widget);
// Closes every page above the section's own (or every page window above the context's).
void closeToFirstPage(QWidget* context);
// The width layouts follow: the stack's page area, else the window's width.
int pageAreaWidth(const QWidget* context);
// The widget is on a pushed page, which shows a way back; false on a section's page.
bool isOnPushedPage(const QWidget* context);
// From this window width on, side panes stand beside the page (home and reader alike).
inline constexpr int kWideLayoutWidth = 1100;

// The header of a pushed page, the same on every page: the back control
// (makeBackButton; it runs `onBack`, or pops the page), the title in the title
// style, and room in `row` for the page's own actions after the title.
struct PageHeader {
  QWidget* bar = nullptr;
  QToolButton* back = nullptr;
  QLabel* title = nullptr;
  QHBoxLayout* row = nullptr;
};
PageHeader makePageHeader(QWidget* page, const QString& title, const QString& titleName,
                          std::function<void()> onBack = {});

// A pushed page: the page header (with `title`, when given) over the body.
QWidget* pageWithBackBar(QWidget* body, const QString& title = {}, const QString& titleName = {});
// Before `leaving` is deleted (a body built anew): when the keyboard focus is
// inside it, `keeper` takes the focus, so Escape and the page's keys still
// reach the page rather than a window with no focus at all.
void keepFocusFrom(QWidget* leaving, QWidget* keeper);

// The back control of every page header: the chevron in the ink colour on a
// 40 px target, "뒤로" as its tip. The caller connects what going back does.
QToolButton* makeBackButton(QWidget* parent, const QString& objectName = QStringLiteral("page-back"));

// A pushed page that holds nothing typed: made by `make` now and made again in
// the new language when the UI language changes (its texts are built once).
// Null, with nothing made, when `make` gives none. A page holding the user's
// input retranslates its own texts instead.
// `parent`: where the holder is made (a stack's page parent; see PageStack).
QWidget* retranslatedPage(std::function<QWidget*()> make, QWidget* parent = nullptr);

// For a page that holds the user's input: runs `apply` now and again whenever
// the UI language changes under `page` (the switch sends the language-change
// event down every window). `apply` sets the page's own words.
void onLanguageChange(QWidget* page, std::function<void()> apply);

// The property a page that holds the user's input sets (true) so that a route
// opens it as it is: it retranslates its own texts rather than being made again.
inline constexpr char kRetranslatesItself[] = "retranslatesItself";

// The property in which a page remade in a new language keeps the text its
// route opens it on (a search page's query as typed so far).
inline constexpr char kRouteText[] = "routeText";

// The route's screen as a pushed page: made again in a new UI language unless
// it retranslates itself, on the route's text as the page last kept it. Null while the route is missing or unavailable.
QWidget* makeRoutePage(const QString& id, const std::shared_ptr<AppController>& controller, const RouteArgs& args = {},
                       QWidget* parent = nullptr);

// From this page-area width up, a panel opens as a dialog; below, as a sheet.
inline constexpr int kDialogPresentWidth = 700;
struct PresentOptions {
  QString dialogName;  // the dialog's object name
  int dialogWidth = 680, dialogHeight = 640;
  // The sheet grows to this share of the window's height (less its margin).
  double sheetHeightFraction = 0.9;
  std::optional<int> sheetMaxWidth;  // the sheet's own default when none
  // The dialog or sheet is as tall as the panel's content (a scroll area's
  // widget) at its width, up to the height above; else it takes that height.
  bool fitContent = false;
};
// Shows `panel` as a dialog or a bottom sheet by the page area's width and
// returns the dialog or sheet, which owns the panel and deletes itself on close.
QWidget* presentPanel(QWidget* context, QWidget* panel, const PresentOptions& options = {});
// The same, completing when it closes.
QCoro::Task<> presentResponsive(QWidget* context, QWidget* panel, PresentOptions options = {});

}  // namespace tarvene
