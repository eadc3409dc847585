/*
 * Builds the frame that study pages stand in, and turns verse hits into rows and a chosen verse
 * into a jump of the reader. StudyPage makes its header and scroll area once, in the constructor;
 * after that setBody swaps just the scrolled content. The side margins depend on the width at
 * hand, so they are set again at each swap, resize and show. The free functions keep no state and
 * read book names and verse text through the controller at each call.
 */
#include "original_ui/study_page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "core/ui/shown_scroll_area.h"
#include "modules/ui/page_functions.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"

namespace tarvene {

StudyPageFrame makeStudyPageFrame(QWidget* page, const char* titleName) {
  page->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  StudyPageFrame frame;
  PageHeader header = makePageHeader(page, QString(), QString::fromLatin1(titleName), [page] { closePage(page); });
  frame.title = header.title;
  column->addWidget(header.bar);
  frame.scroll = new ShownScrollArea(page);
  frame.scroll->setFrameShape(QFrame::NoFrame);
  // The body follows the viewport's width and can't scroll sideways, so its margins alone decide
  // how wide the text runs.
  frame.scroll->setWidgetResizable(true);
  frame.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(frame.scroll, 1);
  return frame;
}

void padStudyPageBody(QScrollArea* scroll, QVBoxLayout* body) {
  // Resize and show events can come before the first setBody, while there is no column to pad.
  if (!scroll || !body) return;
  const int available = scroll->viewport()->width() > 0 ? scroll->viewport()->width() : scroll->width();
  body->setContentsMargins(centeredSheetPadding(scroll, QMargins(16, 8, 16, 24), double(available)));
}

StudyPage::StudyPage(const char* pageName, const char* titleName, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(pageName));
  const StudyPageFrame frame = makeStudyPageFrame(this, titleName);
  title_ = frame.title;
  scroll_ = frame.scroll;
  scroll_->setObjectName(QString::fromLatin1(pageName) + QStringLiteral("-scroll"));
}

void StudyPage::setBody(QWidget* body, QVBoxLayout* column) {
  // The old body must still exist here, so this comes before setWidget.
  keepFocusFrom(scroll_->widget(), this);
  // Moved to the new column before the old body goes, so that a resize during the swap does not
  // pad a deleted layout.
  body_ = column;
  scroll_->setWidget(body);  // deletes the body it replaces
  padStudyPageBody(scroll_, body_);
}

void StudyPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  padStudyPageBody(scroll_, body_);
}

void StudyPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  padStudyPageBody(scroll_, body_);
}

QString verseRowTitle(AppController& controller, int book, int chapter, int verse) {
  const auto info = bookInfo(controller, book);
  const QString name = info && !info->abbreviation.isEmpty() ? info->abbreviation : QString::number(book);
  return QStringLiteral("%1 %2:%3").arg(name).arg(chapter).arg(verse);
}

QString currentVersionText(AppController& controller, int book, int chapter, int verse, const QString& fallback) {
  const auto& current = controller.state<ReaderState>().currentVersion;
  if (current && current->isOpen()) {
    // A version that lacks the verse gives no text, and the fallback is used just as when no
    // version is open.
    if (auto text = current->lookupVerseText(book, chapter, verse)) return *text;
  }
  return fallback;
}

std::vector<HitRow> verseHitRows(AppController& controller, const std::vector<VerseHit>& hits, bool ownText) {
  std::vector<HitRow> rows;
  rows.reserve(hits.size());
  for (const VerseHit& hit : hits) {
    HitRow row;
    row.title = verseRowTitle(controller, hit.book, hit.chapter, hit.verse);
    row.subtitle = ownText ? hit.text : currentVersionText(controller, hit.book, hit.chapter, hit.verse, hit.text);
    rows.push_back(std::move(row));
  }
  return rows;
}

void showVerseInReader(QWidget* context, AppController& controller, int book, int chapter, int verse) {
  // The reader is sent to the verse first, because the context widget may sit on one of the pages
  // closed next.
  goToChapter(controller, book, chapter, verse);
  closeToFirstPage(context);
}

QLabel* studyNote(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  // Without this QLabel guesses the format, and text that looks like markup would be drawn as rich
  // text.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setTextRole(label, TextRole::bodySmall);
  label->setProperty("inkRole", QStringLiteral("secondary"));
  return label;
}

}  // namespace tarvene
