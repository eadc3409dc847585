/*
 * Lets the user edit a sticky note's text and colour, then attach it or peel it off. The
 * constructor fills the fields from the given sticky, and the swatches and text field hold the
 * changes until a button is pressed. Attach and peel both go through finishWith, which stores the
 * result and accepts; cancel rejects without writing a result. The text field's height is refitted
 * whenever its document changes.
 */
#include "notes/ui/note_sticky_dialog.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/flow_layout.h"
#include "core/ui/theme.h"

namespace tarvene {

namespace {

// A round swatch of a sticky colour, 30 px across, with a check mark when chosen.
class StickySwatch : public QAbstractButton {
 public:
  StickySwatch(StickyColor color, QWidget* parent) : QAbstractButton(parent), color_(color) {
    setCheckable(true);
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("sticky-color-") + stickyColorName(color));
    setAccessibleName(stickyColorName(color));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 0x30), 1));
    p.setBrush(stickyFill(color_));
    // The half-pixel inset keeps the whole one-pixel outline inside the widget.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasFocus()) {
      p.setPen(QPen(currentTheme().scheme.primary, 2));
      p.setBrush(Qt::NoBrush);
      // A 2 px pen centred 1 px from the edge covers exactly the outermost two pixels, so the
      // focus ring is not clipped.
      p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    if (!isChecked()) return;
    // The check mark, 18 px, black at 87 %.
    QColor ink(0, 0, 0);
    ink.setAlphaF(0.87f);
    p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = QRectF(rect()).center();
    QPainterPath mark;
    // Offsets are from the centre: in the 30 px swatch the stroke runs from (8, 15) through (12.5,
    // 19.5) to (22, 10).
    mark.moveTo(c + QPointF(-7, 0));
    mark.lineTo(c + QPointF(-2.5, 4.5));
    mark.lineTo(c + QPointF(7, -5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
  }

 private:
  StickyColor color_;
};

}  // namespace

NoteStickyDialog::NoteStickyDialog(const NoteSticky& sticky, QWidget* parent) : QDialog(parent), color_(sticky.color) {
  setObjectName(QStringLiteral("note-sticky-dialog"));
  setWindowTitle(localize("포스트잇"));
  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel(localize("포스트잇"), this);
  setTextRole(heading, TextRole::titleLarge);
  column->addWidget(heading);

  auto* swatchRow = new QWidget(this);
  auto* flow = new FlowLayout(swatchRow, 10, 10);
  flow->setContentsMargins(0, 0, 0, 0);
  for (StickyColor color : kStickyColors) {
    auto* swatch = new StickySwatch(color, swatchRow);
    swatch->setChecked(color == color_);
    connect(swatch, &QAbstractButton::clicked, this, guarded([this, color] { chooseColor(color); }));
    flow->addWidget(swatch);
    swatches_.emplace_back(color, swatch);
  }
  column->addWidget(swatchRow);

  text_ = new QPlainTextEdit(sticky.text, this);
  text_->setObjectName(QStringLiteral("note-sticky-text"));
  text_->setPlaceholderText(localize("메모"));
  // Tab moves on to the next control instead of typing a tab, so the buttons can be reached from
  // the keyboard.
  text_->setTabChangesFocus(true);
  text_->setStyleSheet(
      QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 4px; background: transparent; }")
          .arg(currentTheme().scheme.outline.name()));
  column->addWidget(text_);
  connect(text_->document(), &QTextDocument::contentsChanged, this, guarded([this] { fitTextField(); }));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* peel = new QPushButton(localize("떼기"), this);
  peel->setObjectName(QStringLiteral("note-sticky-peel"));
  setButtonStyle(peel, "text");
  auto* cancel = new QPushButton(localize("취소"), this);
  cancel->setObjectName(QStringLiteral("note-sticky-cancel"));
  setButtonStyle(cancel, "text");
  auto* attach = new QPushButton(localize("붙이기"), this);
  attach->setObjectName(QStringLiteral("note-sticky-attach"));
  setButtonStyle(attach, "filled");
  attach->setDefault(false);
  attach->setAutoDefault(false);
  for (QPushButton* b : {peel, cancel, attach}) {
    // Push buttons in a QDialog are auto-default, so Enter on another control could press one.
    // Turning this off for all three means the dialog closes this way only on a deliberate press.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  column->addLayout(buttons);
  connect(peel, &QPushButton::clicked, this, guarded([this] { finishWith(true); }));
  connect(cancel, &QPushButton::clicked, this, guarded([this] { reject(); }));
  connect(attach, &QPushButton::clicked, this, guarded([this] { finishWith(false); }));
  setMinimumWidth(320);
  // The text was set before the signal was connected, so the first fit has to be called by hand.
  fitTextField();
  text_->setFocus(Qt::OtherFocusReason);
}

void NoteStickyDialog::chooseColor(StickyColor color) {
  color_ = color;
  // A click toggles a checkable button by itself, so a click on the chosen swatch would uncheck
  // it. Setting every swatch from color_ restores its mark and clears the previous one.
  for (auto& [c, swatch] : swatches_) swatch->setChecked(c == color_);
}

// The result is stored before accept(), so it is already there when the dialog reports that it
// finished. Peeling also carries the current text and colour, with the flag telling the two apart.
void NoteStickyDialog::finishWith(bool peelOff) {
  // The text goes back exactly as typed, blanks and line breaks included.
  result_ = StickyDialogResult{text_->toPlainText(), color_, peelOff};
  accept();
}

void NoteStickyDialog::fitTextField() {
  // Three lines when empty, growing to five; longer texts scroll inside.
  const QFontMetrics metrics(text_->font());
  // Wrapped lines count, not just paragraphs: one paragraph wrapped into four lines makes the
  // field four lines high. A block not laid out yet reports no lines and counts as one.
  int lines = 0;
  for (QTextBlock block = text_->document()->begin(); block.isValid(); block = block.next())
    lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
  lines = std::clamp(lines, 3, 5);
  const QMargins margins = text_->contentsMargins();
  // Fixing the height is what makes the field grow and shrink. With a line spacing of 20, a
  // document margin of 4 and no contents margins, an empty text gives 3 × 20 + 8 + 20 = 88 px, and
  // five or more lines give 128.
  text_->setFixedHeight(lines * metrics.lineSpacing() + 2 * static_cast<int>(text_->document()->documentMargin()) +
                        margins.top() + margins.bottom() + 20);
}

}  // namespace tarvene
