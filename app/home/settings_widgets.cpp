/*
 * Builds the shared frame and rows of the settings-style pages and swaps a page's content without
 * losing its scroll place. A page calls settingsScaffold once per build, then fills the column it
 * hands back with rows; switchRow is badgeRow without a tap action plus a check box, which
 * rowSwitch finds again. rebuildKeepingScroll takes the page's own builder, so the old widgets are
 * gone before the new ones are made. Nothing here keeps state between calls: callbacks live in the
 * connections of the widgets they serve.
 */
#include "home/settings_widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icon_badge.h"
#include "core/ui/icons.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "core/ui/shown_scroll_area.h"
#include "core/ui/theme.h"

namespace tarvene {

QWidget* settingsScaffold(const QString& objectName, const QString& title, std::function<void()> back,
                          QVBoxLayout*& column, QWidget*& scrollBody, int topInset, int maxWidth) {
  const auto& theme = currentTheme();
  auto* page = new QWidget;
  page->setObjectName(objectName);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  PageHeader header = makePageHeader(page, title, QStringLiteral("page-title"), [back] {
    if (back) back();
  });
  // Without a callback the page has nowhere to go back to, so the button is hidden.
  header.back->setVisible(static_cast<bool>(back));
  outer->addWidget(header.bar);

  auto* area = new ShownScrollArea(page);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget;
  auto* centring = new QHBoxLayout(inner);
  centring->setContentsMargins(0, topInset, 0, 32);
  auto* body = new QWidget(inner);
  body->setMaximumWidth(maxWidth);
  column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The stretches of 1, 100 and 1 give the body nearly the whole width until maxWidth stops it,
  // and the rest is split evenly: a 1000 wide area with a maximum of 720 leaves 140 on each side.
  centring->addStretch(1);
  centring->addWidget(body, 100);
  centring->addStretch(1);
  area->setWidget(inner);
  // The grouped panels stand out from a raised page colour, as cards do the other way round.
  inner->setObjectName(QStringLiteral("settings-scroll-body"));
  area->viewport()->setObjectName(QStringLiteral("settings-viewport"));
  header.bar->setAttribute(Qt::WA_StyledBackground);
  page->setStyleSheet(QStringLiteral("#settings-scroll-body, #settings-viewport, #page-header { background: %1; }")
                          .arg(cardSurfaceColor(theme).name()));
  outer->addWidget(area, 1);
  scrollBody = body;
  return page;
}

ListRow* badgeRow(const char* key, const QIcon& icon, const QColor& badge, const QString& title,
                  const QString& subtitle, std::function<void()> onTap, bool chevron) {
  auto* row = new ListRow(std::nullopt, title, subtitle);
  row->setObjectName(QString::fromLatin1(key));
  if (!icon.isNull()) row->setLeading(new IconBadge(icon, badge, 30));
  // Without an action the row gets neither a click handler nor a chevron, whatever `chevron` says.
  if (onTap) {
    row->setChevron(chevron);
    QObject::connect(row, &ListRow::clicked, row, guarded([onTap] { onTap(); }));
  }
  return row;
}

ListRow* switchRow(const char* key, const QIcon& icon, const QColor& badge, const QString& title,
                   const QString& subtitle, bool value, std::function<void(bool)> onChange) {
  auto* row = badgeRow(key, icon, badge, title, subtitle, {});
  auto* box = new QCheckBox(row);
  box->setObjectName(QString::fromLatin1(key) + QStringLiteral("-switch"));
  setSwitchLook(box);
  // Set before the connection below, or a row built as on would report its first value as a
  // change. Later setChecked calls that alter the value do reach onChange.
  box->setChecked(value);
  box->setAccessibleName(title);
  QObject::connect(box, &QCheckBox::toggled, row, guarded([onChange](bool on) {
                     if (onChange) onChange(on);
                   }));
  row->setTrailing(box);
  return row;
}

QCheckBox* rowSwitch(ListRow* row) { return row ? row->findChild<QCheckBox*>() : nullptr; }

namespace {
// How long a rebuilt page follows its layout to get back to its place (the
// user's own scrolling after that is left alone).
constexpr int kSettleMs = 500;

QScrollArea* scrollAreaOf(QWidget* content) {
  if (!content) return nullptr;
  if (auto* area = qobject_cast<QScrollArea*>(content)) return area;
  return content->findChild<QScrollArea*>();
}
}  // namespace

// `content` is deleted at once, so the caller must replace its pointer with the result and must
// not be inside a signal of a control in it.
QWidget* rebuildKeepingScroll(QVBoxLayout* outer, QWidget* content, const std::function<QWidget*()>& build) {
  int scroll = 0;
  if (content) {
    // A focused control inside would hand the focus on as it goes, and the
    // scroll area would scroll to where it landed.
    keepFocusFrom(content, outer->parentWidget());
    if (QScrollArea* area = scrollAreaOf(content)) scroll = area->verticalScrollBar()->value();
    delete content;
  }
  QWidget* fresh = build();
  outer->addWidget(fresh);
  if (QScrollArea* area = scrollAreaOf(fresh)) {
    // Gives the new body a height now, so the bar has a range before the first layout pass;
    // setValue clamps to that range.
    area->widget()->adjustSize();
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(scroll);
    if (bar->value() != scroll) {
      // The new content is laid out on later turns, its height growing with
      // each pass: the place is taken again as the range grows to hold it.
      auto follow = std::make_shared<QMetaObject::Connection>();
      *follow = QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, scroll, follow](int, int max) {
        // For a place of 900 and ranges growing 400, 700, 1000, the bar goes to 400, 700, then
        // 900, and the following ends.
        bar->setValue(std::min(scroll, max));
        if (max >= scroll) QObject::disconnect(*follow);
      });
      // Also ends the following when the new content stays too short to reach the old place.
      QTimer::singleShot(kSettleMs, bar, [follow] { QObject::disconnect(*follow); });
    }
  }
  return fresh;
}

QPixmap roundedAppIcon(int side, int radius) {
  const qreal dpr = 2.0;
  QPixmap out(QSize(side, side) * dpr);
  // Set before the painter opens, so drawing uses logical units: side 64 is painted as 0 to 64 on
  // 128 pixels.
  out.setDevicePixelRatio(dpr);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
  p.setClipPath(clip);
  QIcon(QStringLiteral(":/tarvene-app/icon.svg")).paint(&p, QRect(0, 0, side, side));
  return out;
}

}  // namespace tarvene
