/*
 * Routes page operations from any widget to the stack that holds it, and builds the headers,
 * panels and language handling that pages share. The free functions resolve their stack through
 * pageStackOf; where there is none, openPage, closePage and closeToFirstPage work on marked
 * top-level windows instead. A language change either reruns a callback (onLanguageChange) or
 * replaces the whole page (retranslatedPage). presentPanel picks a dialog or a bottom sheet from
 * the page area's width, and presentResponsive waits for the result to close.
 */
#include "core/ui/page_stack.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <coroutine>
#include <variant>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/icons.h"
#include "core/ui/show_child.h"
#include "core/ui/signal_or_destroyed.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

// The stack made last; it clears itself when destroyed.
PageStack*& currentStack() {
  static PageStack* stack = nullptr;
  return stack;
}

}  // namespace

PageStack::~PageStack() {
  // An older stack going away leaves a newer one in place. When the current one goes, the pointer
  // becomes null rather than falling back to an earlier stack.
  if (currentStack() == this) currentStack() = nullptr;
}

void PageStack::becomeCurrent() { currentStack() = this; }

PageStack* pageStackOf(const QWidget* context) {
  // The walk starts at the context itself and does not stop at window borders, so a dialog
  // parented to a widget in the stack still finds it. A null context goes straight to the current
  // stack.
  for (const QWidget* w = context; w; w = w->parentWidget())
    if (auto* stack = dynamic_cast<PageStack*>(const_cast<QWidget*>(w))) return stack;
  return currentStack();
}

// Takes the page over in both cases: after a null return it is already deleted and the caller must
// not touch it.
QWidget* pushPage(const QWidget* context, QWidget* page) {
  if (PageStack* stack = pageStackOf(context)) return stack->pushPage(page);
  delete page;
  return nullptr;
}

bool popPage(const QWidget* context) {
  PageStack* stack = pageStackOf(context);
  return stack && stack->popPage();
}

void popToFirstPage(const QWidget* context) {
  // The stack is looked up once, before the first pop, since the context may sit on one of the
  // pages being closed.
  if (PageStack* stack = pageStackOf(context))
    while (stack->popPage()) {
    }
}

QWidget* openPage(QWidget* context, QWidget* content) {
  if (pageStackOf(context)) return pushPage(context, content);
  // No frame: the page becomes a window of its own over the context's.
  content->setParent(context ? context->window() : nullptr, Qt::Window);
  // Nobody else deletes the window, so closing it has to.
  content->setAttribute(Qt::WA_DeleteOnClose);
  // closePage and closeToFirstPage close only windows carrying this mark, which keeps them from
  // closing an ordinary window that merely holds the widget.
  content->setProperty("pageWindow", true);
  if (context) content->resize(context->window()->size());
  content->show();
  return content;
}

void closePage(QWidget* widget) {
  if (!widget) return;
  // False when there is no stack or nothing was pushed; only then is the widget's own window
  // considered.
  if (popPage(widget)) return;
  if (widget->window()->property("pageWindow").toBool()) widget->window()->close();
}

void closeToFirstPage(QWidget* context) {
  if (pageStackOf(context)) {
    popToFirstPage(context);
    return;
  }
  for (QWidget* w = context ? context->window() : nullptr; w && w->property("pageWindow").toBool();) {
    // The owner is read before closing, as closing sets off the window's deletion. With page
    // windows B over A over a main window, this closes B, then A, and stops at the main window,
    // which lacks the mark.
    QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    w->close();
    w = owner;
  }
}

int pageAreaWidth(const QWidget* context) {
  if (PageStack* stack = pageStackOf(context)) return stack->pageAreaWidth(context);
  return context ? context->window()->width() : 0;
}

bool isOnPushedPage(const QWidget* context) {
  PageStack* stack = pageStackOf(context);
  return stack && stack->holdsPushed(context);
}

namespace {

class LanguageWatch : public QObject {
 public:
  // Made a child of the page, so the watch and its callback go when the page goes, and parent() is
  // the page to compare with.
  LanguageWatch(QWidget* page, std::function<void()> apply) : QObject(page), apply_(std::move(apply)) {
    page->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LanguageChange && watched == parent()) runGuarded(apply_);
    // Never swallows the event: the page still handles the change itself.
    return false;
  }

 private:
  std::function<void()> apply_;
};

}  // namespace

// The first run comes before the move, which would leave `apply` empty. Each call adds one more
// watch; earlier callbacks on the same page keep running.
void onLanguageChange(QWidget* page, std::function<void()> apply) {
  apply();
  new LanguageWatch(page, std::move(apply));
}

void keepFocusFrom(QWidget* leaving, QWidget* keeper) {
  QWidget* focus = QApplication::focusWidget();
  // The leaving widget is compared separately because isAncestorOf is false for the widget itself.
  // Focus elsewhere, or nowhere, is left alone.
  if (!leaving || !keeper || !focus || (focus != leaving && !leaving->isAncestorOf(focus))) return;
  // ClickFocus keeps the keeper out of the Tab order; the new policy stays after this call.
  if (keeper->focusPolicy() == Qt::NoFocus) keeper->setFocusPolicy(Qt::ClickFocus);
  keeper->setFocus(Qt::OtherFocusReason);
}

QToolButton* makeBackButton(QWidget* parent, const QString& objectName) {
  // The chevron, not a glyph of the text font: the same control on every page.
  auto* back = new QToolButton(parent);
  back->setObjectName(objectName);
  back->setIcon(themedIcon(IconKind::chevronLeft, currentTheme().ink(), 22));
  back->setIconSize(QSize(22, 22));
  back->setFixedSize(40, 40);
  back->setAutoRaise(true);
  // The button shows only an icon, so its words live in the tip and the accessible name. The watch
  // is the button's child, so the captured pointer does not outlive it.
  onLanguageChange(back, [back] {
    back->setToolTip(localize("뒤로"));
    back->setAccessibleName(localize("뒤로"));
  });
  return back;
}

// The bar is a child of the page but in no layout yet: the caller places it.
PageHeader makePageHeader(QWidget* page, const QString& title, const QString& titleName,
                          std::function<void()> onBack) {
  PageHeader out;
  out.bar = new QWidget(page);
  out.bar->setObjectName(QStringLiteral("page-header"));
  out.row = new QHBoxLayout(out.bar);
  out.row->setContentsMargins(8, 8, 12, 4);
  out.row->setSpacing(4);
  out.back = makeBackButton(out.bar);
  if (!onBack) onBack = [page] { popPage(page); };
  // With the page as context, the connection ends when the page is destroyed.
  QObject::connect(out.back, &QToolButton::clicked, page, guarded(std::move(onBack)));
  out.row->addWidget(out.back);
  out.title = new QLabel(title, out.bar);
  if (!titleName.isEmpty()) out.title->setObjectName(titleName);
  // A title containing markup is shown literally; the label's default would guess at rich text.
  out.title->setTextFormat(Qt::PlainText);
  // A long title takes a second line in a narrow window rather than being cut.
  out.title->setWordWrap(true);
  setTextRole(out.title, TextRole::titleLarge);
  // The stretch gives the title the spare width, so actions added to the row later stand at the
  // right end.
  out.row->addWidget(out.title, 1);
  return out;
}

// Takes over the body and returns a page without a parent, which belongs to the caller until it is
// pushed or placed.
QWidget* pageWithBackBar(QWidget* body, const QString& title, const QString& titleName) {
  auto* page = new QWidget;
  page->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makePageHeader(page, title, titleName).bar);
  body->setParent(page);
  column->addWidget(body, 1);
  return page;
}

namespace {

// Holds the page `make` gives and swaps it for a new one on a language change.
class RetranslatedPage : public QWidget {
 public:
  RetranslatedPage(std::function<QWidget*()> make, QWidget* first, QWidget* parent)
      : QWidget(parent), make_(std::move(make)) {
    // The holder takes the first page's object name, so a lookup by that name meets the holder
    // first.
    setObjectName(first->objectName());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    hold(first);
  }

 protected:
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && page_) runGuarded([this] { remake(); });
  }

 private:
  void remake() {
    QWidget* next = make_();
    // When nothing could be made, the old page stays, in the old language.
    if (!next) return;
    // The event goes on to the children listed before this ran: the old page is
    // deleted later, never under the event's feet.
    const bool hadFocus = page_->isAncestorOf(QApplication::focusWidget());
    page_->hide();
    // Taken out of the column at once, since the deferred deletion would leave both pages sharing
    // it for a while.
    layout()->removeWidget(page_);
    page_->deleteLater();
    hold(next);
    if (hadFocus) next->setFocus();
  }
  void hold(QWidget* page) {
    page_ = page;
    page->setParent(this);
    layout()->addWidget(page);
    setFocusProxy(page);  // the keys the frame gives the page go to what it holds
    // Not shown yet, this shows it with itself at its real size: shown now, the
    // page would be polished and laid out at once at a size it never has.
    showChild(page);
  }
  std::function<QWidget*()> make_;
  QPointer<QWidget> page_;
};

}  // namespace

QWidget* retranslatedPage(std::function<QWidget*()> make, QWidget* parent) {
  QWidget* first = make ? make() : nullptr;
  // `make` has already run by the time it is moved into the holder, which keeps it for later
  // changes.
  return first ? new RetranslatedPage(std::move(make), first, parent) : nullptr;
}

namespace {

// The height the panel's content asks for at that width (a scroll area's widget, not its viewport).
int contentHeight(QWidget* panel, int width) {
  QWidget* content = panel;
  if (auto* area = qobject_cast<QScrollArea*>(panel); area && area->widget()) content = area->widget();
  content->ensurePolished();
  // A widget not shown yet may lack its style's fonts and margins; measuring before polishing
  // would give a different height.
  for (QWidget* child : content->findChildren<QWidget*>()) child->ensurePolished();
  if (QLayout* layout = content->layout()) {
    // Drops sizes the layout cached before the polishing above.
    layout->invalidate();
    layout->activate();
    // Wrapped text grows taller as the width shrinks, so the plain size hint would not fit the
    // given width.
    if (layout->hasHeightForWidth()) return layout->totalHeightForWidth(width);
  }
  return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
}

}  // namespace

QWidget* presentPanel(QWidget* context, QWidget* panel, const PresentOptions& options) {
  QWidget* window = context ? context->window() : nullptr;
  // A page area of 700 px gets a dialog, 699 a sheet. Without a window to sit over, it is a sheet
  // whatever the width.
  if (window && pageAreaWidth(context) >= kDialogPresentWidth) {
    auto* dialog = new QDialog(window);
    if (!options.dialogName.isEmpty()) dialog->setObjectName(options.dialogName);
    // The panel is the dialog's child and is deleted with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* box = new QVBoxLayout(dialog);
    box->setContentsMargins(0, 0, 0, 0);
    panel->setParent(dialog);
    box->addWidget(panel);
    // With the default height of 640, content of 300 px gives a 302 px dialog and content of 900
    // px is held at 640.
    const int height = options.fitContent ? std::min(options.dialogHeight, contentHeight(panel, options.dialogWidth) + 2)
                                          : options.dialogHeight;
    dialog->resize(options.dialogWidth, height);
    dialog->open();
    return dialog;
  }
  BottomSheetOptions sheet;
  sheet.maxHeightFraction = options.sheetHeightFraction;
  if (options.sheetMaxWidth) sheet.maxWidth = *options.sheetMaxWidth;
  if (window) {
    // For an 800 px window and the default share of 0.9 this is 720 - 24 = 696. The panel gets it
    // as a minimum height, or its content's height if that is less and fitContent is set.
    const int tallest = static_cast<int>(window->height() * options.sheetHeightFraction) - 24;
    panel->setMinimumHeight(options.fitContent ? std::min(tallest, contentHeight(panel, window->width())) : tallest);
  }
  return BottomSheet::open(context, panel, sheet);
}

QCoro::Task<> presentResponsive(QWidget* context, QWidget* panel, PresentOptions options) {
  // The context and the panel are used only here, before the first suspension, so either may be
  // gone when the coroutine resumes.
  QWidget* shown = presentPanel(context, panel, options);
  if (auto* dialog = qobject_cast<QDialog*>(shown)) {
    SignalOrDestroyed done(dialog, &QDialog::finished, std::monostate{});
    co_await done;
    co_return;
  }
  // The sheet deletes itself on close, so it is held by a pointer that turns null with it.
  QPointer<BottomSheet> sheet(qobject_cast<BottomSheet*>(shown));
  co_await BottomSheet::waitClosed(sheet);
}

}  // namespace tarvene
