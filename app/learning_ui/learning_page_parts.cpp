/*
 * Builds the small widgets that learning screens share: styled labels, scrolling columns, bar
 * buttons and cards, plus a late warning for a failed save. The builders hand ownership to the
 * given parent through Qt and return the piece the caller goes on filling. Where a caller needs
 * both a frame and its layout, the layout comes back through an out parameter.
 */
#include "learning_ui/learning_page_parts.h"

#include <QFrame>
#include <QFutureWatcher>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "core/ui/shown_scroll_area.h"
#include "learning_ui/vocab_word_card.h"

namespace tarvene {

QLabel* vocabPageText(const QString& text, const char* name, TextRole role, QWidget* parent) {
  auto* label = new VocabWrapLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  setTextRole(label, role);
  return label;
}

QWidget* vocabFreshBody(QWidget* old, QLayout* into) {
  if (old) {
    old->hide();
    old->deleteLater();
  }
  // The new body is not in the layout yet; the caller adds it once it is filled.
  return new QWidget(into->parentWidget());
}

QVBoxLayout* vocabScrollColumn(QWidget* tab, QVBoxLayout* column, const char* name, int verticalMargin) {
  auto* scroll = new ShownScrollArea(tab);
  scroll->setObjectName(QString::fromLatin1(name));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget(scroll);
  auto* rows = new QVBoxLayout(inner);
  rows->setContentsMargins(0, verticalMargin, 0, verticalMargin);
  scroll->setWidget(inner);
  column->addWidget(scroll, 1);
  return rows;
}

QToolButton* learningBarButton(const QIcon& icon, const QString& tip, const char* name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoRaise(true);
  button->setIcon(icon);
  button->setIconSize(QSize(22, 22));
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  return button;
}

QFrame* panelCardFrame(const char* name, QWidget* parent, const QMargins& margins, int spacing, QVBoxLayout** column) {
  auto* card = new QFrame(parent);
  card->setObjectName(QString::fromLatin1(name));
  card->setStyleSheet(QStringLiteral("QFrame#%1 { background:%2; border-radius:14px; }")
                          .arg(QString::fromLatin1(name), cssRgba(panelSurfaceColor(currentTheme()))));
  *column = new QVBoxLayout(card);
  (*column)->setContentsMargins(margins);
  if (spacing >= 0) (*column)->setSpacing(spacing);
  return card;
}

void tellRefusedRecordWrite(QWidget* page, const QFuture<bool>& written) {
  // The page owns the watcher, so closing the page before the write ends drops the message with
  // it.
  auto* watcher = new QFutureWatcher<bool>(page);
  QObject::connect(watcher, &QFutureWatcher<bool>::finished, page, guarded([watcher] {
                     watcher->deleteLater();
                     const QFuture<bool> result = watcher->future();
                     // A cancelled write finishes without a result, and reading one then would be
                     // invalid; it counts as no refusal.
                     if (result.resultCount() > 0 && !result.result())
                       appMessenger().show(localize("학습 기록을 저장하지 못했습니다."));
                   }));
  // Set after the connection, so that a write which has already finished is still reported.
  watcher->setFuture(written);
}

}  // namespace tarvene
