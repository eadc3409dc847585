/*
 * Shows one section per font group, where a tap picks the font for that group, and stores the
 * picks as a single JSON object in the settings. A tap goes through setBibleFont, which writes the
 * settings and then notifies; the page holds no copy of the choices, and build() reads settings,
 * catalogue and loaded families afresh. Its own lasting state is the id of the font being
 * downloaded, which decides whether rows show a ring or a button. A finished download feeds back
 * into setBibleFont, so installing and choosing are one step for the user.
 */
#include "home/bible_fonts_page.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "core/ui/page_stack.h"
#include "core/ui/grouped_section.h"
#include "core/ui/icons.h"
#include "core/ui/list_row.h"
#include "core/ui/pill_button.h"
#include "core/ui/theme.h"
#include "home/app_update.h"
#include "home/settings_widgets.h"
#include "modules/actions/module_actions.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"

namespace tarvene {

namespace {

const QString kBibleFonts = QStringLiteral("bibleFonts");

// `key` is compared with a catalogue entry's style; `heading` is a Korean source text that goes
// through localize.
struct StyleHeading {
  const char* key;
  const char* heading;
};
// The order here is the order of the categories on the page. Keys are matched exactly, so a new
// style value needs a row of its own; the empty key takes entries with a missing or empty style.
constexpr StyleHeading kStyles[] = {
    {"serif", "바탕·명조"}, {"sans", "돋움·고딕"}, {"hand", "손글씨·붓글씨"}, {"", "그 밖의 글꼴"}};

// The group's sample line set in a family (none: the theme's font).
QLabel* sampleLine(FontGroup group, const std::optional<QString>& family, double scale) {
  auto* label = new QLabel;
  label->setObjectName(QStringLiteral("font-sample"));
  QFont font = label->font();
  if (family) font.setFamily(*family);
  // A pixel size must be above 0, hence the floor of 1. A scale of 1.0 gives 18 px, 1.25 gives
  // 22.5, rounded to 23.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(18 * scale))));
  label->setFont(font);
  const QFontMetrics metrics(font);
  // Room for two lines at 1.5 times the font's height: a height of 20 px allows 60 px.
  label->setMaximumHeight(static_cast<int>(metrics.height() * 1.5 * 2));
  label->setWordWrap(true);
  label->setLayoutDirection(group == FontGroup::he ? Qt::RightToLeft : Qt::LeftToRight);
  label->setAlignment(group == FontGroup::he ? Qt::AlignRight : Qt::AlignLeft);
  label->setText(fontGroupSample(group));
  return label;
}

// The theme's colour is fixed in the pixmap when it is drawn, so a theme change needs a new mark;
// the page's rebuild supplies it.
QWidget* checkMark() {
  auto* check = new QLabel;
  check->setObjectName(QStringLiteral("font-check"));
  check->setPixmap(iconPixmap(IconKind::check, currentTheme().scheme.primary, 22));
  return check;
}

// A row: the title, then a second line that may be the sample in its font.
QWidget* fontRow(const QString& key, const QString& title, QWidget* second, QWidget* trailing,
                 std::function<void()> onTap) {
  auto* row = new ListRow(std::nullopt, title);
  row->setObjectName(key);
  if (second) row->setSecondLine(second);
  if (trailing) row->setTrailing(trailing);
  // An empty onTap leaves the row without a handler, which is how a font that is not installed
  // stays unselectable. The row is also the connection's context, so the handler goes with it.
  if (onTap) QObject::connect(row, &ListRow::clicked, row, guarded([onTap] { onTap(); }));
  return row;
}

}  // namespace

// Starts from the stored choices so that the other groups keep theirs. No module id removes the
// group's key, and the page reads a missing key as the built-in font.
void setBibleFont(AppController& controller, FontGroup group, const std::optional<QString>& moduleId) {
  QJsonObject map;
  for (const auto& [name, id] : bibleFontChoices(controller.settings())) map.insert(name, id);
  if (moduleId)
    map.insert(fontGroupName(group), *moduleId);
  else
    map.remove(fontGroupName(group));
  // Stored before the two notices, so whoever reads the setting on hearing them finds the new
  // value.
  controller.settings().setString(kBibleFonts, QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact)));
  Q_EMIT notices(controller).settingChanged(kBibleFonts);
  controller.notifyListeners();
}

QList<FontGroup> fontPageGroups() {
  return {FontGroup::ko, FontGroup::latin, FontGroup::zh, FontGroup::ja, FontGroup::he, FontGroup::grc};
}

// Passes over the catalogue once per style, keeping catalogue order within a category. Styles
// without a font for this group are dropped, and a null catalogue gives an empty list. One "serif"
// font and one without a style give two categories, keyed "serif" and "".
std::vector<FontCategory> fontCategories(const ModuleCatalogue* catalogue, FontGroup group) {
  std::vector<FontCategory> out;
  if (!catalogue) return out;
  const QString name = fontGroupName(group);
  for (const StyleHeading& style : kStyles) {
    FontCategory category{QString::fromLatin1(style.key), localize(style.heading), {}};
    for (const CatalogueEntry& entry : catalogue->modules) {
      if (entry.type != QLatin1String("font") || entry.language != name) continue;
      if (entry.style.value_or(QString()) == category.key) category.fonts.push_back(entry);
    }
    if (!category.fonts.empty()) out.push_back(std::move(category));
  }
  return out;
}

// One decimal below 1 MiB, none from there on: 524288 bytes read "0.5 MB", 5033165 bytes (4.8)
// read "5 MB".
QString fontDownloadLine(const CatalogueEntry& entry) {
  const double mb = static_cast<double>(entry.gzSize) / 1024.0 / 1024.0;
  const QString size = entry.gzSize < 1048576 ? QString::number(mb, 'f', 1) : QString::number(mb, 'f', 0);
  return entry.note.value_or(QString()) + QStringLiteral(" · ") + size + QStringLiteral(" MB");
}

BibleFontsPage::BibleFontsPage(AppController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("bible-fonts-page"));
  setAutoFillBackground(true);
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  connect(&controller_, &AppController::changed, this, [this] { scheduleRebuild(); });
  connect(&ThemeNotifier::instance(), &ThemeNotifier::themeChanged, this, [this] { scheduleRebuild(); });
  // Without a catalogue there is nothing to offer but the built-in fonts: read it.
  if (controller_.moduleManager && !controller_.moduleManager->catalogue() &&
      !controller_.state<ModuleJobState>().moduleBusy)
    spawn(refreshUpdateInfo(controller_));
  // Does not wait for the catalogue read to finish: until there is a catalogue, each group has
  // just its built-in row.
  rebuildNow();
}

void BibleFontsPage::scheduleRebuild() { rebuild_.schedule(); }

void BibleFontsPage::rebuildNow() {
  // This build covers whatever a pending one was scheduled for, so that one is dropped.
  rebuild_.cancel();
  content_ = rebuildKeepingScroll(outer_, content_, [this] { return build(); });
}

QWidget* BibleFontsPage::candidateRow(const CatalogueEntry& entry, FontGroup group,
                                      const std::optional<QString>& chosen) {
  // Needs a module manager. build() meets this because it takes entries from the manager's own
  // catalogue.
  const ModuleManager& manager = *controller_.moduleManager;
  // Any status but notInstalled counts, so the font can be chosen whatever else its status says.
  const bool installed = manager.moduleStatusOf(entry) != ModuleStatus::notInstalled;
  const auto familyIt = controller_.fontFamilies.find(entry.id);
  const std::optional<QString> family =
      familyIt == controller_.fontFamilies.end() ? std::nullopt : std::optional<QString>(familyIt->second);
  QWidget* second = nullptr;
  // An installed font whose family is not loaded keeps the download line, yet can still be tapped.
  if (installed && family) {
    second = sampleLine(group, family, fontScaleFor(controller_, entry.id));
  } else {
    auto* line = new QLabel(fontDownloadLine(entry));
    line->setObjectName(QStringLiteral("font-download-line"));
    setTextRole(line, TextRole::bodySmall);
    line->setProperty("inkRole", QStringLiteral("secondary"));
    second = line;
  }
  QWidget* trailing = nullptr;
  if (installed) {
    if (chosen == entry.id) trailing = checkMark();
  } else if (downloadingId_ == entry.id) {
    auto* ring = new QProgressBar;
    ring->setObjectName(QStringLiteral("font-downloading"));
    // An empty range makes the bar a busy indicator without a percentage.
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedSize(24, 24);
    trailing = ring;
  } else {
    // The entry is captured by value, so the button does not depend on the catalogue it came from.
    auto* get = new PillButton(localize("받기"), [this, entry, group] { spawn(installBibleFont(entry, group)); });
    get->setObjectName(QStringLiteral("font-get"));
    // downloadingId_ holds a single id, so the other buttons are off while a download runs.
    get->setEnabled(!downloadingId_);
    trailing = get;
  }
  std::function<void()> tap;
  if (installed) tap = [this, group, id = entry.id] { setBibleFont(controller_, group, id); };
  return fontRow(QStringLiteral("font-") + entry.id, localizedCatalogueTitle(entry, QStringLiteral("ko")), second,
                 trailing, tap);
}

QWidget* BibleFontsPage::build() {
  AppController& c = controller_;
  const auto& theme = currentTheme();
  QVBoxLayout* column = nullptr;
  QWidget* body = nullptr;
  const auto back = [this] { popPage(this); };
  QWidget* page = settingsScaffold(QStringLiteral("bible-fonts-content"), localize("성경 글꼴"), back, column, body, 8);
  page->setParent(this);

  auto* intro = new QLabel(localize(
      "언어마다 성경 본문 글꼴을 고릅니다. 모두 무료 글꼴(SIL 오픈 폰트 라이선스)이며 처음 한 번만 받습니다."));
  intro->setObjectName(QStringLiteral("fonts-intro"));
  intro->setWordWrap(true);
  intro->setContentsMargins(16, 4, 16, 8);
  setTextRole(intro, TextRole::bodySmall);
  column->addWidget(intro);
  // Held back while a module job is busy.
  if (c.pendingNotice && !c.state<ModuleJobState>().moduleBusy) {
    auto* error = new QLabel(*c.pendingNotice);
    error->setObjectName(QStringLiteral("fonts-error"));
    error->setWordWrap(true);
    error->setContentsMargins(16, 0, 16, 8);
    error->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.error.name()));
    column->addWidget(error);
  }

  const auto choices = bibleFontChoices(c.settings());
  // Points into the manager's catalogue, so it must not be kept beyond this build.
  const ModuleCatalogue* catalogue =
      c.moduleManager && c.moduleManager->catalogue() ? &*c.moduleManager->catalogue() : nullptr;
  for (FontGroup group : fontPageGroups()) {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("fonts-group-") + fontGroupName(group));
    auto* box = new QVBoxLayout(section);
    box->setContentsMargins(0, 8, 0, 0);
    box->setSpacing(0);
    auto* heading = new QLabel(fontGroupLabel(group));
    heading->setObjectName(QStringLiteral("fonts-group-heading"));
    heading->setContentsMargins(16, 8, 16, 0);
    setTextRole(heading, TextRole::titleMedium);
    box->addWidget(heading);

    const auto chosenIt = choices.find(fontGroupName(group));
    const std::optional<QString> chosen =
        chosenIt == choices.end() ? std::nullopt : std::optional<QString>(chosenIt->second);
    // Groups without a named built-in family leave this empty, and their sample uses the label's
    // default font.
    std::optional<QString> builtin;
    if (group == FontGroup::he) builtin = QString::fromLatin1(kBuiltinHebrewFamily);
    if (group == FontGroup::grc) builtin = QString::fromLatin1(kBuiltinGreekFamily);
    QWidget* builtinRow = fontRow(QStringLiteral("font-builtin-") + fontGroupName(group), localize("기본 글꼴"),
                                  sampleLine(group, builtin, 1.0), chosen ? nullptr : checkMark(),
                                  [&c, group] { setBibleFont(c, group, std::nullopt); });
    box->addWidget(new GroupedSection({}, {builtinRow}, 16, {}, QMargins(16, 4, 16, 4)));
    for (const FontCategory& category : fontCategories(catalogue, group)) {
      QList<QWidget*> rows;
      for (const CatalogueEntry& entry : category.fonts) rows << candidateRow(entry, group, chosen);
      auto* grouped = new GroupedSection(category.heading, rows, 16, {}, QMargins(16, 8, 16, 4));
      // The same name can occur under several groups; the enclosing section's name tells them
      // apart.
      grouped->setObjectName(QStringLiteral("fonts-category-") +
                             (category.key.isEmpty() ? QStringLiteral("other") : category.key));
      box->addWidget(grouped);
    }
    column->addWidget(section);
  }
  column->addStretch(1);
  return page;
}

QCoro::Task<> BibleFontsPage::installBibleFont(CatalogueEntry entry, FontGroup group) {
  // The page may be closed during the download. The guard and the local controller reference are
  // what the code after the wait relies on; with the page gone, the font is not chosen.
  QPointer<BibleFontsPage> self(this);
  AppController& controller = controller_;
  downloadingId_ = entry.id;
  scheduleRebuild();
  auto installing = installCatalogueEntry(controller, entry);
  co_await std::move(installing);
  if (!self) co_return;
  // Cleared before the choice below sends its notices, so a rebuild they cause no longer shows the
  // ring.
  self->downloadingId_.reset();
  // A freshly downloaded font is chosen for its group at once.
  if (controller.moduleManager->moduleStatusOf(entry) == ModuleStatus::installed)
    setBibleFont(controller, group, entry.id);
  // Also needed when the font did not get installed: no choice is made then, and this rebuild
  // brings the button back.
  self->scheduleRebuild();
}

}  // namespace tarvene
