/*
 * Builds the rows of a popup menu from the app's current state and runs the one the user picks.
 * populateReaderMoreMenu asks readerMenuItems for plain item values and wraps each in a
 * QWidgetAction whose widget is a MenuRow, which paints the icon and badge and takes clicks and
 * keys itself. The row triggers its action, the action closes the menu, and runReaderMenuEntry
 * then opens the route, sheet or page over the context widget. Listing and running are separate
 * passes over the same enum, so a choice made in one, such as which vocabulary screen to use, must
 * agree with the other.
 */
#include "reader/ui/reader_more_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <utility>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/page_stack.h"
#include "core/routes.h"
#include "core/ui/theme.h"
#include "home/reader_host_links.h"
#include "learning/word_helper_language.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "notes/note_links.h"
#include "reader/data/bible_version.h"
#include "reader/reader_state.h"
#include "reader/ui/display_settings.h"
#include "reader/ui/parallel_settings_sheet.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_screens.h"
#include "reader/ui/stickies_page.h"
#include "reader/ui/verse_selection_bar.h"
#include "reader/views/bookmarks_page.h"
#include "search/search_links.h"
#include "reader/ui/listen_dialog.h"
#include "speech/speech_controller.h"
#include "study/study_links.h"

namespace tarvene {

namespace {

constexpr int kRowHeight = 48;
constexpr int kRowWidth = 280;

// These strings become object names of rows and actions: ReaderMenu::vocab gives "menu-vocab". The
// switch has no default, so a compiler that checks enum switches can point out an entry added
// without a name; the return after it only serves values outside the enum.
const char* entryName(ReaderMenu entry) {
  switch (entry) {
    case ReaderMenu::commentary: return "commentary";
    case ReaderMenu::vocab: return "vocab";
    case ReaderMenu::study: return "study";
    case ReaderMenu::book: return "book";
    case ReaderMenu::listen: return "listen";
    case ReaderMenu::parallel: return "parallel";
    case ReaderMenu::notes: return "notes";
    case ReaderMenu::stickies: return "stickies";
    case ReaderMenu::plan: return "plan";
    case ReaderMenu::facts: return "facts";
    case ReaderMenu::topics: return "topics";
    case ReaderMenu::dictionary: return "dictionary";
    case ReaderMenu::lexicon: return "lexicon";
    case ReaderMenu::morph: return "morph";
    case ReaderMenu::marks: return "marks";
    case ReaderMenu::present: return "present";
    case ReaderMenu::view: return "view";
    case ReaderMenu::layouts: return "layouts";
    case ReaderMenu::modules: return "modules";
    case ReaderMenu::about: return "about";
  }
  return "";
}

// One 48 px row of the menu: the icon with its badge, the label and the
// optional second line.
class MenuRow : public QWidget {
 public:
  // The item is copied, because the list it comes from lives only while the menu is being filled.
  // activate runs on a completed click or an activating key; it must be callable, as it is not
  // tested.
  MenuRow(const ReaderMenuItem& item, std::function<void()> activate, QWidget* parent)
      : QWidget(parent), item_(item), activate_(std::move(activate)) {
    setObjectName(item.name);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFixedHeight(kRowHeight);
    setMinimumWidth(kRowWidth);
    // Lets Tab reach the row, so that keyPressEvent can run it without a mouse.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(item.label);
    auto* row = new QHBoxLayout(this);
    // The left margin of 52 px keeps the labels clear of the 22 px icon that paintEvent draws
    // directly on the row from x = 16; no child widget holds that place.
    row->setContentsMargins(52, 0, 16, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addStretch(1);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("menu-label"));
    // Plain text keeps QLabel from reading a label that looks like markup as rich text. The second
    // line needs this too, since it can carry module titles.
    label->setTextFormat(Qt::PlainText);
    label->setText(item.label);
    setTextRole(label, TextRole::bodyLarge);
    texts->addWidget(label);
    if (!item.secondLine.isEmpty()) {
      auto* second = new QLabel(this);
      second->setObjectName(QStringLiteral("menu-second-line"));
      second->setTextFormat(Qt::PlainText);
      setTextRole(second, TextRole::bodySmall);
      second->setProperty("inkRole", QStringLiteral("secondary"));
      // Cut to 280 - 70 = 210 px, just inside the 212 px that the side margins of 52 and 16 leave
      // at the minimum width. The measuring comes after setTextRole so that it uses the label's
      // font as it then stands; the tooltip keeps the uncut text.
      second->setText(second->fontMetrics().elidedText(item.secondLine, Qt::ElideRight, kRowWidth - 70));
      second->setToolTip(item.secondLine);
      texts->addWidget(second);
    }
    texts->addStretch(1);
    row->addLayout(texts, 1);
  }
  const ReaderMenuItem& item() const { return item_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& t = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Focus gets the same fill as hover, so a keyboard user sees which row Enter would run.
    if (underMouse() || hasFocus()) p.fillRect(rect(), fillOverlayColor(t));
    const QRect icon(16, (height() - 22) / 2, 22, 22);
    p.drawPixmap(icon, readerIconPixmap(item_.icon, t.ink(), 22));
    if (item_.badgeCount > 0) {
      // A count of 99 is written out, 100 and above become "99+", which bounds the badge's width.
      const QString text = item_.badgeCount > 99 ? QStringLiteral("99+") : QString::number(item_.badgeCount);
      QFont f = font();
      f.setPixelSize(10);
      f.setBold(true);
      p.setFont(f);
      // At least as wide as it is high: a 6 px digit would give 6 + 8 = 14, so 16 is used and the
      // 8 px corner radius makes a circle. Longer text stretches it into a pill.
      const int w = std::max(16, QFontMetrics(f).horizontalAdvance(text) + 8);
      const QRectF badge(icon.right() - 6, icon.top() - 6, w, 16);
      p.setPen(Qt::NoPen);
      p.setBrush(t.scheme.error);
      p.drawRoundedRect(badge, 8, 8);
      p.setPen(t.scheme.onError);
      p.drawText(badge, Qt::AlignCenter, text);
    } else if (item_.dotBadge) {
      // Reached only without a positive count, so an item that has both a number and a dot shows
      // the number.
      p.setPen(Qt::NoPen);
      p.setBrush(t.scheme.error);
      p.drawEllipse(QPointF(icon.right() + 1, icon.top() + 1), 4, 4);
    }
  }
  // A row runs on a click that began on it: when the menu opens over the
  // pointer (a short window pushes it up over its button), the release of the
  // click that opened it is not a choice.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) pressed_ = true;
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The flag is cleared on a release of whichever button and before activate_ runs, so one press
    // can start at most one activation.
    const bool began = std::exchange(pressed_, false);
    // A release outside the row drops the choice, so the user can still drag away from a row
    // pressed by mistake.
    if (began && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) activate_();
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Key_Return is the main key and Key_Enter the one on the number pad; both have to be listed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
      activate_();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  // The fill depends on underMouse(), so entering and leaving must each ask for a repaint.
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  ReaderMenuItem item_;
  std::function<void()> activate_;
  // True between a left press on this row and the next release that reaches it.
  bool pressed_ = false;
};

// The current version's language has a word help (English, Chinese): its words come from the learning bank.
bool readerMenuExtractsWords(AppController& controller) {
  // False without a current version. The list and the runner both ask here, so the screen opened
  // is the one whose route decided whether the entry appears.
  const auto& version = controller.state<ReaderState>().currentVersion;
  return version && wordHelperLanguage(version->language).has_value();
}

// Leaves the second line empty and the badges off; a caller that needs them sets them on the
// returned value.
ReaderMenuItem item(ReaderMenu entry, const QString& label, ReaderIcon icon) {
  return ReaderMenuItem{entry, QStringLiteral("menu-") + QLatin1String(entryName(entry)), label, {}, icon};
}

}  // namespace

// The order of the push_backs is the order on screen. Parallel, present, view and modules are
// added unconditionally; the others depend on a route, a hook, an installed module or the reading
// state.
std::vector<ReaderMenuItem> readerMenuItems(AppController& controller, const ReaderMenuBadges& badges) {
  std::vector<ReaderMenuItem> items;
  // An entry shows only while the screen it opens exists.
  const auto has = [&controller](const char* id) { return hasRoute(controller, QString::fromLatin1(id)); };
  if (has("commentary/pane"))
    items.push_back(item(ReaderMenu::commentary, localize("주석"), ReaderIcon::commentary));
  // The chapter's words: an English or Chinese version's from the learning bank, else the chapter
  // vocabulary of the version's language while a vocab module is installed.
  if (readerMenuExtractsWords(controller)
          ? has("learning/chapter-words")
          : (has("learning/chapter-vocabulary") && controller.moduleManager &&
             !controller.moduleManager->installedModulesOfKind(QStringLiteral("vocab")).empty()))
    items.push_back(item(ReaderMenu::vocab, localize("장별 단어 추출"), ReaderIcon::textSize));
  if (routeTable().has(sectionRoute(Section::language), controller))
    items.push_back(item(ReaderMenu::study, localize("언어 학습"), ReaderIcon::speechBubbles));
  if (has("reader/book-page")) items.push_back(item(ReaderMenu::book, localize("책 모양으로 보기"), ReaderIcon::book));
  // Read aloud: a running reading is stopped from here, else the listen dialog opens.
  if (speechController(controller).current)
    items.push_back(item(ReaderMenu::listen, localize("읽기 멈추기"), ReaderIcon::headphones));
  else if (hasReadingVoice(controller))
    items.push_back(item(ReaderMenu::listen, localize("소리 내어 읽기"), ReaderIcon::headphones));
  {
    ReaderMenuItem parallel = item(ReaderMenu::parallel, localize("나란히 보기"), ReaderIcon::panes);
    QStringList titles;
    // Each pointer is dereferenced without a test, so the parallels must hold no null version.
    for (const auto& version : controller.state<ReaderState>().parallels)
      titles << moduleTitle(controller, version->id);
    // Parallels titled A and B give "A · B"; with none, the line explains the feature instead.
    parallel.secondLine =
        titles.isEmpty() ? localize("한영·한중처럼 여러 역본을 같이") : titles.join(QStringLiteral(" · "));
    items.push_back(parallel);
  }
  if (has("notes/list")) items.push_back(item(ReaderMenu::notes, localize("노트"), ReaderIcon::document));
  if (has("reader/stickies"))
    items.push_back(item(ReaderMenu::stickies, localize("포스트잇 모아 보기"), ReaderIcon::pencil));
  if (routeTable().has(sectionRoute(Section::plan), controller))
    items.push_back(item(ReaderMenu::plan, localize("읽기표·주제"), ReaderIcon::calendar));
  if (has("atlas/hub")) items.push_back(item(ReaderMenu::facts, localize("인물·지명·연표·지도"), ReaderIcon::map));
  if (has("search/topical-index"))
    items.push_back(item(ReaderMenu::topics, localize("주제 성구 사전"), ReaderIcon::tag));
  if (has("dictionary/screen"))
    items.push_back(item(ReaderMenu::dictionary, localize("사전"), ReaderIcon::letterSizes));
  if (has("original/lexicon")) items.push_back(item(ReaderMenu::lexicon, localize("원어 사전"), ReaderIcon::globe));
  if (has("original/grammar-search"))
    items.push_back(item(ReaderMenu::morph, localize("원어 문법 검색"), ReaderIcon::search));
  if (has("reader/bookmarks")) items.push_back(item(ReaderMenu::marks, localize("책갈피·메모"), ReaderIcon::bookmark));
  items.push_back(item(ReaderMenu::present, localize("발표 화면"), ReaderIcon::present));
  items.push_back(item(ReaderMenu::view, localize("글자 크기·화면"), ReaderIcon::letterSizes));
  if (readerHostLinks().screenSetsSheet)
    items.push_back(item(ReaderMenu::layouts, localize("화면 묶음"), ReaderIcon::fourSquares));
  {
    ReaderMenuItem modules = item(ReaderMenu::modules, localize("자료 관리"), ReaderIcon::stackedSquares);
    // Zero is passed on as it is, since the row draws a number only above 0.
    modules.badgeCount = badges.updatableModules;
    items.push_back(modules);
  }
  if (has("home/about") && readerHostLinks().aboutPageTitle) {
    // The label comes from the host's hook, which is why the entry needs the hook as well as the
    // route.
    ReaderMenuItem about = item(ReaderMenu::about, readerHostLinks().aboutPageTitle(), ReaderIcon::info);
    about.dotBadge = badges.appUpdate;
    items.push_back(about);
  }
  return items;
}

// Takes the shared pointer rather than a reference because some of the things opened here need to
// hold the controller after this call returns.
void runReaderMenuEntry(QWidget* context, const std::shared_ptr<AppController>& shared, ReaderMenu entry) {
  AppController& controller = *shared;
  switch (entry) {
    case ReaderMenu::commentary: openRoute(context, controller, QStringLiteral("commentary/pane")); break;
    // Stops a running reading, else opens the listen dialog.
    case ReaderMenu::listen: spawn(openListenDialog(context, shared)); break;
    case ReaderMenu::parallel: spawn(showParallelSettingsSheet(context, controller)); break;
    case ReaderMenu::notes:
      openRoute(context, controller, QStringLiteral("notes/list"));
      break;
    case ReaderMenu::stickies: openRoute(context, controller, QStringLiteral("reader/stickies")); break;
    case ReaderMenu::topics: openRoute(context, controller, QStringLiteral("search/topical-index")); break;
    case ReaderMenu::marks: openRoute(context, controller, QStringLiteral("reader/bookmarks")); break;
    case ReaderMenu::present: startPresentation(controller, context); break;
    case ReaderMenu::view:
      // The lambda captures the shared pointer by value, so the controller stays alive for as long
      // as the sheet keeps the callback. The fonts page opens over the widget the sheet passes in,
      // not over this context.
      showDisplaySettingsSheet(context, controller, [shared](QWidget* host) {
        openRoute(host, *shared, QStringLiteral("home/bible-fonts"));
      });
      break;
    case ReaderMenu::modules: openModuleManagerPage(context, shared); break;
    case ReaderMenu::about:
      openRoute(context, controller, QStringLiteral("home/about"));
      break;
    case ReaderMenu::book: openRoute(context, controller, QStringLiteral("reader/book-page")); break;
    case ReaderMenu::layouts:
      // Tested again although the list hides the entry without the hook, since this function can
      // be called with any entry.
      if (const auto& sheet = readerHostLinks().screenSetsSheet) sheet(context, controller);
      break;
    case ReaderMenu::plan: {
      // The chart opens over the reader, with a back button.
      RouteArgs args;
      args.values.insert(QStringLiteral("placement"), QStringLiteral("pushed"));
      routeTable().open(context, sectionRoute(Section::plan), shared, args);
      break;
    }
    case ReaderMenu::dictionary: openRoute(context, controller, QStringLiteral("dictionary/screen")); break;
    case ReaderMenu::lexicon: openRoute(context, controller, QStringLiteral("original/lexicon")); break;
    case ReaderMenu::morph: openRoute(context, controller, QStringLiteral("original/grammar-search")); break;
    case ReaderMenu::vocab: {
      // Evaluated at the click, not taken from the list, so the current version of that moment
      // decides which of the two screens opens.
      if (readerMenuExtractsWords(controller)) {
        openRoute(context, controller, QStringLiteral("learning/chapter-words"));
        break;
      }
      RouteArgs args;
      // Without a current version the argument is left out altogether rather than sent empty.
      if (const auto& version = controller.state<ReaderState>().currentVersion)
        args.values.insert(QStringLiteral("language"), version->language);
      routeTable().open(context, QStringLiteral("learning/chapter-vocabulary"), shared, args);
      break;
    }
    case ReaderMenu::facts: openRoute(context, controller, QStringLiteral("atlas/hub")); break;
    case ReaderMenu::study:
      // The language-learning section takes the reader's place.
      if (controller.section != Section::language) {
        // Set before notifying, so that listeners already read the new section. When it is the
        // current one, nothing is notified.
        controller.section = Section::language;
        controller.notifyListeners();
      }
      break;
  }
}

void populateReaderMoreMenu(QMenu* menu, QWidget* context, const std::shared_ptr<AppController>& controller,
                            const ReaderMenuBadges& badges) {
  // QMenu deletes the actions it owns here, and each QWidgetAction takes its row along, so
  // repeated openings do not pile up rows.
  menu->clear();
  // Guarded pointers, because closing the menu or a rebuild of the page can come between filling
  // the menu and running an entry; the handler tests both.
  QPointer<QWidget> anchor(context);
  QPointer<QMenu> owner(menu);
  for (const ReaderMenuItem& entry : readerMenuItems(*controller, badges)) {
    auto* action = new QWidgetAction(menu);
    action->setObjectName(entry.name);
    action->setText(entry.label);
    // Copied out, since the loop's reference ends long before the action is triggered.
    const ReaderMenu value = entry.entry;
    QObject::connect(action, &QAction::triggered, menu, guarded([owner, anchor, controller, value] {
                       // The menu closes before the entry's action runs.
                       if (owner) owner->close();
                       if (anchor) runReaderMenuEntry(anchor, controller, value);
                     }));
    auto* row = new MenuRow(
        entry, [action] { action->trigger(); }, menu);
    // The action now owns the row, so the raw action pointer in the row's callback cannot outlive
    // its target. A custom widget has to trigger the action itself, as the row does for clicks and
    // keys alike.
    action->setDefaultWidget(row);
    menu->addAction(action);
  }
}

}  // namespace tarvene
