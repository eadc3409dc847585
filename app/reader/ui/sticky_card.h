#pragma once
// One verse sticky as a small paper note: the paper of its colour with a darker
// strip on top, an optional caption, the text, a soft shadow, one large rounded
// corner and a slight tilt that is the same for a note on every run.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "reader/data/verse_ref.h"
#include "userdb/annotation_records.h"

namespace tarvene {

// A hash of the text's UTF-8 bytes that does not change between runs or
// platforms (FNV-1a, 32 bits).
quint32 stableTextHash(const QString& text);
// (hash mod 5 − 2) × 0.0105 rad; positive turns the card clockwise.
double stickyTiltAngle(const QString& uid);

// Card and text colours for the theme's brightness.
QColor stickyCardColor(StickyColor color, bool dark);
QColor stickyTextColor(bool dark);
QColor stickyCaptionColor(bool dark);

class StickyCard : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMinWidth = 120;
  static constexpr int kMaxWidth = 300;
  static constexpr int kStripHeight = 7;

  explicit StickyCard(Sticky sticky, QString caption = {}, std::function<void()> onTap = {},
                      std::optional<int> lineLimit = std::nullopt, QWidget* parent = nullptr);

  const Sticky& sticky() const { return sticky_; }
  double tilt() const { return tilt_; }
  // The card itself, before its tilt, in widget coordinates.
  QRectF cardRect() const;
  // The text lines drawn, the last one elided when the limit cut the text.
  QStringList shownLines() const;
  bool elided() const;

  // References in the text drawn in `linkColor`; tapping one calls `open`
  // with it instead of the card's tap.
  void setReferenceLinks(std::vector<FoundVerseRef> refs, const QColor& linkColor,
                         std::function<void(const VerseRef&)> open);
  // The linked reference under a point in widget coordinates.
  std::optional<VerseRef> referenceAt(const QPointF& point) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 Q_SIGNALS:
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Layout {
    QSizeF card;
    QStringList lines;
    std::vector<int> starts;  // where each shown line starts in the text
    bool elided = false;
    double captionHeight = 0;
  };
  Layout layoutText() const;
  bool hitsCard(const QPointF& point) const;
  QTransform tiltTransform(const QRectF& card) const;

  Sticky sticky_;
  QString caption_;
  std::function<void()> onTap_;
  std::optional<int> lineLimit_;
  double tilt_;
  bool pressed_ = false;
  std::vector<FoundVerseRef> refs_;
  QColor linkColor_;
  std::function<void(const VerseRef&)> openRef_;
};

}  // namespace tarvene
