#include "reader/ui/version_switching.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "core/ui/icons.h"
#include "core/ui/menu_indicator.h"
#include "core/ui/theme.h"
#include "modules/manager/version_finder_dialog.h"
#include "modules/module_install.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "reader/ui/block_icons.h"
#include "reader/ui/pane_positions.h"
#include "reader/ui/parallel_settings_sheet.h"
#include "reader/ui/reader_host.h"

namespace tarvene {

namespace {

ReaderState& readerOf(AppController& controller) { return controller.state<ReaderState>(); }

// Gives an empty string when no version is open, which matches no installed id in the menus and
// stands as an empty front entry in choosePaneVersion.
QString currentId(AppController& controller) {
  const auto& v = readerOf(controller).currentVersion;
  return v ? v->id : QString();
}

void openParallelSheet(QWidget* context, AppController& controller) { openParallelSettingsSheet(context, controller); }

}  // namespace

// The former current version is not put into the slot that is freed, unlike in choosePaneVersion.
// With A current and B, C as parallels, switching to B leaves B current and only C as a parallel.
void switchToVersion(AppController& controller, const QString& id) {
  QStringList parallels = parallelIds(controller);
  // The parallels are stored again only when the id was among them; otherwise they stay untouched.
  if (parallels.contains(id)) {
    parallels.removeAll(id);
    setParallelVersions(controller, parallels);
  }
  openBibleVersion(controller, id);
  Q_EMIT notices(controller).versionsChanged();
  controller.notifyListeners();
  if (controller.changeHook) controller.changeHook();
}

// Works on one list with the current version at index 0 and slot n at index n + 1, so a swap
// between the current pane and a parallel needs no special case. With A current and B, C as
// parallels, putting A into slot 1 gives target 2 and elsewhere 0, and the list becomes C, B, A: C
// is now current and A sits in slot 1.
void choosePaneVersion(AppController& controller, int paneIndex, const QString& id) {
  QStringList ids;
  ids << currentId(controller);
  ids << parallelIds(controller);
  const int target = paneIndex + 1;
  // Also refuses a slot that has gone since the menu or the finder was opened.
  if (target < 0 || target >= ids.size()) return;
  if (ids[target] == id) return;
  // An id that no pane shows gives -1; then nothing is swapped and the pane's old version just
  // leaves the set.
  const int elsewhere = static_cast<int>(ids.indexOf(id));
  if (elsewhere >= 0) ids[elsewhere] = ids[target];
  ids[target] = id;
  // Has to be read before applyVersionSet changes the slots, because these positions are written
  // back at the end.
  const std::vector<PanePosition> before = currentPanePositions(controller);
  QStringList rest;
  // An empty id gets here when no version was current and a parallel was moved to the current
  // pane: the swap leaves the blank in that parallel's slot, and it is dropped.
  for (int i = 1; i < ids.size(); ++i)
    if (!ids[i].isEmpty()) rest << ids[i];
  applyVersionSet(controller, ids.front(), rest);
  // Every slot keeps the chapter it showed; the rebuild the notification
  // scheduled already sees this.
  readerOf(controller).panePositions = before;
}

// Ids and positions lose the same index, which keeps them aligned. Removing slot 0 of B, C moves C
// to slot 0 together with the chapter it showed. The current pane's index of -1 is refused, as is
// a slot past the end.
void removeParallelPane(AppController& controller, int slot) {
  std::vector<PanePosition> positions = currentPanePositions(controller);
  QStringList ids = parallelIds(controller);
  if (slot < 0 || slot >= ids.size()) return;
  // Checked against its own size, since the list of positions may be shorter than the list of ids.
  if (slot < static_cast<int>(positions.size())) positions.erase(positions.begin() + slot);
  ids.removeAt(slot);
  setParallelVersions(controller, ids);
  // Written after setParallelVersions and before the signal, so that listeners meet versions and
  // positions that already match.
  readerOf(controller).panePositions = positions;
  Q_EMIT notices(controller).versionsChanged();
  controller.notifyListeners();
}

// The positions are reset in both directions: separate panes also start out from the current
// chapter and drift apart only afterwards.
void setParallelLinked(AppController& controller, bool linked) {
  if (linked == isParallelLinked(controller)) return;
  controller.settings().setBool(QStringLiteral("parallelLinked"), linked);
  auto& state = readerOf(controller);
  // One entry for each slot, empty slots included, so that slot numbers stay valid as indexes.
  state.panePositions.assign(state.parallels.size(), PanePosition(state.book, state.chapter));
  Q_EMIT notices(controller).settingChanged(QStringLiteral("parallelLinked"));
  controller.notifyListeners();
}

bool paneHasCurrentBook(AppController& controller, int slot) {
  auto& state = readerOf(controller);
  if (slot < 0 || slot >= static_cast<int>(state.parallels.size()) || !state.parallels[slot]) return false;
  std::shared_ptr<BibleVersion> version = state.parallels[slot];
  if (slot < static_cast<int>(state.parallelSubstitutes.size()) && state.parallelSubstitutes[slot])
    version = state.parallelSubstitutes[slot];
  return booksOfVersion(controller, *version).contains(state.book);
}

// The pairs are not all mutual: three Greek ids lead to grc-lxx, while grc-lxx leads back to
// grc-sblgnt alone, and he-modern has no companion.
std::optional<QString> companionVersionId(const QString& moduleId) {
  static const std::map<QString, QString> companions{
      {QStringLiteral("hbo-oshb"), QStringLiteral("he-modern")},
      {QStringLiteral("grc-sblgnt"), QStringLiteral("grc-lxx")},
      {QStringLiteral("grc-tr"), QStringLiteral("grc-lxx")},
      {QStringLiteral("grc-byz"), QStringLiteral("grc-lxx")},
      {QStringLiteral("grc-lxx"), QStringLiteral("grc-sblgnt")},
  };
  const auto it = companions.find(moduleId);
  if (it == companions.end()) return std::nullopt;
  return it->second;
}

// Each lookup that fails ends in no offer: no companion in the table, no module manager, companion
// already installed, no catalogue, or a catalogue without that id.
std::optional<CatalogueEntry> companionVersionEntry(AppController& controller, const BibleVersion& version) {
  const auto companion = companionVersionId(version.id);
  if (!companion || !controller.moduleManager) return std::nullopt;
  if (controller.moduleManager->installedRecord(*companion)) return std::nullopt;
  const auto& catalogue = controller.moduleManager->catalogue();
  if (!catalogue) return std::nullopt;
  const CatalogueEntry* entry = catalogueEntryById(*catalogue, *companion);
  if (!entry) return std::nullopt;
  // Returned as a copy, so the caller can keep the entry without depending on the catalogue it was
  // found in.
  return *entry;
}

// A title that is present but empty counts as missing, so the next choice is tried.
QString versionChipTitle(AppController& controller, const BibleVersion& version) {
  const auto it = version.titles.find(contentLanguageCode(controller));
  if (it != version.titles.end() && !it->second.isEmpty()) return it->second;
  const auto en = version.titles.find(QStringLiteral("en"));
  if (en != version.titles.end() && !en->second.isEmpty()) return en->second;
  return version.id;
}

// "King James Version (KJV)" is tried whole, then as "King James Version", then as "KJV". If none
// fits, the whole title is cut, not one of the shorter forms.
QString versionFaceText(const QString& title, const QFontMetrics& metrics, int room) {
  if (metrics.horizontalAdvance(title) <= room) return title;
  // Takes plain and full-width brackets, without nesting, and only at the very end of the title.
  // Some text must stand before them, so a title that is nothing but "(KJV)" does not match and
  // can only be shown whole or cut.
  static const QRegularExpression bracketed(QStringLiteral(R"(^(.*\S)\s*[(（]([^()（）]+)[)）]\s*$)"));
  if (const QRegularExpressionMatch match = bracketed.match(title); match.hasMatch()) {
    for (const QString& shorter : {match.captured(1).trimmed(), match.captured(2).trimmed()})
      if (!shorter.isEmpty() && metrics.horizontalAdvance(shorter) <= room) return shorter;
  }
  return metrics.elidedText(title, Qt::ElideRight, room);
}

// ---- Widgets ----------------------------------------------------------------

VersionSwitcher::VersionSwitcher(AppController& controller, QWidget* parent)
    : QToolButton(parent), controller_(controller) {
  setObjectName(QStringLiteral("version-switcher"));
  setToolTip(localize("역본 바꾸기"));
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setLayoutDirection(Qt::RightToLeft);  // the chevron after the title
  setAutoRaise(true);
  setStyleSheet(noMenuIndicatorStyle());
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  // The menu must exist before rebuild(), which clears and fills it.
  setMenu(new QMenu(this));
  rebuild();
}

// May run again at any time: text, icon, width and menu are all set anew from the state. Clearing
// the menu deletes the actions it owns, and their connections go with them, so entries do not pile
// up.
void VersionSwitcher::rebuild() {
  const auto& version = readerOf(controller_).currentVersion;
  // With icons 16 px wide, a reader under 600 px leaves the title 120 - 16 - 34 = 70 px, a wider
  // one 230 px.
  const int maxWidth = readerWidth(this) >= 600 ? 280 : 120;
  const QString title = version ? versionChipTitle(controller_, *version) : QString();
  setIcon(themedIcon(IconKind::chevronDown, currentTheme().ink(), 14));
  // Measured with the font the style sheet gives, and leaving room for the
  // chevron and the padding, so that the button never elides the title again
  // in its middle ("King…es …").
  ensurePolished();
  const int room = maxWidth - iconSize().width() - 34;
  setText(literalAmpersands(versionFaceText(title, QFontMetrics(font()), room)));
  // Keeps the full title for screen readers even when the face shows a shortened one.
  setAccessibleName(title);
  setMaximumWidth(maxWidth);
  QMenu* m = menu();
  m->clear();
  const QString current = currentId(controller_);
  for (const QString& id : installedBibleIds(controller_)) {
    QAction* action = m->addAction(literalAmpersands(moduleTitle(controller_, id)));
    action->setObjectName(QStringLiteral("switch-") + id);
    action->setData(id);
    if (id == current) m->setActiveAction(action);
    connect(action, &QAction::triggered, this, guarded([this, id] { switchToVersion(controller_, id); }));
  }
}

// A compact chip takes no more than its natural width, for the scrolling bar; otherwise the chip
// stretches to fill its column. Without a version the face stays blank, but the menu still lets
// one be chosen.
PaneVersionChip::PaneVersionChip(AppController& controller, int paneIndex, std::shared_ptr<BibleVersion> version,
                                 bool compact, QWidget* parent)
    : QWidget(parent), controller_(controller), pane_(paneIndex) {
  const AppTheme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  button_ = new QToolButton(this);
  button_->setObjectName(QStringLiteral("version-%1").arg(paneIndex));
  button_->setToolTip(localize("역본 바꾸기"));
  button_->setPopupMode(QToolButton::InstantPopup);
  button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button_->setLayoutDirection(Qt::RightToLeft);
  button_->setAutoRaise(true);
  button_->setIcon(themedIcon(IconKind::chevronDown, theme.scheme.primary, 14));
  button_->setIconSize(QSize(14, 14));
  const QString language = version ? version->language : QString();
  QString title = version ? versionChipTitle(controller, *version) : QString();
  // Only the part before the first hyphen is shown: "pt-BR" puts "PT · " before the title.
  if (!language.isEmpty()) title = language.section(QLatin1Char('-'), 0, 0).toUpper() + QStringLiteral(" · ") + title;
  button_->setText(literalAmpersands(title));
  button_->setStyleSheet(
      QStringLiteral("QToolButton { color: %1; font-weight: 600; } ").arg(theme.scheme.primary.name()) +
      noMenuIndicatorStyle());
  button_->setSizePolicy(compact ? QSizePolicy::Maximum : QSizePolicy::Expanding, QSizePolicy::Fixed);
  column->addWidget(button_);
  if (!compact) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

  auto* menu = new QMenu(button_);
  // Commands and module ids go through the same string value. The leading hyphen marks a command,
  // and choose() has to know every such value, or it would be taken for a module id.
  auto add = [&](const QString& text, const QString& value, const QString& name) {
    QAction* a = menu->addAction(text);
    a->setData(value);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, guarded([this, value] { choose(value); }));
    return a;
  };
  add(localize("역본 찾기 (예: niv)"), QStringLiteral("-search"), QStringLiteral("version-search"))
      ->setIcon(themedIcon(IconKind::search, theme.ink(), 18));
  menu->addSeparator();
  const QString shown = version ? version->id : QString();
  for (const QString& id : installedBibleIds(controller)) {
    QAction* a = add(literalAmpersands(moduleTitle(controller, id)), id, QStringLiteral("pane-version-") + id);
    a->setCheckable(true);
    a->setChecked(id == shown);
  }
  menu->addSeparator();
  add(localize("대역 성경·역본 고르기"), QStringLiteral("-more"), QStringLiteral("version-more"))
      ->setIcon(blockIcon(BlockIcon::splitColumns, theme.ink(), 18));
  // The current version is not a parallel slot and cannot be taken out, so its menu lacks this
  // entry.
  if (paneIndex >= 0)
    add(localize("이 칸 빼기"), QStringLiteral("-remove"), QStringLiteral("version-remove"))
        ->setIcon(blockIcon(BlockIcon::clear, theme.ink(), 18));
  button_->setMenu(menu);

  // Only linked panes follow the current book; a separate pane has its own position, so the
  // current book says nothing about it.
  if (paneIndex >= 0 && version && isParallelLinked(controller)) {
    auto* notice = new MissingBookNotice(controller, paneIndex, version, this);
    // An empty text means there is nothing to report; a hidden widget takes no room in the column.
    if (notice->text().isEmpty()) notice->hide();
    column->addWidget(notice);
  }
}

QMenu* PaneVersionChip::menu() const { return button_->menu(); }

void PaneVersionChip::choose(const QString& value) {
  // Local copies, so that the finder's callback holds the controller and the pane number instead
  // of this chip, which may be gone by the time a version is picked.
  AppController& c = controller_;
  const int pane = pane_;
  if (value == QLatin1String("-remove")) return removeParallelPane(c, pane);
  if (value == QLatin1String("-more")) {
    openParallelSheet(this, c);
    return;
  }
  if (value == QLatin1String("-search")) {
    // The finder keeps the controller for as long as it is open.
    if (const auto shared = c.weak_from_this().lock())
      showVersionFinder(this, shared, [&c, pane](const QString& id) { choosePaneVersion(c, pane, id); });
    return;
  }
  choosePaneVersion(c, pane, value);
}

// The linked state is read once, here, and a click asks for its opposite. The button therefore has
// to be built anew after a change: an old one would ask for the value already set, which
// setParallelLinked ignores.
LinkToggleButton::LinkToggleButton(AppController& controller, QWidget* parent) : QToolButton(parent) {
  setObjectName(QStringLiteral("link-toggle"));
  const bool linked = isParallelLinked(controller);
  const AppTheme& theme = currentTheme();
  setCheckable(true);
  setChecked(linked);
  setAutoRaise(true);
  setIconSize(QSize(20, 20));
  setIcon(blockIcon(linked ? BlockIcon::linkChain : BlockIcon::linkCircled,
                    linked ? theme.scheme.primary : theme.secondaryInk(), 20));
  setToolTip(linked ? localize("같이 움직이는 중 — 눌러서 칸마다 따로 움직이기")
                    : localize("따로 움직이는 중 — 눌러서 모든 칸을 같은 장·절로"));
  AppController* c = &controller;
  connect(this, &QToolButton::clicked, this, guarded([c, linked] { setParallelLinked(*c, !linked); }));
}

MissingBookNotice::MissingBookNotice(AppController& controller, int slot, std::shared_ptr<BibleVersion> version,
                                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("missing-book-%1").arg(slot));
  auto& state = readerOf(controller);
  const AppTheme& theme = currentTheme();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto label = [&](const QString& text) {
    auto* l = new QLabel(this);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    setTextRole(l, TextRole::labelSmall);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
    row->addWidget(l);
    return l;
  };
  if (slot >= 0 && slot < static_cast<int>(state.parallelSubstitutes.size()) && state.parallelSubstitutes[slot]) {
    text_ = localize("이 책은 {0}", {moduleTitle(controller, state.parallelSubstitutes[slot]->id)});
    auto* l = label(text_);
    // Only the label is cut to 260 px; text() still returns the full sentence.
    l->setText(QFontMetrics(l->font()).elidedText(text_, Qt::ElideRight, 260));
    row->addStretch();
    return;
  }
  // Leaves text_ empty, which is the sign for PaneVersionChip to hide the notice.
  if (paneHasCurrentBook(controller, slot) || !version) return;
  text_ = localize("이 역본에는 이 책이 없습니다");
  label(text_)->setWordWrap(true);
  if (const auto entry = companionVersionEntry(controller, *version)) {
    auto* link =
        new QPushButton(localize("{0} 받기", {localizedCatalogueTitle(*entry, titleLanguageOf(controller))}), this);
    link->setObjectName(QStringLiteral("companion-download"));
    setButtonStyle(link, "text");
    link->setStyleSheet(
        QStringLiteral("QPushButton { font-weight: 700; color: %1; padding: 0; }").arg(theme.scheme.primary.name()));
    link->setEnabled(!controller.state<ModuleJobState>().moduleBusy);
    AppController* c = &controller;
    // The handler runs long after the constructor has returned, so it needs its own copy of the
    // entry.
    const CatalogueEntry chosen = *entry;
    connect(link, &QPushButton::clicked, link, guarded([c, chosen] { spawn(installCatalogueEntry(*c, chosen)); }));
    row->addWidget(link);
    link_ = link;
  }
  row->addStretch();
}

QString MissingBookNotice::text() const { return text_; }

// The link toggle stands outside the scroll area and stays in view however far the chips are
// scrolled.
VersionChipBar::VersionChipBar(AppController& controller, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("version-chip-bar"));
  auto& state = readerOf(controller);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(8, 0, 8, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  auto* strip = new QWidget(scroll);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(new PaneVersionChip(controller, kCurrentPane, state.currentVersion, true, strip));
  // An empty slot gets a chip too, so the chip's index remains the slot number.
  for (int i = 0; i < static_cast<int>(state.parallels.size()); ++i)
    row->addWidget(new PaneVersionChip(controller, i, state.parallels[i], true, strip));
  if (state.parallels.size() < 3) {
    auto* add = new QToolButton(strip);
    add->setObjectName(QStringLiteral("version-add"));
    add->setAutoRaise(true);
    add->setIcon(blockIcon(BlockIcon::plus, currentTheme().scheme.primary, 20));
    add->setToolTip(localize("역본 더하기"));
    AppController* c = &controller;
    connect(add, &QToolButton::clicked, add, guarded([add, c] { openParallelSheet(add, *c); }));
    row->addWidget(add);
  }
  row->addStretch();
  // QScrollArea expects the widget's layout to be in place before it is handed over.
  scroll->setWidget(strip);
  outer->addWidget(scroll, 1);
  outer->addWidget(new LinkToggleButton(controller, this));
}

// Equal stretch shares out what the margins, gaps and toggle leave. At 700 px with two parallels
// and a 36 px toggle, 700 - 16 - 48 - 36 = 600 gives each chip 200 px, unless one needs more.
VersionColumnHeader::VersionColumnHeader(AppController& controller, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("version-column-header"));
  auto& state = readerOf(controller);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(0);
  row->addWidget(new PaneVersionChip(controller, kCurrentPane, state.currentVersion, false, this), 1);
  for (int i = 0; i < static_cast<int>(state.parallels.size()); ++i) {
    row->addSpacing(24);
    row->addWidget(new PaneVersionChip(controller, i, state.parallels[i], false, this), 1);
  }
  row->addWidget(new LinkToggleButton(controller, this));
}

}  // namespace tarvene
