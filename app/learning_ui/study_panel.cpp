/*
 * Shows the study languages as painted tiles and, beneath them, the cards of the chosen one. The
 * constructor builds the fixed frame once; rebuild() then reads the chosen language from the
 * settings, makes new tiles for the grid and lets rebuildCards() fill the column below. A click on
 * a tile only stores the choice; the change signals connected in the constructor lead back to
 * rebuild() through update_. Nothing is patched in place: old tiles and cards are marked for
 * deletion and new ones take their place.
 */
#include "learning_ui/study_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "core/ui/fonts.h"
#include "core/ui/theme.h"
#include "learning_ui/study_panel_cards.h"
#include "modules/module_jobs.h"
#include "userdb/vocab_store.h"

namespace tarvene {

namespace {

// The switch has no default, so a compiler can warn when a status is added without a colour; the
// return after it covers a value outside the enumerators.
QColor studyStatusColor(StudyTileStatus status) {
  switch (status) {
    case StudyTileStatus::course:
    case StudyTileStatus::vocab: return QColor(0x34C759);
    case StudyTileStatus::downloadable: return QColor(0x007AFF);
    case StudyTileStatus::bible: return QColor(0xFF9500);
    case StudyTileStatus::coming: return QColor(0x8E8E93);
  }
  return QColor(0x8E8E93);
}

// studyGridColumns() holds the two margins (32) and the gap (10) as plain numbers, so a change
// here must be made there too.
constexpr int kStudyGridMargin = 16;
constexpr int kStudyGridGap = 10;
constexpr int kStudyTileHeight = 108;

}  // namespace

// A column needs 136 pixels plus a gap of 10; the added 10 makes up for the last column having no
// gap. At 600 wide, 578 / 146 gives 3 columns. Even a width below the margins gives 1, so callers
// can divide by the result.
int studyGridColumns(int width) { return std::clamp((width - 32 + 10) / 146, 1, 4); }

StudyLanguageTile::StudyLanguageTile(const StudyLanguage& language, StudyTileStatus status, bool selected,
                                     QWidget* parent)
    : QAbstractButton(parent),
      code_(language.code),
      ownName_(language.ownName),
      name_(localize(language.name)),
      status_(status),
      selected_(selected) {
  setObjectName(QStringLiteral("study-language-") + code_);
  setCheckable(true);
  setChecked(selected);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(ownName_ + QStringLiteral(" · ") + name_ + QStringLiteral(" · ") + statusText());
}

QString StudyLanguageTile::statusText() const { return studyTileStatusText(status_); }

QSize StudyLanguageTile::sizeHint() const { return QSize(140, kStudyTileHeight); }

void StudyLanguageTile::paintEvent(QPaintEvent*) {
  const AppTheme& theme = currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // An inset of half the 1.5 pen width keeps the selection outline from being cut at the widget's
  // edges.
  const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
  QPainterPath path;
  path.addRoundedRect(box, 14, 14);
  const QColor accent = theme.scheme.primary;
  p.fillPath(path, selected_ ? blendOver(withOpacity(accent, 0.10), panelSurfaceColor(theme)) : panelSurfaceColor(theme));
  if (selected_) p.strokePath(path, QPen(accent, 1.5));
  if (hasFocus()) p.strokePath(path, QPen(withOpacity(accent, 0.6), 2, Qt::DashLine));
  const QRect inner = rect().adjusted(12, 10, -12, -10);
  // The language's own name on one line, scaled down to fit.
  QFont own = font();
  // Chinese and Japanese share many character codes but draw them differently, so the name takes
  // its own language's font when there is one.
  if (code_ == QLatin1String("zh") || code_ == QLatin1String("ja"))
    if (const auto family = defaultFontFamily(code_)) own.setFamily(*family);
  own.setBold(true);
  own.setPixelSize(20);
  // Tries 20 down to 10 pixels and stops at the first size that fits; if none does, 10 stays and
  // drawText() clips the rest.
  for (int size = 20; size > 9; --size) {
    own.setPixelSize(size);
    if (QFontMetrics(own).horizontalAdvance(ownName_) <= inner.width()) break;
  }
  p.setFont(own);
  p.setPen(selected_ ? accent : theme.ink());
  const int ownHeight = QFontMetrics(own).height();
  p.drawText(QRect(inner.left(), inner.top(), inner.width(), ownHeight), Qt::AlignLeft | Qt::AlignVCenter, ownName_);
  QFont body = font();
  body.setPixelSize(14);
  p.setFont(body);
  p.setPen(theme.ink());
  p.drawText(QRect(inner.left(), inner.top() + ownHeight + 4, inner.width(), QFontMetrics(body).height()),
             Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(body).elidedText(name_, Qt::ElideRight, inner.width()));
  QFont small = font();
  small.setPixelSize(12);
  const QFontMetrics sm(small);
  // The status line is placed from the bottom up, so the size found for the name does not move it.
  const int y = inner.bottom() - sm.height();
  p.setPen(Qt::NoPen);
  p.setBrush(studyStatusColor(status_));
  p.drawEllipse(QRectF(inner.left(), y + (sm.height() - 7) / 2.0, 7, 7));
  p.setFont(small);
  p.setPen(theme.secondaryInk());
  p.drawText(QRect(inner.left() + 12, y, inner.width() - 12, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
             sm.elidedText(statusText(), Qt::ElideRight, inner.width() - 12));
}

StudyLanguageGrid::StudyLanguageGrid(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("study-language-grid"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Takes ownership of the new tiles through setParent(). The vector must not contain a tile the
// grid already holds, because those are marked for deletion first. deleteLater() lets a tile whose
// click is still being handled live until control is back in the event loop.
void StudyLanguageGrid::setTiles(std::vector<StudyLanguageTile*> tiles) {
  for (StudyLanguageTile* old : tiles_) old->deleteLater();
  tiles_ = std::move(tiles);
  for (StudyLanguageTile* tile : tiles_) {
    tile->setParent(this);
    // setParent() leaves a widget hidden, so a grid already on screen would stay blank without
    // this.
    tile->show();
  }
  place();
  updateGeometry();
}

int StudyLanguageGrid::heightForWidth(int width) const {
  const int n = studyGridColumns(width);
  // Rounds up: 8 tiles in 3 columns make (8 + 2) / 3 = 3 rows, which are 3 * 108 + 2 * 10 = 344
  // pixels high. No tiles give 0.
  const int rows = (static_cast<int>(tiles_.size()) + n - 1) / n;
  return rows <= 0 ? 0 : rows * kStudyTileHeight + (rows - 1) * kStudyGridGap;
}

QSize StudyLanguageGrid::sizeHint() const { return QSize(600, heightForWidth(600)); }

void StudyLanguageGrid::resizeEvent(QResizeEvent*) { place(); }

void StudyLanguageGrid::place() {
  const int w = width();
  columns_ = studyGridColumns(w);
  // At 600 pixels and 3 columns a tile is 182.67 wide. Each x is rounded from the exact value (16,
  // 209, 401), so fractions do not add up along the row, and the width is rounded down to 182.
  const double tileWidth = std::max(0.0, (w - 2.0 * kStudyGridMargin - (columns_ - 1) * kStudyGridGap) / columns_);
  for (size_t i = 0; i < tiles_.size(); ++i) {
    const int row = static_cast<int>(i) / columns_, column = static_cast<int>(i) % columns_;
    const int x = static_cast<int>(std::round(kStudyGridMargin + column * (tileWidth + kStudyGridGap)));
    tiles_[i]->setGeometry(x, row * (kStudyTileHeight + kStudyGridGap), static_cast<int>(std::floor(tileWidth)),
                           kStudyTileHeight);
  }
}

StudyPanel::StudyPanel(std::shared_ptr<AppController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), update_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("study-panel"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, cardSurfaceColor(currentTheme()));
  setPalette(pal);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("study-panel-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width, so the grid wraps into fewer columns instead of
  // needing the horizontal scroll bar, which is off.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);
  auto* host = new QWidget;
  auto* hostRow = new QHBoxLayout(host);
  hostRow->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget(host);
  body->setMaximumWidth(820);
  // Centred and at most 820 wide: the column takes the width up to its maximum, the sides the rest.
  hostRow->addStretch(1);
  hostRow->addWidget(body, 1000);
  hostRow->addStretch(1);
  scroll->setWidget(host);
  auto* column = new QVBoxLayout(body);
  // No side margins here: the title, the subtitle, the grid and each PanelCard bring their own 16
  // pixels.
  column->setContentsMargins(0, 28, 0, 32);
  column->setSpacing(0);
  title_ = new QLabel(body);
  title_->setObjectName(QStringLiteral("study-panel-title"));
  setTextRole(title_, TextRole::headlineSmall);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  title_->setContentsMargins(16, 0, 16, 4);
  column->addWidget(title_);
  subtitle_ = new QLabel(body);
  subtitle_->setObjectName(QStringLiteral("study-panel-subtitle"));
  subtitle_->setWordWrap(true);
  subtitle_->setContentsMargins(16, 0, 16, 16);
  column->addWidget(subtitle_);
  grid_ = new StudyLanguageGrid(body);
  column->addWidget(grid_);
  column->addSpacing(20);
  cards_ = new QWidget(body);
  cards_->setObjectName(QStringLiteral("study-panel-cards"));
  cardColumn_ = new QVBoxLayout(cards_);
  cardColumn_->setContentsMargins(0, 0, 0, 0);
  cardColumn_->setSpacing(0);
  column->addWidget(cards_);
  column->addStretch(1);

  // What the cards show: the registry (module jobs), the reader's versions and
  // chapter, the chosen language, the vocabulary book.
  Notices& n = notices(*controller_);
  const auto later = guarded([this] { update_.schedule(); });
  connect(&n, &Notices::versionsChanged, this, later);
  connect(&n, &Notices::positionChanged, this, later);
  connect(&n, &Notices::userDataRestored, this, later);
  connect(&n, &Notices::settingChanged, this, guarded([this](const QString& key) {
            if (key == QLatin1String(kStudyLanguageKey)) update_.schedule();
          }));
  // The chapter card shows the chapter's best quiz score and the chapters quizzed;
  // the review card the cards of the book.
  connect(&vocabStore(*controller_), &VocabStore::quizScoreChanged, this, later);
  connect(&vocabStore(*controller_), &VocabStore::vocabChanged, this, later);
  // chapterVocabCard() leaves its card out while a module job runs, so a rebuild at that time
  // would drop it. A changed() that arrives with the flag clear schedules the rebuild.
  connect(controller_.get(), &AppController::changed, this, guarded([this] {
            if (!controller_->state<ModuleJobState>().moduleBusy) update_.schedule();
          }));
  rebuild();
}

void StudyPanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) update_.schedule();
}

void StudyPanel::rebuild() {
  title_->setText(localize("언어 학습"));
  subtitle_->setText(localize("성경을 읽으며 외국어를 배웁니다. 공부할 말을 고르세요."));
  // Must come before the tiles and rebuildCards(), which both go by language_.
  language_ = chosenStudyLanguage(controller_->settings());
  std::vector<StudyLanguageTile*> tiles;
  const bool courseOpens = routeTable().has(QString::fromLatin1(kModernCourseRoute), *controller_);
  for (const StudyLanguage& language : studyLanguages()) {
    const StudyLanguageResources r = studyLanguageResources(*controller_, language.code);
    auto* tile = new StudyLanguageTile(language, studyTileStatus(language.code, r, courseOpens),
                                       language.code == language_);
    // The click comes long after this loop, so the handler keeps its own copy of the code.
    const QString code = language.code;
    connect(tile, &QAbstractButton::clicked, this, guarded([this, code] { setStudyLanguage(*controller_, code); }));
    tiles.push_back(tile);
  }
  grid_->setTiles(std::move(tiles));
  rebuildCards();
}

void StudyPanel::rebuildCards() {
  // takeAt() hands over the layout item but not its widget, so both are disposed of separately.
  while (QLayoutItem* old = cardColumn_->takeAt(0)) {
    if (QWidget* w = old->widget()) w->deleteLater();
    delete old;
  }
  const StudyLanguage* language = findStudyLanguage(language_);
  if (!language) return;
  cards_->setProperty("studyLanguage", language_);
  // The cards arrive without a parent; from here on cards_ owns them.
  for (QWidget* card : studyPanelCards(controller_, *language, studyLanguageResources(*controller_, language_))) {
    card->setParent(cards_);
    cardColumn_->addWidget(card);
  }
}

QWidget* makeStudyPanel(const std::shared_ptr<AppController>& controller, const RouteArgs&) {
  return new StudyPanel(controller);
}

}  // namespace tarvene
