/*
 * Lays out the title field, the template chips and the paper tiles, and holds the choice in two
 * members that the chips and tiles only mirror. A click goes through setTemplate or setPaper,
 * which stores the value and then marks the whole group anew, finding its widgets by the prefix of
 * their object names. The create button makes the note from the title and both members and only
 * then accepts the dialog. showNewNoteDialog wraps this in a coroutine that takes the note out of
 * the dialog.
 */
#include "notes/ui/new_note_dialog.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/modal_result.h"
#include "core/ui/theme.h"
#include "notes/paper_style.h"

namespace tarvene {
namespace {

// The paper's 100 × 62 preview with its label under it.
class PaperTile : public QWidget {
 public:
  PaperTile(NotePaper paper, std::function<void()> pick, QWidget* parent)
      : QWidget(parent), paper_(paper), pick_(std::move(pick)) {
    // setPaper finds the tiles by this prefix and tells them apart by the rest, so both places
    // must spell the name alike.
    setObjectName(QStringLiteral("new-paper-") + notePaperName(paper));
    setFixedWidth(100);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 66, 0, 0);
    auto* label = new QLabel(paperLabel(paper), this);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    setTextRole(label, TextRole::bodySmall);
    column->addWidget(label);
  }
  void setCurrent(bool current) {
    current_ = current;
    update();
  }
  bool isCurrent() const { return current_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 3 px pen of the chosen tile's frame: 1.5 + 97 + 1.5 fills the 100 px
    // width, and nothing of the frame is cut off.
    const QRectF box(1.5, 1.5, 97, 59);
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    p.save();
    p.setClipPath(clip);
    p.translate(box.topLeft());
    PaperPainter{&paperStyleOf(paper_), 12, 0, 18, true}.paint(p, box.width(), box.height());
    // Drops the clip and the shift again, or the frame would be drawn off its place and lose its
    // outer half.
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(current_ ? QPen(currentTheme().scheme.primary, 3) : QPen(QColor(0x9E9E9E), 1));
    p.drawRoundedRect(box, 8, 8);
  }
  void mouseReleaseEvent(QMouseEvent*) override { guarded(pick_)(); }

 private:
  NotePaper paper_;
  std::function<void()> pick_;
  bool current_ = false;
};

}  // namespace

NewNoteDialog::NewNoteDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("new-note-dialog"));
  setWindowTitle(localize("새 노트 만들기"));
  auto* outer = new QVBoxLayout(this);
  auto* heading = new QLabel(localize("새 노트 만들기"), this);
  setTextRole(heading, TextRole::titleLarge);
  outer->addWidget(heading);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  // With sideways scrolling off, the 540 px must fit into the dialog's 580 together with the
  // margins and a vertical scroll bar.
  content->setFixedWidth(540);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);

  title_ = new QLineEdit(content);
  title_->setObjectName(QStringLiteral("new-note-title"));
  title_->setPlaceholderText(localize("제목"));
  title_->setFocusPolicy(Qt::ClickFocus);
  column->addWidget(title_);

  auto addHeading = [&](const char* text) {
    auto* label = new QLabel(localize(text), content);
    setTextRole(label, TextRole::titleSmall);
    column->addWidget(label);
  };
  addHeading("양식");
  auto* chips = new QWidget(content);
  auto* chipRow = new QHBoxLayout(chips);
  chipRow->setContentsMargins(0, 0, 0, 0);
  for (NoteTemplate kind : kAllTemplates) {
    auto* chip = new Chip(localize(noteTemplateLabelSource(kind)), true, chips);
    chip->setObjectName(QStringLiteral("template-") + noteTemplateKey(kind));
    // Starts from the member's default, so the chips show what create() would use without a click.
    chip->setChecked(kind == template_);
    // A checkable button flips itself when clicked; setTemplate sets all chips from the choice
    // afterwards, so clicking the chosen one again leaves it checked.
    connect(chip, &QAbstractButton::clicked, this, guarded([this, kind] { setTemplate(kind); }));
    chipRow->addWidget(chip);
  }
  chipRow->addStretch();
  column->addWidget(chips);

  addHeading("종이");
  auto* papers = new QWidget(content);
  auto* paperFlow = new FlowLayout(papers);
  for (NotePaper paper : kAllPapers) {
    auto* tile = new PaperTile(
        paper, [this, paper] { setPaper(paper); }, papers);
    tile->setCurrent(paper == paper_);
    paperFlow->addWidget(tile);
  }
  column->addWidget(papers);
  column->addStretch();
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  auto* cancel = new QPushButton(localize("취소"), this);
  setButtonStyle(cancel, "text");
  connect(cancel, &QPushButton::clicked, this, guarded([this] { reject(); }));
  auto* create = new QPushButton(localize("만들기"), this);
  create->setObjectName(QStringLiteral("create-note"));
  setButtonStyle(create, "filled");
  create->setDefault(true);
  connect(create, &QPushButton::clicked, this, guarded([this] { this->create(); }));
  actions->addWidget(cancel);
  actions->addWidget(create);
  outer->addLayout(actions);
  resize(580, 520);
}

void NewNoteDialog::setTemplate(NoteTemplate kind) {
  template_ = kind;
  // Neither chips nor tiles have a meta-object of their own: they are told apart by name.
  for (auto* chip : findChildren<QAbstractButton*>())
    if (chip->objectName().startsWith(QStringLiteral("template-")))
      chip->setChecked(chip->objectName() == "template-" + noteTemplateKey(kind));
}

// The cast is unchecked: a widget in this dialog whose name starts with the prefix must be a
// PaperTile. The search covers all descendants, as the tiles lie several levels down.
void NewNoteDialog::setPaper(NotePaper paper) {
  paper_ = paper;
  for (auto* widget : findChildren<QWidget*>())
    if (widget->objectName().startsWith(QStringLiteral("new-paper-")))
      static_cast<PaperTile*>(widget)->setCurrent(widget->objectName() == "new-paper-" + notePaperName(paper));
}

void NewNoteDialog::create() {
  // Filled before accept(), so the note is there as soon as the dialog closes; after a cancel it
  // stays empty.
  note_ = createNoteFromTemplate(title_->text(), template_, paper_);
  accept();
}

QCoro::Task<std::optional<Note>> showNewNoteDialog(QWidget* context) {
  auto* dialog = new NewNoteDialog(context ? context->window() : nullptr);
  // The note is read out of the dialog itself, so closing must not delete it first.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  auto answer = modalResult(dialog, [](NewNoteDialog& d) { return d.note(); });
  co_return co_await std::move(answer);
}

}  // namespace tarvene
