/*
 * Builds the rows, buttons, banners, badges and notes of the module screens out of plain Qt
 * widgets. A ModuleRow is one horizontal layout: an optional leading widget, a stretching column
 * with the title line above the subtitle, then any trailing widgets; its setters only adjust or
 * add to that frame. The free functions return widgets without a parent, so the caller has to put
 * them into a layout or delete them. Colours are read from currentTheme() while building, so a
 * widget keeps the colours it was built with. Click actions run through guarded().
 */
#include "modules/manager/module_widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"
#include "modules/ui/job_status_marks.h"

namespace tarvene {

QString richSpan(const QString& text, const QColor& color, int weight) {
  // Escaping comes before the line breaks go in, or the "<br>" tags would be escaped too: "a<b",
  // newline, "c" becomes "a&lt;b<br>c".
  QString escaped = text.toHtmlEscaped();
  escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  // The text is filled in last, so a "%1" or "%2" inside it is not taken for a placeholder by a
  // later arg().
  return QStringLiteral("<span style=\"color:%1;font-weight:%2\">%3</span>")
      .arg(color.name(QColor::HexRgb))
      .arg(weight)
      .arg(escaped);
}

// leading may be null, and the texts then start at the left margin. Widgets added to row_ become
// children of the row, which deletes them with itself.
ModuleRow::ModuleRow(const QString& key, QWidget* leading, const QString& title, QWidget* parent) : QFrame(parent) {
  setObjectName(key);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(16, 10, 12, 10);
  row_->setSpacing(14);
  if (leading) row_->addWidget(leading, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  titleRow_ = new QHBoxLayout;
  titleRow_->setSpacing(6);
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("module-row-title"));
  setTextRole(title_, TextRole::bodyLarge);
  // Markup in a title shows as typed, while the subtitle below is rich text and needs escaped
  // input.
  title_->setTextFormat(Qt::PlainText);
  title_->setMinimumWidth(40);
  title_->setWordWrap(true);
  titleRow_->addWidget(title_, 1);
  texts->addLayout(titleRow_);
  subtitle_ = new QLabel(this);
  subtitle_->setObjectName(QStringLiteral("module-row-subtitle"));
  subtitle_->setWordWrap(true);
  subtitle_->setTextFormat(Qt::RichText);
  setTextRole(subtitle_, TextRole::bodySmall);
  // Hidden until setRichSubtitle() brings a text, so a row without a subtitle has no gap under its
  // title.
  subtitle_->hide();
  texts->addWidget(subtitle_);
  row_->addLayout(texts, 1);
}

// The hand cursor and the focus policy are set here and not in the constructor, so a row without
// an action stays out of the tab order. Without focus keyPressEvent() would not be reached.
void ModuleRow::setOnActivate(std::function<void()> action) {
  activate_ = std::move(action);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void ModuleRow::mouseReleaseEvent(QMouseEvent* event) {
  // Buttons inside the row (delete) take their own clicks; the rest of the row opens.
  if (activate_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    // Accepting the event keeps the click from travelling on to the parent widget. The rect() test
    // above drops a press that was dragged off the row before release.
    event->accept();
    guarded(activate_)();
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

void ModuleRow::keyPressEvent(QKeyEvent* event) {
  // Key_Return is the main key and Key_Enter the one on the keypad. Other keys go to QFrame, so
  // Escape still reaches an enclosing dialog.
  if (activate_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
    event->accept();
    guarded(activate_)();
    return;
  }
  QFrame::keyPressEvent(event);
}

// weight is on Qt's font scale, such as 400 for normal and 700 for bold. The colour goes into both
// the palette and the style sheet; the style sheet decides what is drawn.
void ModuleRow::setTitleStyle(const QColor& color, int weight) {
  QFont f = title_->font();
  f.setWeight(static_cast<QFont::Weight>(weight));
  title_->setFont(f);
  QPalette p = title_->palette();
  p.setColor(QPalette::WindowText, color);
  title_->setPalette(p);
  title_->setStyleSheet(QStringLiteral("color:%1;").arg(cssRgba(color)));
}

void ModuleRow::setBadge(QWidget* badge) {
  // The badge follows the title closely; such titles stay on one line.
  title_->setWordWrap(false);
  // Index 0 is the title, which the constructor gave stretch 1. With 0 it shrinks to its text, and
  // the stretch added after the badge takes the free width instead. A second badge would land
  // behind that stretch, away from the title.
  titleRow_->setStretch(0, 0);
  titleRow_->addWidget(badge, 0, Qt::AlignVCenter);
  titleRow_->addStretch(1);
}

// html is shown as it is, so plain text has to pass through richSpan() first. An empty string
// hides the line again.
void ModuleRow::setRichSubtitle(const QString& html) {
  subtitle_->setText(html);
  subtitle_->setVisible(!html.isEmpty());
}

// Each call appends at the right end, so several trailing widgets stand in the order of the calls.
void ModuleRow::setTrailing(QWidget* widget) { row_->addWidget(widget, 0, Qt::AlignVCenter); }

QToolButton* moduleIconButton(const QString& name, const QIcon& icon, const QString& tooltip,
                              std::function<void()> action, bool enabled) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setIcon(icon);
  button->setIconSize(QSize(22, 22));
  button->setToolTip(tooltip);
  // An icon has no text for a screen reader, so the tooltip doubles as the spoken name.
  button->setAccessibleName(tooltip);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setEnabled(enabled);
  // The button is also the context object, so the connection ends with it. An empty action leaves
  // a button that does nothing.
  QObject::connect(button, &QToolButton::clicked, button, guarded([action = std::move(action)] {
                     if (action) action();
                   }));
  return button;
}

QWidget* progressRing(std::optional<double> value, int side, double stroke) {
  auto* ring = new ProgressRing(side, stroke, value);
  ring->setObjectName(QStringLiteral("progress-ring"));
  return ring;
}

QWidget* moduleBanner(const QString& name, const QString& text, const std::vector<BannerButton>& buttons) {
  const AppTheme& t = currentTheme();
  auto* banner = new QFrame;
  banner->setObjectName(name);
  // The "#name" selector keeps the background and the round corners on the banner itself; a bare
  // rule would also reach the labels and buttons inside.
  banner->setStyleSheet(
      QStringLiteral("QFrame#%1{background:%2;border-radius:12px;}").arg(name, cssRgba(t.scheme.errorContainer)));
  auto* column = new QVBoxLayout(banner);
  column->setContentsMargins(16, 12, 12, 8);
  column->setSpacing(4);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  auto* icon = new QLabel;
  icon->setPixmap(iconPixmap(IconKind::alert, t.scheme.error, 22));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* label = new QLabel(text);
  label->setObjectName(name + QStringLiteral("-text"));
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  setTextRole(label, TextRole::bodyMedium);
  label->setStyleSheet(QStringLiteral("color:%1;").arg(cssRgba(t.scheme.onErrorContainer)));
  row->addWidget(label, 1);
  column->addLayout(row);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.label);
    button->setObjectName(b.name);
    setButtonStyle(button, "text");
    button->setEnabled(b.enabled);
    // The action is copied into the handler, so the caller's vector may go away once the banner is
    // built.
    QObject::connect(button, &QPushButton::clicked, button, guarded([action = b.action] {
                       if (action) action();
                     }));
    actions->addWidget(button);
  }
  column->addLayout(actions);
  return banner;
}

QWidget* myFileBadge() {
  const AppTheme& t = currentTheme();
  auto* badge = new QLabel(localize("내 파일"));
  badge->setObjectName(QStringLiteral("my-file-badge"));
  badge->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:6px;padding:1px 6px;font-size:11pt;"
                                      "font-weight:600;")
                           .arg(cssRgba(t.scheme.primaryContainer), cssRgba(t.scheme.onPrimaryContainer)));
  // Keeps the plate at the size of its text when a layout has width to spare.
  badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return badge;
}

QWidget* packLanguageBadge(const QString& language) {
  auto* badge = new QLabel(language.toUpper());
  badge->setObjectName(QStringLiteral("pack-language-badge"));
  // The square does not grow with its text; it suits short codes, such as "ko" shown as "KO".
  badge->setFixedSize(30, 30);
  badge->setAlignment(Qt::AlignCenter);
  badge->setStyleSheet(
      QStringLiteral("background:#30B0C7;color:white;border-radius:7px;font-weight:700;font-size:11pt;"));
  return badge;
}

QWidget* moduleNote(const QString& name, const QString& text, int space) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setContentsMargins(space, space, space, space);
  setTextRole(label, TextRole::bodyMedium);
  label->setStyleSheet(QStringLiteral("color:%1;").arg(cssRgba(currentTheme().secondaryInk())));
  return label;
}

}  // namespace tarvene
