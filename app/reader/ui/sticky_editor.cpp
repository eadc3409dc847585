/*
 * Shows one sticky note as a dialog painted in the note's own paper colour. openStickyEditor
 * builds it for a stored sticky or a fresh one and returns while it is still open. The chosen
 * colour lives in color_, which the swatch row, the background and save() all read, so a click on
 * a dot changes that field and then redraws. sticky_ itself stays as it came in: edits are merged
 * into a copy on saving, so cancelling leaves the stored note alone.
 */
#include "reader/ui/sticky_editor.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/theme.h"
#include "reader/annotations/annotation_colors.h"
#include "reader/annotations/annotation_operations.h"
#include "reader/annotations/annotation_records_ops.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_icons.h"
#include "reader/ui/verse_paragraph_model.h"

namespace tarvene {

namespace {

// Settings key under which save() stores the colour name; renaming it would orphan values already
// written.
const QString kStickyColor = QStringLiteral("stickyColor");

// The check mark is fixed at construction, so a dot cannot be switched on or off later;
// rebuildSwatches() replaces the whole row instead.
class ColorDot : public QAbstractButton {
 public:
  ColorDot(const QColor& color, bool chosen, QWidget* parent)
      : QAbstractButton(parent), color_(color), chosen_(chosen) {
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 50), 1));
    p.setBrush(color_);
    // The half-pixel inset keeps the 1 px outline, which is centred on the path, inside the
    // widget: a 30 px dot is drawn from 0.5 to 29.5.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // An 18 px check in a 30 px dot leaves (30 - 18) / 2 = 6 px on each side.
    if (chosen_) p.drawPixmap(QPointF(6, 6), readerIconPixmap(ReaderIcon::check, QColor(0x1D1D1F), 18));
  }

 private:
  QColor color_;
  bool chosen_;
};

}  // namespace

// color_ is read from the member sticky_, because the parameter has been moved from by then; this
// relies on sticky_ being declared before color_.
StickyEditor::StickyEditor(AppController& controller, Sticky sticky, bool isNew, QWidget* parent)
    : QDialog(parent), controller_(controller), sticky_(std::move(sticky)), isNew_(isNew), color_(sticky_.color) {
  setObjectName(QStringLiteral("sticky-editor"));
  // Accepting or rejecting also deletes the dialog, so a pointer kept by a caller dies with it.
  setAttribute(Qt::WA_DeleteOnClose);
  const QString label = verseRefLabel(controller, sticky_.book, sticky_.chapter, sticky_.verse);
  setWindowTitle(localize("포스트잇 · {0}", {label}));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(14);
  auto* title = new QLabel(localize("포스트잇 · {0}", {label}), this);
  title->setObjectName(QStringLiteral("sticky-editor-title"));
  setTextRole(title, TextRole::titleLarge);
  column->addWidget(title);

  auto* content = new QWidget(this);
  content->setFixedWidth(360);
  auto* inner = new QVBoxLayout(content);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(12);
  swatches_ = new QHBoxLayout;
  swatches_->setSpacing(6);
  inner->addLayout(swatches_);
  text_ = new QPlainTextEdit(sticky_.text, content);
  text_->setObjectName(QStringLiteral("sticky-text"));
  text_->setPlaceholderText(localize("붙여 둘 말을 적으세요"));
  text_->setFrameShape(QFrame::NoFrame);
  // The transparent background lets the paper colour from paintEvent() show behind the text.
  text_->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }").arg(currentTheme().ink().name()));
  const int line = text_->fontMetrics().lineSpacing();
  // Grows from four to ten lines: with a line spacing of 20 px, from 92 to 212 px.
  text_->setMinimumHeight(line * 4 + 12);
  text_->setMaximumHeight(line * 10 + 12);
  inner->addWidget(text_);
  column->addWidget(content);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  // A new sticky has not been stored yet, so there is nothing to peel off.
  if (!isNew_) {
    auto* peelButton = new QPushButton(localize("떼기"), this);
    peelButton->setObjectName(QStringLiteral("sticky-peel"));
    peelButton->setIcon(readerIcon(ReaderIcon::trash, QColor(0x8A1C1C), 18));
    setButtonStyle(peelButton, "text");
    connect(peelButton, &QPushButton::clicked, this, guarded([this] { peel(); }));
    actions->addWidget(peelButton);
  }
  actions->addStretch(1);
  auto* cancel = new QPushButton(localize("취소"), this);
  cancel->setObjectName(QStringLiteral("sticky-cancel"));
  setButtonStyle(cancel, "text");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(cancel);
  auto* saveButton = new QPushButton(isNew_ ? localize("붙이기") : localize("저장"), this);
  saveButton->setObjectName(QStringLiteral("sticky-save"));
  setButtonStyle(saveButton, "filled");
  saveButton->setDefault(true);
  connect(saveButton, &QPushButton::clicked, this, guarded([this] { save(); }));
  actions->addWidget(saveButton);
  column->addLayout(actions);
  rebuildSwatches();
  text_->setFocus();
}

void StickyEditor::rebuildSwatches() {
  // takeAt() hands over the layout item but not its widget, so both are disposed of here. The dots
  // go through deleteLater() because one of them may still be delivering the click that led here.
  while (QLayoutItem* item = swatches_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  for (StickyColor color : kStickyColors) {
    auto* dot = new ColorDot(stickyPaperColor(color, false), color == color_, this);
    dot->setObjectName(QStringLiteral("sticky-color-") + stickyColorName(color));
    dot->setToolTip(stickyColorLabel(color));
    connect(dot, &QAbstractButton::clicked, this, guarded([this, color] { chooseColor(color); }));
    swatches_->addWidget(dot);
  }
  // The loop above also removed the old stretch, so it is added again to keep the dots on the
  // left.
  swatches_->addStretch(1);
}

// Changes the open dialog alone; the setting and the sticky are written in save().
void StickyEditor::chooseColor(StickyColor color) {
  color_ = color;
  rebuildSwatches();
  update();
}

void StickyEditor::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), stickyPaperColor(color_, currentTheme().isDark()));
}

void StickyEditor::save() {
  // Written for existing stickies too, so recolouring an old note also changes the remembered
  // colour.
  controller_.settings().setString(kStickyColor, stickyColorName(color_));
  saveSticky(controller_, copyStickyWith(sticky_, text_->toPlainText(), color_));
  accept();
}

void StickyEditor::peel() {
  removeSticky(controller_, sticky_);
  accept();
}

// With an existing sticky, the book, chapter and verse arguments are ignored, since the note
// carries its own place.
StickyEditor* openStickyEditor(QWidget* context, AppController& controller, const std::optional<Sticky>& existing,
                               std::optional<int> book, std::optional<int> chapter, int verse) {
  QWidget* parent = context ? context->window() : nullptr;
  StickyEditor* editor = nullptr;
  if (existing) {
    editor = new StickyEditor(controller, *existing, false, parent);
  } else {
    // Book and chapter fall back separately: a given book with no chapter is paired with the
    // reader's current chapter.
    const auto& state = controller.state<ReaderState>();
    Sticky fresh = initSticky(book.value_or(state.book), chapter.value_or(state.chapter), verse,
                              defaultStickyColor(controller), QString());
    editor = new StickyEditor(controller, std::move(fresh), true, parent);
  }
  editor->setModal(true);
  // Unlike exec(), open() returns at once, so the caller receives the editor while it is on
  // screen.
  editor->open();
  return editor;
}

}  // namespace tarvene
