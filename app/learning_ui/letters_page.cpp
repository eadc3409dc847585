/*
 * Shows the letters of Greek or Hebrew as painted tiles in a scrolling page, one grid per section
 * under a heading and a note. The page picks the script and the font once, in its constructor, and
 * hands both to the tiles. Each grid works out its columns and tile size from its width and places
 * the tiles itself, without a Qt layout. Height, size hint and placement share one calculation, so
 * the room a grid asks for matches the room its tiles take.
 */
#include "learning_ui/letters_page.h"

#include <QLabel>
#include <QResizeEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/fonts.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "learning/letter_tables.h"

namespace tarvene {

namespace {

constexpr int kLetterGap = 10;
constexpr int kLetterMargin = 16;

// One letter, painted by hand in paintEvent without child widgets; the accessible name carries the
// letter and its name, since the painted text is invisible to assistive tools.
class LetterTile : public QWidget {
 public:
  LetterTile(const LetterInfo& info, const QFont& letterFont, bool rightToLeft, QWidget* parent)
      : QWidget(parent), info_(info), letterFont_(letterFont), rtl_(rightToLeft) {
    setObjectName(QStringLiteral("letter-tile"));
    setAccessibleName(QString::fromUtf8(info.letter) + QStringLiteral(" · ") + QString::fromUtf8(info.name));
  }
  QString letter() const { return QString::fromUtf8(info_.letter); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppTheme& theme = currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 14, 14);
    // The page's column is the theme's surface; the tile stands out with the field fill.
    p.fillPath(path, fillColor(theme));
    QFont letter = letterFont_;
    // The loop below takes off one pixel at a time and stops at 10 px, even if the text is still
    // wider than the tile less its 10 px margins.
    letter.setPixelSize(34);
    const QString text = QString::fromUtf8(info_.letter);
    // Several forms stay on one line, made smaller when they would not fit.
    for (int size = 34; size > 10 && QFontMetrics(letter).horizontalAdvance(text) > width() - 20; --size)
      letter.setPixelSize(size - 1);
    QFont nameFont = font();
    nameFont.setPixelSize(13);
    QFont soundFont = font();
    soundFont.setPixelSize(12);
    // The letter, its name and its sound as one column centred in the tile.
    const int contentHeight = QFontMetrics(letter).height() + 4 + QFontMetrics(nameFont).height() + 2 +
                              2 * QFontMetrics(soundFont).height();
    // When the text is taller than the tile the computed offset would be negative; it then starts
    // 10 px from the top and runs over at the bottom.
    const int top = std::max(10, (height() - contentHeight) / 2);
    const QRect inner = rect().adjusted(10, top, -10, -10);
    p.setFont(letter);
    p.setPen(theme.ink());
    p.setLayoutDirection(rtl_ ? Qt::RightToLeft : Qt::LeftToRight);
    const int letterHeight = QFontMetrics(letter).height();
    p.drawText(QRect(inner.left(), inner.top(), inner.width(), letterHeight), Qt::AlignCenter, text);
    QFont name = font();
    name.setPixelSize(13);
    name.setWeight(QFont::DemiBold);
    p.setFont(name);
    const QFontMetrics nm(name);
    const QString line = QString::fromUtf8(info_.name) + QStringLiteral(" · ") + QString::fromUtf8(info_.roman);
    const int nameTop = inner.top() + letterHeight + 4;
    // The direction of the script holds for the letter alone; the name line is laid out left to
    // right for both languages.
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(QRect(inner.left(), nameTop, inner.width(), nm.height()), Qt::AlignCenter,
               nm.elidedText(line, Qt::ElideRight, inner.width()));
    QFont sound = font();
    sound.setPixelSize(12);
    p.setFont(sound);
    p.setPen(theme.secondaryInk());
    const QRect soundBox(inner.left(), nameTop + nm.height() + 2, inner.width(), inner.bottom() - nameTop - nm.height());
    const QFontMetrics sm(sound);
    // At most two lines, the second cut with an ellipsis.
    QString first = QString::fromUtf8(info_.sound), second;
    if (sm.horizontalAdvance(first) > inner.width()) {
      // Finds the longest beginning that fits by dropping characters from the end; it keeps at
      // least one, so the second line shrinks however narrow the tile is.
      int cut = static_cast<int>(first.size());
      while (cut > 1 && sm.horizontalAdvance(first.left(cut)) > inner.width()) --cut;
      const int blank = static_cast<int>(first.left(cut).lastIndexOf(QLatin1Char(' ')));
      // Breaks at the last blank inside the fitting part: if 14 characters fit and the blank is at
      // 9, the first line gets 9. Text without a blank is cut in mid-word.
      if (blank > 0) cut = blank;
      second = sm.elidedText(first.mid(cut).trimmed(), Qt::ElideRight, inner.width());
      first = first.left(cut);
    }
    p.drawText(QRect(soundBox.left(), soundBox.top(), soundBox.width(), sm.height()), Qt::AlignCenter, first);
    if (!second.isEmpty())
      p.drawText(QRect(soundBox.left(), soundBox.top() + sm.height(), soundBox.width(), sm.height()), Qt::AlignCenter,
                 second);
  }

 private:
  LetterInfo info_;
  QFont letterFont_;
  bool rtl_;
};

// A grid that takes its full height in the page's list and lays its tiles out by width.
class LetterGrid : public QWidget {
 public:
  explicit LetterGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("letter-grid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  void add(LetterTile* tile) { tiles_.push_back(tile); }
  bool hasHeightForWidth() const override { return true; }
  // Rows are rounded up, and gaps lie between rows only. At 600 px there are 5 columns of 105.6
  // px, so tiles are 129 px high, and 12 tiles take 3 rows: 3 * 129 + 2 * 10 = 407. Without tiles
  // the height is 0.
  int heightForWidth(int width) const override {
    const auto [n, tileWidth] = metrics(width);
    const int rows = (static_cast<int>(tiles_.size()) + n - 1) / n;
    return rows * static_cast<int>(std::ceil(tileWidth / 0.82)) + std::max(0, rows - 1) * kLetterGap;
  }
  // Measured at the width the grid has (a fixed height rules its row in the
  // page's column): a guess of another width leaves rows cut or gaps between.
  QSize sizeHint() const override {
    const int w = width() > 0 ? width() : 600;
    return QSize(w, heightForWidth(w));
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    // The layout must be asked again when the new width needs another height; comparing the
    // heights first avoids a needless layout pass.
    if (event->oldSize().width() != width() && heightForWidth(width()) != heightForWidth(event->oldSize().width()))
      updateGeometry();
    const auto [n, tileWidth] = metrics(width());
    const int tileHeight = static_cast<int>(std::ceil(tileWidth / 0.82));
    for (size_t i = 0; i < tiles_.size(); ++i) {
      const int row = static_cast<int>(i) / n, column = static_cast<int>(i) % n;
      // The position is computed in fractions and cut to whole pixels last, so rounding does not
      // add up across the columns: at 600 px the second tile starts at 131 and the fifth at 478.
      tiles_[i]->setGeometry(static_cast<int>(kLetterMargin + column * (tileWidth + kLetterGap)),
                             row * (tileHeight + kLetterGap), static_cast<int>(tileWidth), tileHeight);
    }
  }

 private:
  // Gives the column count and the width of one tile after both side margins and the gaps between
  // columns. The lower bound of 1 keeps the size positive for a width smaller than margins and
  // gaps, such as before the first layout.
  std::pair<int, double> metrics(int width) const {
    const int n = letterGridColumns(width);
    return {n, std::max(1.0, (width - 2.0 * kLetterMargin - (n - 1) * kLetterGap) / n)};
  }
  // In display order. The tiles are child widgets of the grid, which Qt deletes; the vector only
  // points to them.
  std::vector<LetterTile*> tiles_;
};

}  // namespace

// Aims at about 118 px a column: 600 px gives 5, while 300 px is raised from 2 to 3 and 1000 px is
// lowered from 8 to 7. The lower bound also keeps the divisions by the column count valid.
int letterGridColumns(int width) { return std::clamp(width / 118, 3, 7); }

// A code other than "grc" gives the Hebrew chart. The controller is needed for the font lookup
// here and is not kept.
LettersPage::LettersPage(std::shared_ptr<AppController> controller, const QString& languageCode, QWidget* parent)
    : QWidget(parent), greek_(languageCode == QLatin1String("grc")) {
  setObjectName(QStringLiteral("letters-page"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, cardSurfaceColor(currentTheme()));
  setPalette(pal);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(makePageHeader(this, localize(greek_ ? "헬라어 글자" : "히브리어 글자"), QStringLiteral("letters-title")).bar);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 32);
  column->setSpacing(0);
  QFont letterFont = font();
  // Without a family for the script the tiles keep the page's own font.
  if (const auto family = bibleFontFamily(*controller, greek_ ? QStringLiteral("grc") : QStringLiteral("hbo")))
    letterFont.setFamily(*family);
  // The letter tables know Hebrew as "he", while the font lookup above asks for "hbo".
  for (const LetterSection& section : letterSections(greek_ ? "grc" : "he")) {
    auto* heading = new QLabel(localize(section.title), body);
    heading->setObjectName(QStringLiteral("letters-section-title"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPixelSize(17);
    heading->setFont(bold);
    heading->setContentsMargins(20, 20, 20, 2);
    column->addWidget(heading);
    auto* note = new QLabel(localize(section.note), body);
    note->setObjectName(QStringLiteral("letters-section-note"));
    note->setWordWrap(true);
    note->setContentsMargins(20, 0, 20, 10);
    QPalette notePalette = note->palette();
    notePalette.setColor(QPalette::WindowText, currentTheme().secondaryInk());
    note->setPalette(notePalette);
    column->addWidget(note);
    auto* grid = new LetterGrid(body);
    for (const LetterInfo& info : *section.letters) grid->add(new LetterTile(info, letterFont, !greek_, grid));
    column->addWidget(grid);
  }
  // Takes up the spare height, so that short sections stay at the top.
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
}

QWidget* makeLettersPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args) {
  const QString code = args.text;
  return new LettersPage(controller, code);
}

}  // namespace tarvene
