/*
 * Shows one NoteLook in a column of controls and passes each change on at once. Changes go from a
 * control through send(), which stores the new look and calls the callback; rebuild() goes the
 * other way and sets the controls from look_, without sending anything. It runs at construction,
 * on setLook, around a font download and, merged into one call, after changes of the controller.
 * Paper choices are marked anew in place, while font rows are thrown away and built again under a
 * FocusKeeper. A download is a coroutine that may outlive the sheet and picks the font once its
 * family is known.
 */
#include "notes/ui/note_appearance_sheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icons.h"
#include "core/ui/theme.h"
#include "modules/module_jobs.h"
#include "notes/note_appearance.h"
#include "notes/note_look.h"
#include "notes/paper_style.h"

namespace tarvene {

namespace {

// One paper to choose: its swatch, 84 × 64, framed, and its label under it.
class PaperChoice : public QAbstractButton {
 public:
  PaperChoice(NotePaper paper, bool current, QWidget* parent)
      : QAbstractButton(parent), paper_(paper), current_(current) {
    setObjectName(QStringLiteral("paper-") + notePaperName(paper));
    setText(paperLabel(paper));
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // 64 px of swatch, 8 px of space and 22 px of label. The swatch is painted from y = 4 to 68
    // and the label from 72, which leaves room for the 3 px frame around the chosen paper.
    setFixedSize(96, 64 + 8 + 22);
    setProperty("current", current);
  }
  bool isCurrent() const { return current_; }
  void setCurrent(bool current) {
    // Each rebuild calls this for every paper; only those whose mark changes are repainted.
    if (current == current_) return;
    current_ = current;
    setProperty("current", current);
    update();
  }
  NotePaper paper() const { return paper_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = currentTheme();
    const QRectF swatch((width() - 84) / 2.0, 4, 84, 64);
    p.save();
    p.translate(swatch.topLeft());
    p.setClipRect(QRectF(0, 0, 84, 64));
    PaperPainter{&paperStyleOf(paper_), 12, 0, 16, true}.paint(p, 84, 64);
    p.restore();
    const double border = current_ ? 3 : 1;
    p.setPen(QPen(current_ ? theme.scheme.primary : theme.scheme.outlineVariant, border));
    p.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so the path moves out by half the pen's width: at 3 px it
    // lies 1.5 px outside, and the frame's inner edge meets the swatch instead of covering it.
    p.drawRoundedRect(swatch.adjusted(-border / 2, -border / 2, border / 2, border / 2), 6, 6);
    if (hasFocus()) {
      p.setPen(QPen(theme.scheme.primary, 1, Qt::DotLine));
      p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    QFont font = theme.text.labelMedium.font();
    p.setFont(font);
    p.setPen(theme.ink());
    // The button's size is fixed, so a label wider than its 96 px is shortened with an ellipsis.
    p.drawText(QRectF(0, 64 + 8, width(), 22), Qt::AlignHCenter | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(text(), Qt::ElideRight, width()));
  }

 private:
  NotePaper paper_;
  bool current_;
};

QLabel* caption(const QString& text, QWidget* parent, TextRole role = TextRole::bodySmall) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  setTextRole(label, role);
  return label;
}

// Empties a column for a rebuild. The widgets are deleted later, not here, because a rebuild may
// be running inside the click of one of them; they are hidden at once so that they don't show
// beside their successors. Widgets inside a nested layout would not be reached, so the columns
// cleared here hold widgets directly.
void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

}  // namespace

NoteAppearanceSheet::NoteAppearanceSheet(AppController& controller, NoteLook look, QStringList pcFonts,
                                         OnChange onChange, QWidget* parent)
    : QWidget(parent),
      controller_(&controller),
      look_(std::move(look)),
      pcFonts_(std::move(pcFonts)),
      onChange_(std::move(onChange)),
      install_([](AppController& c, CatalogueEntry entry) { return installCatalogueEntry(c, std::move(entry)); }) {
  setObjectName(QStringLiteral("note-appearance-sheet"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("note-appearance-list"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);
  auto* content = new QWidget(scroll);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 8, 20, 20);
  column->setSpacing(8);

  column->addWidget(caption(localize("종이"), content, TextRole::titleMedium));
  papers_ = new QWidget(content);
  new FlowLayout(papers_, 8, 8);
  column->addWidget(papers_);

  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(caption(localize("글자 크기"), content, TextRole::bodyMedium));
  size_ = new QSlider(Qt::Horizontal, content);
  size_->setObjectName(QStringLiteral("note-look-size"));
  // The range lifts the slider's initial 0 to 10 and emits valueChanged. It is set before the
  // connection below, or building the sheet would send a size of 10.
  size_->setRange(10, 48);
  size_->setSingleStep(1);
  size_->setPageStep(1);
  sizeRow->addWidget(size_, 1);
  sizeValue_ = new QLabel(content);
  sizeValue_->setObjectName(QStringLiteral("note-look-size-value"));
  sizeValue_->setMinimumWidth(28);
  sizeRow->addWidget(sizeValue_);
  column->addLayout(sizeRow);
  connect(size_, &QSlider::valueChanged, this, guarded([this](int value) {
            sizeValue_->setText(QString::number(value));
            send(copyNoteLook(look_, {.size = double(value)}));
          }));

  auto* spacingRow = new QHBoxLayout;
  spacingRow->addWidget(caption(localize("줄 간격"), content, TextRole::bodyMedium));
  spacing_ = new QComboBox(content);
  spacing_->setObjectName(QStringLiteral("note-look-line-spacing"));
  spacingRow->addWidget(spacing_);
  spacingRow->addStretch(1);
  column->addLayout(spacingRow);
  // activated comes from the user's choice only, so refilling the box in rebuild() sends nothing
  // and needs no signal blocker, unlike the slider.
  connect(spacing_, &QComboBox::activated, this, guarded([this](int index) {
            send(copyNoteLook(look_, {.lineSpacing = spacing_->itemData(index).toDouble()}));
          }));

  column->addWidget(caption(localize("글꼴"), content, TextRole::titleMedium));
  fonts_ = new QWidget(content);
  auto* fontColumn = new QVBoxLayout(fonts_);
  fontColumn->setContentsMargins(0, 0, 0, 0);
  fontColumn->setSpacing(2);
  column->addWidget(fonts_);

  pcCaption_ = caption(localize("PC에 있는 글꼴"), content);
  column->addWidget(pcCaption_);
  search_ = new QLineEdit(content);
  search_->setObjectName(QStringLiteral("note-font-search"));
  search_->setPlaceholderText(localize("글꼴 이름 찾기"));
  search_->addAction(themedIcon(IconKind::search, currentTheme().secondaryInk(), 18), QLineEdit::LeadingPosition);
  search_->setStyleSheet(
      QStringLiteral("QLineEdit { border: 1px solid %1; }").arg(currentTheme().scheme.outline.name()));
  column->addWidget(search_);
  // The field lies outside pcList_, so it keeps the focus while the list is rebuilt at each
  // letter. The text is stored so that later full rebuilds filter by it too.
  connect(search_, &QLineEdit::textChanged, this, guarded([this](const QString& text) {
            fontSearchText_ = text;
            rebuildPcFonts();
          }));
  pcList_ = new QWidget(content);
  auto* pcColumn = new QVBoxLayout(pcList_);
  pcColumn->setContentsMargins(0, 0, 0, 0);
  pcColumn->setSpacing(2);
  column->addWidget(pcList_);
  column->addStretch(1);
  scroll->setWidget(content);

  // A font module loaded meanwhile turns its tile into a row.
  connect(&controller, &AppController::changed, this, guarded([this] {
    // Several changes in one turn of the event loop give one rebuild. The flag falls before
    // rebuild() runs, so a change raised during it queues another; with the sheet as its context,
    // the timer does not fire once the sheet is gone.
    if (rebuildQueued_) return;
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, guarded([this] {
                         rebuildQueued_ = false;
                         rebuild();
                       }));
  }));
  rebuild();
}

// Does not call onChange_, so the owner may hand a look back from inside that callback without
// starting a loop.
void NoteAppearanceSheet::setLook(const NoteLook& look) {
  look_ = look;
  rebuild();
}

// The new look is stored before the callback, so a setLook or another send made from there starts
// from it, and sending the same look twice stops at the comparison. Nothing is redrawn here: the
// marks of papers and fonts follow with the next rebuild.
void NoteAppearanceSheet::send(const NoteLook& look) {
  if (look == look_) return;
  look_ = look;
  if (onChange_) onChange_(look);
}

void NoteAppearanceSheet::rebuild() {
  rebuildPapers();
  {
    // Without the blocker, showing a look would change it: a size of 16.5 puts the slider at 17,
    // and valueChanged would send 17. The label is therefore set separately below; for a size of
    // 52 it says 52 while the slider stops at 48.
    const QSignalBlocker block(size_);
    size_->setValue(static_cast<int>(std::lround(look_.size)));
  }
  sizeValue_->setText(QString::number(std::lround(look_.size)));
  spacing_->clear();
  for (double value : lineSpacingChoices(look_.lineSpacing)) spacing_->addItem(lineSpacingLabel(value), value);
  // Looks the spacing up by its value, not its label. If the choices did not contain it, the index
  // would be -1 and the box would show nothing.
  spacing_->setCurrentIndex(spacing_->findData(look_.lineSpacing));
  rebuildFonts();
  // Depends on the computer's fonts, not on the search's matches, so a search without a match
  // still leaves its field in view.
  const bool pc = !pcFonts_.isEmpty();
  pcCaption_->setVisible(pc);
  search_->setVisible(pc);
  pcList_->setVisible(pc);
  rebuildPcFonts();
}

void NoteAppearanceSheet::rebuildPapers() {
  // The papers stay the same widgets: the one just clicked keeps the focus, and
  // the list does not move to wherever the focus would go next.
  const QList<PaperChoice*> shown = papers_->findChildren<PaperChoice*>(Qt::FindDirectChildrenOnly);
  if (!shown.isEmpty()) {
    // PaperChoice has no meta-object of its own, so the search above matches as QAbstractButton
    // does: no other kind of button may be put directly into papers_.
    for (PaperChoice* choice : shown) choice->setCurrent(choice->paper() == look_.paper);
    return;
  }
  for (NotePaper paper : kAllPapers) {
    auto* choice = new PaperChoice(paper, paper == look_.paper, papers_);
    connect(choice, &QAbstractButton::clicked, this,
            guarded([this, paper] { send(copyNoteLook(look_, {.paper = paper})); }));
    papers_->layout()->addWidget(choice);
  }
}

// Builds one selectable font row as a button with labels inside. No fontId stands for the default
// font, which counts as selected when the look has no font either; no family leaves the title in
// the theme's fonts.
QWidget* NoteAppearanceSheet::fontChoiceRow(const std::optional<QString>& fontId, const QString& label,
                                            const std::optional<QString>& family, const std::optional<QString>& second,
                                            QWidget* parent) {
  const AppTheme& theme = currentTheme();
  auto* row = new QPushButton(parent);
  // Carries the font's id, so the row for the same font has the same name after a rebuild;
  // FocusKeeper searches by it.
  row->setObjectName(QStringLiteral("font-") + fontId.value_or(QStringLiteral("default")));
  row->setProperty("fontId", fontId.value_or(QString()));
  const bool selected = fontId == look_.font;
  row->setProperty("selected", selected);
  setButtonStyle(row, "text");
  row->setAccessibleName(label);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(8, 4, 8, 4);
  auto* mark = new QLabel(row);
  mark->setFixedSize(22, 22);
  mark->setPixmap(selected ? iconPixmap(IconKind::radioOn, theme.scheme.primary, 22, mark->devicePixelRatioF())
                           : iconPixmap(IconKind::radioOff, theme.secondaryInk(), 22, mark->devicePixelRatioF()));
  line->addWidget(mark);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* title = new QLabel(row);
  QFont font;
  font.setFamilies(family ? QStringList{*family} + themeFontFamilies() : themeFontFamilies());
  font.setPixelSize(18);
  title->setFont(font);
  // A style sheet wins over setFont, so size and family are repeated here. Quotes are taken out of
  // the family because one would end the quoted name early: My"Font becomes MyFont.
  title->setStyleSheet(
      QStringLiteral("font-size: 18px;") +
      (family ? QStringLiteral("font-family: \"%1\";").arg(QString(*family).remove(QLatin1Char('"'))) : QString()));
  title->setText(label);
  title->setMinimumWidth(40);
  // A long font name must not widen the sheet, which has no sideways scrolling: the title takes
  // the width left over, at least 40 px.
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  title->setTextFormat(Qt::PlainText);
  texts->addWidget(title);
  if (second) texts->addWidget(caption(*second, row));
  line->addLayout(texts, 1);
  // A button measures its own text, which is empty here, and not the layout inside it, so the
  // height is given outright.
  row->setMinimumHeight(second ? 52 : 40);
  for (QLabel* l : row->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The id is captured by value, as the click comes long after the arguments are gone. The default
  // font is asked for with clearFont, not with an empty id.
  connect(row, &QPushButton::clicked, this, guarded([this, fontId] {
            send(fontId ? copyNoteLook(look_, {.font = *fontId}) : copyNoteLook(look_, {.clearFont = true}));
          }));
  return row;
}

// Rows rebuilt under the focus would hand it on, and the list would scroll to
// wherever it went: the sheet holds it meanwhile and gives it back to the new
// row of the same name.
class NoteAppearanceSheet::FocusKeeper {
 public:
  // Does nothing unless the focus is inside the list: list_ then stays null, and the destructor
  // returns at once.
  FocusKeeper(NoteAppearanceSheet* sheet, QWidget* list) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !list->isAncestorOf(focus)) return;
    name_ = focus->objectName();
    list_ = list;
    sheet->setFocus(Qt::OtherFocusReason);
  }
  ~FocusKeeper() {
    if (!list_) return;
    // Replaced rows of this name remain children until their deferred deletion; clearLayout has
    // hidden them, so they are passed over. With no match, for instance when a search has dropped
    // the font, the focus stays on the sheet.
    for (QWidget* w : list_->findChildren<QWidget*>(name_))
      if (!w->isHidden()) {
        w->setFocus(Qt::OtherFocusReason);
        return;
      }
  }

 private:
  QPointer<QWidget> list_;
  QString name_;
};

void NoteAppearanceSheet::rebuildFonts() {
  QLayout* column = fonts_->layout();
  // Must come before clearLayout, which hides the focused row, and must live to the end of the
  // method: its destructor runs at each return, after the new rows are in.
  const FocusKeeper keep(this, fonts_);
  clearLayout(column);
  column->addWidget(fontChoiceRow(std::nullopt, localize("기본 글꼴"), std::nullopt, std::nullopt, fonts_));
  column->addWidget(caption(localize("무료 글꼴 (손글씨·고딕·명조 — 처음 한 번 받기)"), fonts_));
  if (!controller_) return;
  const std::vector<CatalogueFontChoice> choices = catalogueFontChoices(*controller_);
  if (choices.empty()) {
    auto* loading = caption(localize("자료 목록을 불러오는 중이거나 인터넷이 없습니다."), fonts_);
    loading->setObjectName(QStringLiteral("note-fonts-loading"));
    column->addWidget(loading);
  }
  for (const CatalogueFontChoice& choice : choices) {
    const QString style = fontStyleLabel(choice.entry.style);
    if (choice.ready) {
      // The id is put together as in downloadNoteFont, so a font picked after its download is
      // matched by this row's comparison with the look.
      column->addWidget(fontChoiceRow(kModuleFontPrefix + choice.entry.id, choice.title, choice.family, style, fonts_));
      continue;
    }
    auto* tile = new QWidget(fonts_);
    tile->setObjectName(QStringLiteral("font-tile-") + choice.entry.id);
    auto* line = new QHBoxLayout(tile);
    line->setContentsMargins(38, 4, 8, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(choice.title, tile);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextRole(title, TextRole::bodyLarge);
    texts->addWidget(title);
    texts->addWidget(caption(style + QStringLiteral(" · ") + fontDownloadSize(choice.entry), tile));
    line->addLayout(texts, 1);
    // Only one id is kept, so the ring stands at the download started last.
    if (downloadingFontId_ == choice.entry.id) {
      auto* ring = new QProgressBar(tile);
      ring->setObjectName(QStringLiteral("font-downloading"));
      ring->setRange(0, 0);
      ring->setTextVisible(false);
      ring->setFixedSize(24, 24);
      line->addWidget(ring);
    } else {
      auto* get =
          new QPushButton(themedIcon(IconKind::refresh, currentTheme().scheme.primary, 16), localize("받기"), tile);
      get->setObjectName(QStringLiteral("font-get"));
      setButtonStyle(get, "text");
      // A copy for the click handler, because choices ends with this method.
      const CatalogueEntry entry = choice.entry;
      connect(get, &QPushButton::clicked, this, guarded([this, entry] { spawn(downloadNoteFont(entry)); }));
      line->addWidget(get);
    }
    column->addWidget(tile);
  }
}

void NoteAppearanceSheet::rebuildPcFonts() {
  QLayout* column = pcList_->layout();
  const FocusKeeper keep(this, pcList_);
  clearLayout(column);
  if (pcFonts_.isEmpty()) return;
  for (const QString& name : matchingPcFonts(pcFonts_, fontSearchText_))
    column->addWidget(fontChoiceRow(kSystemFontPrefix + name, name, name, std::nullopt, pcList_));
}

// Installs the font, then selects it. The entry is taken by value so that it lives in the
// coroutine across the wait; its id is copied out before the entry is moved away.
QCoro::Task<> NoteAppearanceSheet::downloadNoteFont(CatalogueEntry entry) {
  QPointer<NoteAppearanceSheet> self(this);
  QPointer<AppController> controller = controller_;
  if (!controller) co_return;
  const QString id = entry.id;
  downloadingFontId_ = id;
  rebuild();
  // The module jobs show the progress and report a failure themselves.
  auto installing = install_(*controller, std::move(entry));
  co_await std::move(installing);
  // The sheet or the controller may have gone during the wait, so no member is touched before this
  // check; self and controller are locals for that reason.
  if (!self || !controller) co_return;
  // If another download was started meanwhile, the id is that one's and stays: when A ends while B
  // is loading, B keeps its ring.
  if (downloadingFontId_ == id) downloadingFontId_.reset();
  rebuild();
  // Selects the font only if the controller now has its family, so an install that brought none
  // leaves the look alone. The copy is made from look_ as it is after the wait, which keeps a size
  // or paper chosen meanwhile.
  if (controller->fontFamilies.count(id)) send(copyNoteLook(look_, {.font = kModuleFontPrefix + id}));
}

}  // namespace tarvene
