/*
 * Builds an article's widgets once, in the constructor. The category name is looked up first,
 * because both the bar's title and the meta line read it; then articleBlocks splits the stored
 * body and each block becomes one widget in a single column. Body text goes through VerseLinkText,
 * while headings, the source and the credit are plain selectable labels. A link card opens its
 * target with the controller and library this page already shares. The text scale is read once, so
 * a page that is already built keeps its sizes.
 */
#include "study/ui/article_reader_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"
#include "modules/ui/page_functions.h"
#include "reader/data/book_list.h"
#include "reader/views/verse_link_text.h"
#include "study/ui/article_library_page.h"
#include "study/ui/study_page_bar.h"
#include "study/ui/study_tap_row.h"
#include "reader/ui/display_settings.h"

namespace tarvene {

namespace {

// The panel of a quotation: a light tint of the primary colour with a bar along its left edge.
class QuotationPanel : public QWidget {
 public:
  explicit QuotationPanel(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("article-quotation")); }

 protected:
  // Only the right corners are rounded; the left edge stays straight so that the bar lies flush
  // against it. The theme is read at each paint, so a repaint picks up a changed primary colour.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = currentTheme().scheme.primary;
    tint.setAlphaF(0.05);
    QPainterPath path;
    const QRectF r = rect();
    path.moveTo(r.topLeft());
    // A QRectF's right() is x plus width, so in a panel 300 wide this edge stops at 292 and the
    // curve ends at (300, 8), with the corner itself as its control point.
    path.lineTo(r.right() - 8, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + 8));
    path.lineTo(r.right(), r.bottom() - 8);
    path.quadTo(r.bottomRight(), QPointF(r.right() - 8, r.bottom()));
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.fillPath(path, tint);
    QColor bar = currentTheme().scheme.primary;
    bar.setAlphaF(0.6);
    p.fillRect(QRectF(0, 0, 3, r.height()), bar);
  }
};

// Works on its own copy of the font, so the caller's stays as it was. The size is rounded to whole
// pixels, and a weight of zero or less keeps the weight the font came with.
QFont sized(QFont font, double size, int weight = -1) {
  font.setPixelSize(qRound(size));
  if (weight > 0) font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

}  // namespace

QString articleSourceText(const QString& url) {
  const QByteArray decoded = QByteArray::fromPercentEncoding(url.toUtf8());
  QStringDecoder utf8(QStringDecoder::Utf8);
  // The decoder only runs when its result is turned into a QString, so hasError() has to be asked
  // after this line. "%EA%B0%80" gives "가", while "%FF" is no valid UTF-8 and returns the address
  // untouched.
  const QString text = utf8(decoded);
  return utf8.hasError() ? url : text;
}

// The arguments are moved into the members, so the body must use controller_, library_ and
// article_. The controller must not be null; the library may be, and is checked before each use
// here.
ArticleReaderPage::ArticleReaderPage(std::shared_ptr<AppController> controller, std::shared_ptr<ArticleLibrary> library,
                                     Article article, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), library_(std::move(library)), article_(std::move(article)) {
  setObjectName(QStringLiteral("article-reader"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, cardSurfaceColor(currentTheme()));
  setPalette(palette);
  // Has to run before titleText() is called for the bar below. When the library is null, closed or
  // lacks the category, the name stays empty and the meta line shows the date alone.
  if (library_ && library_->isOpen())
    for (const ArticleCategory& c : libraryCategories(*library_))
      if (c.id == article_.category) categoryName_ = c.name;

  const auto& theme = currentTheme();
  const double s = readerTextScale(*controller_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeStudyPageBar(this, titleText(), "article-reader-title").bar);

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("article-content"));
  auto* body = new QVBoxLayout(content);
  body->setContentsMargins(centeredSheetPadding(this, QMargins(20, 12, 20, 32)));
  body->setSpacing(10);
  // Never shown: it only lends the font that the text role gives. At a scale of 1.2 the paragraph
  // size is 17 * 1.2 = 20.4, rounded to 20 pixels.
  QLabel probe;
  setTextRole(&probe, TextRole::bodyLarge);
  const QFont paragraph = sized(probe.font(), 17 * s);
  const QColor secondary = theme.secondaryInk();

  // Plain text format keeps characters such as "<" in an article from being read as markup. The
  // optional font is set after the role, so that it wins over the role's own.
  auto plain = [content](const QString& text, const char* name, TextRole role, std::optional<QFont> font = {}) {
    auto* label = new QLabel(text, content);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextRole(label, role);
    if (font) label->setFont(*font);
    return label;
  };
  auto linked = [this](const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new VerseLinkText(*controller_, text, parent);
    label->setObjectName(QStringLiteral("article-text"));
    label->setWordWrap(true);
    label->setFont(font);
    // Added to the flags the label already has, so that mouse selection does not replace the
    // interaction VerseLinkText set up.
    label->setTextInteractionFlags(label->textInteractionFlags() | Qt::TextSelectableByMouse);
    return label;
  };

  QLabel headlineProbe;
  setTextRole(&headlineProbe, TextRole::headlineSmall);
  QFont headline = headlineProbe.font();
  headline.setWeight(QFont::Bold);
  body->addWidget(plain(article_.title, "article-title", TextRole::headlineSmall, headline));
  QStringList meta;
  if (!categoryName_.isEmpty()) meta << categoryName_;
  meta << articleDateLabel(article_.date);
  auto* metaLine = plain(meta.join(QStringLiteral(" · ")), "article-meta", TextRole::bodySmall);
  metaLine->setProperty("inkRole", QStringLiteral("secondary"));
  body->addWidget(metaLine);

  for (const ArticleBlock& block : articleBlocks(article_.body)) {
    switch (block.kind) {
      case ArticleBlock::Kind::heading:
      case ArticleBlock::Kind::subheading: {
        const bool top = block.kind == ArticleBlock::Kind::heading;
        QLabel* label = plain(block.text, top ? "article-heading" : "article-subheading",
                              top ? TextRole::titleLarge : TextRole::titleMedium);
        // Read back after plain() has applied the role, so only the weight changes and the role's
        // size is kept.
        QFont bold = label->font();
        bold.setWeight(QFont::Bold);
        label->setFont(bold);
        body->addWidget(label);
        break;
      }
      case ArticleBlock::Kind::quotation: {
        auto* panel = new QuotationPanel(content);
        auto* inner = new QVBoxLayout(panel);
        inner->setContentsMargins(16, 10, 14, 10);
        inner->setSpacing(6);
        // Text and attribution are independent: a quotation without text still gets its panel with
        // the credit line alone.
        if (!block.text.isEmpty()) {
          auto* quote = linked(block.text, sized(paragraph, 16 * s), panel);
          QPalette quotePalette = quote->palette();
          QColor ink = theme.scheme.onSurface;
          ink.setAlphaF(0.82);
          quotePalette.setColor(QPalette::WindowText, ink);
          quote->setPalette(quotePalette);
          inner->addWidget(quote);
        }
        if (block.attribution) {
          auto* credit = linked(*block.attribution, sized(paragraph, 13 * s), panel);
          // Replaces the name "article-text" that linked() gave the label.
          credit->setObjectName(QStringLiteral("article-attribution"));
          credit->setAlignment(Qt::AlignRight);
          inner->addWidget(credit);
        }
        body->addWidget(panel);
        break;
      }
      case ArticleBlock::Kind::link: {
        // Stays empty for a link without a target; the card is drawn all the same. The id is
        // copied because the block is gone once the constructor's loop ends, long before a tap.
        std::function<void()> tap;
        if (block.target) {
          const int target = *block.target;
          tap = [this, target] { openArticle(this, controller_, library_, target); };
        }
        auto* card = new StudyTapRow(tap, content);
        card->setObjectName(QStringLiteral("article-link"));
        card->setAccessibleName(block.text);
        // A QWidget subclass paints a style sheet background only with this attribute. The
        // selector names the card, so the labels inside it don't take on the background too.
        card->setAttribute(Qt::WA_StyledBackground, true);
        card->setStyleSheet(QStringLiteral("QWidget#article-link { background: %1; border-radius: 10px; }")
                                .arg(cssRgba(fillColor(theme))));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        auto* icon = new QLabel(card);
        icon->setPixmap(iconPixmap(IconKind::editNote, theme.scheme.primary, 20));
        row->addWidget(icon);
        auto* caption = new QLabel(block.text, card);
        caption->setTextFormat(Qt::PlainText);
        caption->setWordWrap(true);
        setTextRole(caption, TextRole::bodyLarge);
        row->addWidget(caption, 1);
        auto* chevron = new QLabel(card);
        chevron->setPixmap(iconPixmap(IconKind::chevronRight, secondary, 14));
        row->addWidget(chevron);
        body->addWidget(card);
        break;
      }
      case ArticleBlock::Kind::listItem: {
        auto* item = new QWidget(content);
        item->setObjectName(QStringLiteral("article-list-item"));
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* marker = new QLabel(block.marker, item);
        marker->setObjectName(QStringLiteral("article-list-marker"));
        marker->setFont(paragraph);
        // A minimum, not a fixed width: short markers line up their texts at 24 pixels, and a
        // longer one can still grow.
        marker->setMinimumWidth(24);
        marker->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        marker->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.primary.name()));
        row->addWidget(marker, 0, Qt::AlignTop);
        row->addWidget(linked(block.text, paragraph, item), 1);
        body->addWidget(item);
        break;
      }
      case ArticleBlock::Kind::paragraph:
        body->addWidget(linked(block.text, paragraph, content));
        break;
    }
  }
  auto* divider = new QFrame(content);
  divider->setFrameShape(QFrame::HLine);
  divider->setProperty("role", QStringLiteral("divider"));
  divider->setFixedHeight(1);
  body->addWidget(divider);
  auto* source = plain(localize("원문: {0}", {articleSourceText(article_.url)}), "article-source", TextRole::bodySmall);
  source->setProperty("inkRole", QStringLiteral("secondary"));
  body->addWidget(source);
  if (library_ && library_->attribution()) {
    auto* credit = plain(*library_->attribution(), "article-credit", TextRole::bodySmall);
    credit->setProperty("inkRole", QStringLiteral("secondary"));
    body->addWidget(credit);
  }
  // Takes up the spare height when an article is shorter than the view, so its widgets stay
  // together at the top.
  body->addStretch(1);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("article-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // Makes the content follow the width of the view, which is what lets the labels wrap; that is
  // why the horizontal bar can stay off. setWidget below also takes ownership of the content,
  // which was created without a parent.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);
}

// Falls back from the category's name to the library's title in the content language, and to an
// empty string without a library.
QString ArticleReaderPage::titleText() const {
  if (!categoryName_.isEmpty()) return categoryName_;
  return library_ ? library_->titleIn(contentLanguageCode(*controller_)) : QString();
}

}  // namespace tarvene
