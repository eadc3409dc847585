/*
 * Walks a visible widget tree and returns findings as lines of text: cut text, controls clipped by
 * their parents, leftover Korean and siblings that overlap. The audit makes three passes over one
 * list of widgets: controls, then childless tiles that draw themselves, then pairs of controls
 * under the same parent. The cut helpers return an empty string when all is well and a measured
 * reason otherwise, which the audit joins to a description of the widget. Sizes are read from the
 * live layout, so the screen has to be shown and laid out before the call.
 */
#include "screen_audit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

#include "core/ui/chip.h"

namespace tarvene::journey {
namespace {

constexpr QChar kEllipsis(0x2026);

// This sorts widgets between the audit's passes: these types get the text and overlap checks, the
// rest can only be checked as tiles.
bool isControl(const QWidget* w) {
  return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w);
}

// What the control shows as its text; empty for one that shows none (an icon, a picture).
QString shownText(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    if (!label->pixmap().isNull() || label->movie()) return {};
    return label->text();
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
    const auto* tool = qobject_cast<const QToolButton*>(w);
    if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) return {};
    QString text = button->text();
    // In a button's text a single & marks the shortcut letter and && stands for a real ampersand.
    // The pairs are parked as \x01 while the single ones are removed: "Q&&A" ends as "Q&A" and
    // "&Save" as "Save".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
  }
  // Only the hint counts as the field's text; once something is typed the result is empty, so user
  // input is never reported as Korean. Combo and spin boxes fall through to empty as well.
  if (const auto* field = qobject_cast<const QLineEdit*>(w)) return field->text().isEmpty() ? field->placeholderText() : QString();
  return {};
}

int widestLine(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

// The label's text does not fit: wider than the label unless elided, or
// taller than it (a wrapped text's last lines, a line's glyphs).
QString labelCut(const QLabel* label) {
  const QString text = shownText(label);
  if (text.trimmed().isEmpty()) return {};
  // An ellipsis excuses a text from the width test only; its height is still checked.
  const bool elided = text.contains(kEllipsis);
  if (label->wordWrap()) {
    // One pixel of slack allows for rounding: a need of 41 in a height of 40 passes, 42 is
    // reported.
    const int need = label->heightForWidth(label->width());
    if (need > label->height() + 1)
      return QStringLiteral("wrapped text needs %1 px of height, has %2").arg(need).arg(label->height());
    return {};
  }
  const QSize hint = label->sizeHint();
  if (!elided && label->width() + 1 < hint.width())
    return QStringLiteral("text needs %1 px of width, has %2").arg(hint.width()).arg(label->width());
  if (label->height() + 1 < hint.height())
    return QStringLiteral("text needs %1 px of height, has %2").arg(hint.height()).arg(label->height());
  return {};
}

// The order of the branches matters: chips and wrapping buttons are measured by their own hints,
// and only what is left is estimated from the font.
QString buttonCut(const QAbstractButton* button) {
  const QString text = shownText(button);
  if (text.trimmed().isEmpty()) return {};
  const bool elided = text.contains(kEllipsis);
  // Chips draw their label at their own size hint.
  if (dynamic_cast<const Chip*>(button)) {
    const QSize hint = button->sizeHint();
    if (button->width() + 1 < hint.width() || button->height() + 1 < hint.height())
      return QStringLiteral("chip needs %1×%2 px, has %3×%4")
          .arg(hint.width())
          .arg(hint.height())
          .arg(button->width())
          .arg(button->height());
    return {};
  }
  // A button that wraps its label (a segment of a shared row) needs the height of its lines.
  if (button->hasHeightForWidth()) {
    const int need = button->heightForWidth(button->width());
    if (need > button->height() + 1)
      return QStringLiteral("wrapped text needs %1 px of height, has %2").arg(need).arg(button->height());
    // Wrapping cannot break a long word, so a button can be tall enough and still too narrow.
    if (button->minimumSizeHint().width() > button->width() + 1)
      return QStringLiteral("its longest word needs %1 px of width, has %2")
          .arg(button->minimumSizeHint().width())
          .arg(button->width());
    return {};
  }
  const QFontMetrics metrics(button->font());
  // The style's size hint includes generous padding, so the bare text is measured instead, with a
  // few pixels added per kind of button.
  const int textWidth = widestLine(metrics, text);
  const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
  int width = textWidth, height = metrics.height() * lines;
  if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
    const bool icon = !tool->icon().isNull();
    // A 60 px text beside a 16 px icon comes to 60 + 20, and 84 with the margin below. A button 83
    // px wide still passes, one of 82 is reported.
    if (icon && tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) width += tool->iconSize().width() + 4;
    if (icon && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) height += tool->iconSize().height();
    width += 4;
  } else if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
    width += button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) + 4;
  } else if (qobject_cast<const QPushButton*>(button)) {
    if (!button->icon().isNull()) width += button->iconSize().width() + 4;
    width += 8;
  } else {
    return {};  // a button of its own drawing sizes and elides its own text
  }
  if (!elided && width > button->width() + 1)
    return QStringLiteral("text needs %1 px of width, has %2").arg(width).arg(button->width());
  if (height > button->height() + 1)
    return QStringLiteral("text needs %1 px of height, has %2").arg(height).arg(button->height());
  return {};
}

QString fieldCut(const QWidget* field) {
  // Only the height is tested, and without slack.
  const int need = QFontMetrics(field->font()).height();
  if (need > field->height())
    return QStringLiteral("a line of text needs %1 px of height, has %2").arg(need).arg(field->height());
  return {};
}

// The part of the widget its ancestors leave visible, up to the root or a
// scrolling viewport (what lies beyond one is reached by scrolling).
QRect visiblePart(const QWidget* w, const QWidget* root) {
  // The rectangle starts in the widget's own coordinates and is moved into each parent's before
  // being cut to it. A child 100 px wide at x = 80 in a parent 150 px wide keeps 70 px.
  QRect shown = w->rect();
  const QWidget* at = w;
  while (at != root && !at->isWindow()) {
    const QWidget* parent = at->parentWidget();
    if (!parent) break;
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    // Stops before cutting to the viewport, so a row half scrolled out still counts as whole.
    if (area && area->viewport() == parent) break;
    shown.translate(at->pos());
    shown &= parent->rect();
    at = parent;
  }
  return shown;
}

QString clippedBy(const QWidget* w, const QWidget* root) {
  const QRect shown = visiblePart(w, root);
  if (shown.isEmpty()) return {};  // scrolled out of view, not cut
  // Up to two pixels may be missing: of 100 px, 98 showing passes and 97 is reported.
  if (shown.width() + 2 < w->width() || shown.height() + 2 < w->height())
    return QStringLiteral("only %1×%2 of its %3×%4 px show inside its parents")
        .arg(shown.width())
        .arg(shown.height())
        .arg(w->width())
        .arg(w->height());
  return {};
}

bool visibleControl(const QWidget* w) {
  return w->isVisible() && !w->isWindow() && isControl(w) && w->width() > 0 && w->height() > 0;
}

}  // namespace

bool hasHangul(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u >= 0xAC00 && u <= 0xD7A3) || (u >= 0x1100 && u <= 0x11FF) || (u >= 0x3130 && u <= 0x318F)) return true;
  }
  return false;
}

QString describeWidget(const QWidget* widget) {
  QString where;
  // Climbs to the nearest ancestor that has a name, which helps find widgets that have none
  // themselves.
  for (const QWidget* up = widget->parentWidget(); up && where.isEmpty(); up = up->parentWidget())
    if (!up->objectName().isEmpty()) where = up->objectName();
  QString text = shownText(widget).simplified();
  // The result is at most 48 characters: 47 kept plus the ellipsis.
  if (text.size() > 48) text = text.left(47) + kEllipsis;
  // Passing the strings in one arg call fills the places in a single pass, so a "%1" inside the
  // widget's text is left alone.
  return QStringLiteral("%1#%2 '%3' (in #%4)")
      .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text, where);
}

QStringList auditScreen(QWidget* root, const AuditOptions& options) {
  QStringList found;
  // A null or hidden root gives an empty list, the same as a screen without findings, so callers
  // have to make sure it is shown.
  if (!root || !root->isVisible()) return found;
  QList<QWidget*> all = root->findChildren<QWidget*>();
  // findChildren leaves out the root itself; adding it also gets its direct children compared in
  // the overlap pass.
  all.prepend(root);
  for (QWidget* w : all) {
    if (!visibleControl(w)) continue;
    QString cut;
    if (const auto* label = qobject_cast<const QLabel*>(w))
      cut = labelCut(label);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
      cut = buttonCut(button);
    else
      cut = fieldCut(w);
    // Clipping is looked at only when the text itself fits, so a control gets at most one cut
    // line.
    if (cut.isEmpty() && w != root) cut = clippedBy(w, root);
    if (!cut.isEmpty()) found << QStringLiteral("cut: %1: %2").arg(describeWidget(w), cut);
    if (!options.koreanAllowed && hasHangul(shownText(w)) && !(options.isData && options.isData(w)))
      found << QStringLiteral("Korean: %1").arg(describeWidget(w));
  }
  // Tiles of their own drawing (a grid's letters, a chart's bars): cut when
  // their parents do not hold them whole.
  for (QWidget* w : all) {
    if (w == root || !w->isVisible() || w->isWindow() || isControl(w) || w->width() < 8 || w->height() < 8) continue;
    // Only widgets without child widgets count as tiles; a container's children are judged
    // themselves.
    if (!w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) continue;
    // Unnamed widgets and Qt's own internal ones, named qt_, are left out.
    if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
    if (const QString cut = clippedBy(w, root); !cut.isEmpty())
      found << QStringLiteral("cut: %1: %2").arg(describeWidget(w), cut);
  }
  // Siblings lying over each other: compared within each parent, so the work
  // grows with the widgets, not their square.
  for (QWidget* parent : all) {
    if (!parent->isVisible()) continue;
    QList<QWidget*> controls;
    for (QObject* child : parent->children())
      if (auto* w = qobject_cast<QWidget*>(child); w && visibleControl(w)) controls << w;
    for (qsizetype i = 0; i < controls.size(); ++i)
      for (qsizetype j = i + 1; j < controls.size(); ++j) {
        // Siblings share their parent's coordinates, so their geometries compare directly. Two 100
        // px wide buttons at x = 0 and x = 97 share 3 px.
        const QRect both = controls[i]->geometry() & controls[j]->geometry();
        // Both sides must exceed two pixels, so controls that merely touch along an edge are not
        // reported.
        if (both.width() > 2 && both.height() > 2)
          found << QStringLiteral("overlap: %1 and %2 share %3×%4 px")
                       .arg(describeWidget(controls[i]), describeWidget(controls[j]))
                       .arg(both.width())
                       .arg(both.height());
      }
  }
  return found;
}

}  // namespace tarvene::journey
