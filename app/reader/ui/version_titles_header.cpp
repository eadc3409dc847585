/*
 * Paints the language badge and title of the current version and of each parallel in a strip above
 * the verses. Nothing is cached: every paint reads the versions from ReaderState, so a repaint is
 * enough to show a change. The view supplies the horizontal geometry, which is what lines the
 * titles up with the text columns.
 */
#include "reader/ui/version_titles_header.h"

#include <QFontMetricsF>
#include <QPainter>
#include <map>

#include "core/app_controller.h"
#include "core/ui/theme.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"
#include "reader/ui/verse_list_view.h"
#include "reader/ui/verse_paragraph.h"
#include "reader/ui/verse_paragraph_model.h"

namespace tarvene {

QString versionDisplayTitle(AppController& controller, const QString& id, const std::map<QString, QString>& titles) {
  for (const QString& lang : {contentLanguageCode(controller), QStringLiteral("en")}) {
    const auto it = titles.find(lang);
    if (it != titles.end() && !it->second.isEmpty()) return it->second;
  }
  return id;
}

VersionTitlesHeader::VersionTitlesHeader(AppController& controller, VerseListView* view, bool columns, QWidget* parent)
    : QWidget(parent), controller_(controller), view_(view), columns_(columns) {
  setObjectName(QStringLiteral("version-titles-header"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The first number is the space above the text and must equal top in paintEvent; the other 10 is
// the space below. A font 16 px high gives 34 px in columns and 36 px otherwise.
QSize VersionTitlesHeader::sizeHint() const {
  const QFontMetricsF fm(currentTheme().text.labelLarge.font());
  return QSize(200, static_cast<int>(fm.height()) + (columns_ ? 8 + 10 : 10 + 10));
}

// Lists the full titles in the order they are painted, current version first and empty slots
// skipped.
QStringList VersionTitlesHeader::titles() const {
  auto& state = controller_.state<ReaderState>();
  QStringList out;
  if (state.currentVersion)
    out << versionDisplayTitle(controller_, state.currentVersion->id, state.currentVersion->titles);
  for (const auto& p : state.parallels)
    if (p) out << versionDisplayTitle(controller_, p->id, p->titles);
  return out;
}

void VersionTitlesHeader::paintEvent(QPaintEvent*) {
  auto& state = controller_.state<ReaderState>();
  if (!state.currentVersion) return;
  std::vector<const BibleVersion*> versions{state.currentVersion.get()};
  for (const auto& p : state.parallels)
    if (p) versions.push_back(p.get());
  const AppTheme& theme = currentTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont titleFont = theme.text.labelLarge.font();
  titleFont.setWeight(QFont::DemiBold);
  QFont badgeFont = theme.text.labelSmall.font();
  badgeFont.setWeight(QFont::DemiBold);
  const QFontMetricsF titleMetrics(titleFont);
  const QFontMetricsF badgeMetrics(badgeFont);
  const qreal top = columns_ ? 8 : 10;
  const qreal rowHeight = titleMetrics.height();

  // Returns the width used, from x to the end of the title, so that the caller can place the next
  // one. At x = 100 a badge 30 px wide puts the title at 136; with maxWidth 260 it may take 224
  // px, and a title of 80 px returns 116.
  auto drawOne = [&](const BibleVersion& v, qreal x, qreal maxWidth) -> qreal {
    const QString badge = languageBadgeLabel(v.language);
    const QRectF badgeRect(x, top + (rowHeight - badgeMetrics.height() - 2) / 2,
                           badgeMetrics.horizontalAdvance(badge) + 8, badgeMetrics.height() + 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.secondaryContainer);
    painter.drawRoundedRect(badgeRect, 5, 5);
    painter.setFont(badgeFont);
    painter.setPen(theme.scheme.onSecondaryContainer);
    painter.drawText(badgeRect, Qt::AlignCenter, badge);
    const qreal tx = badgeRect.right() + 6;
    // The floor of 20 px keeps the room for the title positive when the badge fills a narrow
    // column.
    const QString title = titleMetrics.elidedText(versionDisplayTitle(controller_, v.id, v.titles), Qt::ElideRight,
                                                  std::max<qreal>(20, maxWidth - (tx - x)));
    painter.setFont(titleFont);
    painter.setPen(theme.scheme.primary);
    painter.drawText(QPointF(tx, top + titleMetrics.ascent()), title);
    return tx + titleMetrics.horizontalAdvance(title) - x;
  };

  const int n = static_cast<int>(versions.size()) - 1;
  // Without a view there are no columns to align to, and the side-by-side layout below is used.
  if (columns_ && view_) {
    // Over the text columns of the paragraphs below.
    const auto [textLeft, textWidth] = VerseParagraph::textArea(view_->contentWidth());
    const qreal left = view_->contentLeft() + textLeft;
    // Here n is the number of parallels, so n + 1 columns have n gaps between them; with no
    // parallel the single title gets the full text width.
    const qreal colW = (textWidth - n * VerseParagraph::kColumnGap) / (n + 1);
    for (int i = 0; i <= n; ++i)
      drawOne(*versions[static_cast<size_t>(i)], left + i * (colW + VerseParagraph::kColumnGap), colW);
    return;
  }
  qreal x = (view_ ? view_->contentLeft() : 12) + 12;
  for (const BibleVersion* v : versions) {
    // Each title starts 18 px after the one before it; a title of 116 px at x = 100 puts the next
    // at 234.
    x += drawOne(*v, x, 260) + 18;
  }
}

}  // namespace tarvene
