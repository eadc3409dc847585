/*
 * Shows a dictionary entry as a short preview and swaps it for the full text on a click or a key.
 * The constructor builds both views from the same trimmed body. After that toggle() flips
 * expanded_ and apply() shows or hides the widgets to match, so expanded_ alone decides what is
 * seen.
 */
#include "dictionaries/bible_dictionary_entry_card.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/l10n/localize.h"
#include "core/ui/elided_lines.h"
#include "core/ui/theme.h"

namespace tarvene {

BibleDictionaryEntryCard::BibleDictionaryEntryCard(DictionaryEntry entry, QWidget* parent)
    : QFrame(parent), entry_(std::move(entry)) {
  setObjectName(QStringLiteral("bible-dictionary-card"));
  setCursor(Qt::PointingHandCursor);
  // The card must be able to take focus, by Tab or by a click, for keyPressEvent() to receive
  // keys.
  setFocusPolicy(Qt::StrongFocus);
  const AppTheme& theme = currentTheme();
  // The selector has to match the object name set above. It also keeps the background and radius
  // off the child widgets, which inherit the card's sheet.
  setStyleSheet(QStringLiteral("#bible-dictionary-card { background:%1; border-radius:12px; }")
                    .arg(cardSurfaceColor(theme).name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(0);
  label_ = new QLabel(localize("성경 사전"), this);
  label_->setObjectName(QStringLiteral("bible-dictionary-label"));
  setTextRole(label_, TextRole::labelMedium);
  label_->setStyleSheet(QStringLiteral("color:%1;").arg(theme.scheme.primary.name()));
  column->addWidget(label_);
  column->addSpacing(6);
  const QString text = entry_.body.trimmed();
  // Each line of the entry starts a line of the preview too.
  preview_ = new ElidedLines(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), kCollapsedLines, this);
  preview_->setObjectName(QStringLiteral("bible-dictionary-preview"));
  setTextRole(preview_, TextRole::bodyMedium);
  column->addWidget(preview_);
  body_ = new QLabel(this);
  body_->setObjectName(QStringLiteral("bible-dictionary-body"));
  body_->setTextFormat(Qt::RichText);
  body_->setWordWrap(true);
  setTextRole(body_, TextRole::bodyMedium);
  QStringList paragraphs;
  // The label reads rich text, so each line is escaped to show a "<" as written. An empty line
  // gets a non-breaking space: the paragraphs have no margins, and this keeps the blank line
  // visible.
  for (const QString& line : text.split(QLatin1Char('\n')))
    paragraphs << QStringLiteral("<p style=\"margin:0; line-height:160%;\">%1</p>")
                      .arg(line.isEmpty() ? QStringLiteral("&nbsp;") : line.toHtmlEscaped());
  body_->setText(paragraphs.join(QString()));
  column->addWidget(body_);
  more_ = new QLabel(localize("더 읽기"), this);
  more_->setObjectName(QStringLiteral("bible-dictionary-more"));
  more_->setStyleSheet(QStringLiteral("color:%1; font-size:12px;").arg(theme.scheme.primary.name()));
  column->addSpacing(4);
  column->addWidget(more_);
  // Brings the widgets in line with expanded_ before the card is first shown.
  apply();
}

QString BibleDictionaryEntryCard::bodyText() const { return entry_.body.trimmed(); }

// isHidden() reflects what apply() set on the label itself; isVisible() would also be false while
// the card's window is not shown.
bool BibleDictionaryEntryCard::readMoreShown() const { return !more_->isHidden(); }

void BibleDictionaryEntryCard::toggle() {
  expanded_ = !expanded_;
  apply();
}

void BibleDictionaryEntryCard::apply() {
  preview_->setVisible(!expanded_);
  body_->setVisible(expanded_);
  more_->setVisible(!expanded_);
}

void BibleDictionaryEntryCard::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the card does not toggle it, so a press can be cancelled by dragging away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggle();
  QFrame::mouseReleaseEvent(event);
}

void BibleDictionaryEntryCard::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    toggle();
    // Skips the base handler, which would ignore the key and let it travel on to the parent.
    return;
  }
  QFrame::keyPressEvent(event);
}

}  // namespace tarvene
