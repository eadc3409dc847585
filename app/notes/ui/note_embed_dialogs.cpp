/*
 * Builds two dialogs, one for a shape and one for a table, and runs each as a coroutine that ends
 * when its dialog closes. The starting JSON is read into members and widgets, the user's changes
 * go back into those, and the apply button gathers them into a new JSON map. The delete button,
 * present only when there was starting data, leaves a removal marker instead, and cancelling
 * leaves the result empty. Both handlers fill the result before accepting, because closing is what
 * wakes the waiting coroutine to read it.
 */
#include "notes/ui/note_embed_dialogs.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoroSignal>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTextCursor>
#include <cmath>

#include "core/l10n/localize.h"
#include "core/ui/flow_layout.h"
#include "core/ui/theme.h"
#include "notes/note_embeds.h"
#include "notes/note_shapes.h"

namespace tarvene {

using nlohmann::ordered_json;

namespace {

// Counts of intervals, not of positions: the width slider has 9 stops (0 to 8) and the height
// slider 19.
constexpr int kWidthSteps = 8, kHeightSteps = 18;

// A slider's value as the step gives it: min + (max − min) × step ÷ steps, so
// 0.2 + one step of 0.1 stays the float the sum gives (0.30000000000000004).
double stepValue(double minimum, double maximum, int steps, int step) {
  // The cast keeps the division in floating point; as integers, 1 / 8 would be 0 and every step
  // but the last would give the minimum.
  return minimum + (maximum - minimum) * (static_cast<double>(step) / steps);
}
int nearestStep(double minimum, double maximum, int steps, double value) {
  return static_cast<int>(std::lround((value - minimum) / (maximum - minimum) * steps));
}

// The row shared by both dialogs. applyKey must contain "apply", because the other object names
// come from replacing that word: "note-shape-apply" gives "note-shape-cancel" and
// "note-shape-delete". Auto-default is off on each button so that Enter in a text field does not
// press one of them. The caller's addLayout takes ownership of the returned layout.
QHBoxLayout* buttonRow(QDialog* dialog, bool withDelete, const char* applyKey, const std::function<void()>& onDelete,
                       const std::function<void()>& onApply) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = new QPushButton(localize("취소"), dialog);
  cancel->setObjectName(QString::fromLatin1(applyKey).replace(QLatin1String("apply"), QLatin1String("cancel")));
  cancel->setAutoDefault(false);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  row->addWidget(cancel);
  if (withDelete) {
    auto* remove = new QPushButton(localizeIn("note-delete", "지우기"), dialog);
    remove->setObjectName(QString::fromLatin1(applyKey).replace(QLatin1String("apply"), QLatin1String("delete")));
    remove->setAutoDefault(false);
    QObject::connect(remove, &QPushButton::clicked, dialog, onDelete);
    row->addWidget(remove);
  }
  auto* apply = new QPushButton(localize("적용"), dialog);
  apply->setObjectName(QString::fromLatin1(applyKey));
  apply->setAutoDefault(false);
  setButtonStyle(apply, "filled");
  QObject::connect(apply, &QPushButton::clicked, dialog, onApply);
  row->addWidget(apply);
  return row;
}

// The marker tells the caller to delete the embed, which an empty result could not say, as that
// means cancelled.
ordered_json removeResult() {
  ordered_json remove = ordered_json::object();
  remove["remove"] = true;
  return remove;
}

// Dialog needs a constructor taking the optional data and a parent, and a result() returning the
// optional JSON. The context widget is used only before the first wait, to find the window that
// becomes the parent.
template <typename Dialog>
QCoro::Task<std::optional<ordered_json>> runEmbedDialog(QWidget* context, std::optional<ordered_json> initial) {
  QPointer<Dialog> dialog = new Dialog(std::move(initial), context ? context->window() : nullptr);
  // The dialog must outlive its closing, because its result is read afterwards; deleteLater below
  // disposes of it instead.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
  auto finished = qCoro(dialog.data(), &QDialog::finished);
  co_await finished;
  // The pointer is null if the dialog was destroyed during the wait, for example together with its
  // parent window; that counts as cancelled.
  if (!dialog) co_return std::nullopt;
  // This result() hides QDialog's integer one, and it is reached because the pointer has the
  // concrete dialog type. It is empty after a cancel.
  std::optional<ordered_json> result = dialog->result();
  // Deferred because this code may still be running inside the dialog's own finished signal.
  dialog->deleteLater();
  co_return result;
}

}  // namespace

// The four members are read first because the widgets below take their starting state from them. A
// new shape goes through the same readers with an empty object.
ShapeEditorDialog::ShapeEditorDialog(std::optional<ordered_json> initial, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("note-shape-dialog"));
  setWindowTitle(localize("도형 편집"));
  const ordered_json data = initial ? embedDataMap(*initial) : ordered_json::object();
  kind_ = shapeKindOf(data);
  color_ = shapeColorOf(data);
  width_ = clampedNumberOf(data, "width", kShapeDefaultWidth, kShapeMinWidth, kShapeMaxWidth);
  height_ = clampedNumberOf(data, "height", kShapeDefaultHeight, kShapeMinHeight, kShapeMaxHeight);

  auto* outer = new QVBoxLayout(this);
  auto* heading = new QLabel(localize("도형 편집"), this);
  setTextRole(heading, TextRole::titleMedium);
  outer->addWidget(heading);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  content->setFixedWidth(380);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);

  kindBox_ = new QComboBox(content);
  kindBox_->setObjectName(QStringLiteral("note-shape-kind"));
  // The labels pair with kShapeKinds by index, so both need the same order, and a new kind needs a
  // label here too.
  const char* labels[] = {"사각형", "타원", "화살표", "선"};
  for (size_t i = 0; i < kShapeKinds.size(); ++i)
    kindBox_->addItem(localize(labels[i]), QString::fromLatin1(kShapeKinds[i]));
  kindBox_->setCurrentIndex(kindBox_->findData(kind_));
  // activated fires only on a user's choice, so the setCurrentIndex call above does not write
  // kind_.
  connect(kindBox_, &QComboBox::activated, this, [this](int index) { kind_ = kindBox_->itemData(index).toString(); });
  column->addWidget(kindBox_);

  auto* textLabel = new QLabel(localize("도형 안의 글"), content);
  column->addWidget(textLabel);
  text_ = new QLineEdit(embedTextOf(data, "text"), content);
  text_->setObjectName(QStringLiteral("note-shape-text"));
  // Also cuts a longer starting text down to the limit. Both the limit and the counter below count
  // UTF-16 units, so an emoji outside the basic plane takes two.
  text_->setMaxLength(kShapeTextLimit);
  textLabel->setBuddy(text_);
  column->addWidget(text_);
  auto* counter = new QLabel(content);
  counter->setAlignment(Qt::AlignRight);
  setTextRole(counter, TextRole::bodySmall);
  auto count = [this, counter] {
    counter->setText(QStringLiteral("%1/%2").arg(text_->text().size()).arg(kShapeTextLimit));
  };
  connect(text_, &QLineEdit::textChanged, counter, count);
  count();
  column->addWidget(counter);

  // A caption and a slider of whole steps between the bounds; moving it sets `value` and the captions.
  auto dimension = [this, content, column](const char* key, double min, double max, int steps, double& value,
                                           QLabel*& caption, QSlider*& slider) {
    caption = new QLabel(content);
    caption->setObjectName(QStringLiteral("note-shape-%1-caption").arg(QLatin1String(key)));
    column->addWidget(caption);
    slider = new QSlider(Qt::Horizontal, content);
    slider->setObjectName(QStringLiteral("note-shape-%1").arg(QLatin1String(key)));
    slider->setRange(0, steps);
    // Qt's default page step of 10 would jump across the whole width slider, which has only 8
    // steps.
    slider->setPageStep(1);
    slider->setValue(nearestStep(min, max, steps, value));
    // Connected after setValue, for two reasons. A starting value between two stops is kept until
    // the slider is moved: 0.34 stays 0.34 though the handle sits at the stop for 0.3. And
    // refreshCaptions writes both captions, while the height caption does not exist yet when the
    // width slider is set up. The handler keeps a reference to `value` beyond this call, so it
    // must name a member, not a local.
    connect(slider, &QSlider::valueChanged, this, [this, min, max, steps, &value](int step) {
      value = stepValue(min, max, steps, step);
      refreshCaptions();
    });
    column->addWidget(slider);
  };
  dimension("width", kShapeMinWidth, kShapeMaxWidth, kWidthSteps, width_, widthCaption_, widthSlider_);
  dimension("height", kShapeMinHeight, kShapeMaxHeight, kHeightSteps, height_, heightCaption_, heightSlider_);

  auto* chips = new QWidget(content);
  auto* flow = new FlowLayout(chips, 8, 8);
  flow->setContentsMargins(0, 4, 0, 4);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (std::int64_t colour : kShapeColors) {
    auto* chip = new QPushButton(QStringLiteral("●"), chips);
    chip->setObjectName(QStringLiteral("note-shape-color-%1").arg(colour));
    chip->setCheckable(true);
    // A colour that is not in kShapeColors leaves all chips unchecked, and color_ keeps it until a
    // chip is clicked.
    chip->setChecked(colour == color_);
    chip->setFixedSize(44, 32);
    // The number is read as ARGB, and name() drops the alpha: 0xFF336699 becomes #336699 in the
    // style sheet.
    const QColor c = QColor::fromRgba(static_cast<QRgb>(colour));
    chip->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-size:18px;border:1px solid %2;border-radius:16px;"
                                       "background:transparent}QPushButton:checked{background:%3;border:2px solid %1}")
                            .arg(c.name(), currentTheme().scheme.outlineVariant.name(),
                                 currentTheme().scheme.secondaryContainer.name()));
    group->addButton(chip);
    connect(chip, &QPushButton::clicked, this, [this, colour] { color_ = colour; });
    flow->addWidget(chip);
    colorChips_.push_back(chip);
  }
  column->addWidget(chips);
  column->addStretch(1);
  scroll->setWidget(content);
  scroll->setMinimumWidth(384);
  // All of it shows when the window is tall enough; only a low window scrolls.
  QLayout* contentLayout = content->layout();
  // Wrapping rows make the height depend on the width, so it is asked for at the content's fixed
  // 380.
  const int contentHeight =
      contentLayout->hasHeightForWidth() ? contentLayout->heightForWidth(380) : content->sizeHint().height();
  // A content height of 400 asks for 408; one of 600 is capped at 460 and scrolls.
  scroll->setMinimumHeight(std::min(contentHeight + 8, 460));
  outer->addWidget(scroll, 1);

  outer->addLayout(buttonRow(
      this, initial.has_value(), "note-shape-apply",
      [this] {
        result_ = removeResult();
        accept();
      },
      [this] {
        result_ = currentData();
        accept();
      }));
  refreshCaptions();
}

// Needs both captions to exist. The width is a fraction shown as a percentage, and rounding hides
// float residue: 0.30000000000000004 shows as 30%.
void ShapeEditorDialog::refreshCaptions() {
  widthCaption_->setText(localize("너비 {0}%", {QString::number(std::lround(width_ * 100))}));
  heightCaption_->setText(localize("높이 {0}", {QString::number(std::lround(height_))}));
}

// Takes the size from the members, not from the sliders, so an untouched value goes back without
// being rounded to a stop.
ordered_json ShapeEditorDialog::currentData() const { return shapeData(kind_, color_, width_, height_, text_->text()); }

TableEditorDialog::TableEditorDialog(std::optional<ordered_json> initial, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("note-table-dialog"));
  setWindowTitle(localize("표 편집"));
  // The parsed table must have at least one row, because front() is taken next, and must fit
  // kMaxRows and kMaxColumns, as these counts are not clamped here. The first row decides the
  // number of columns.
  const std::vector<QStringList> read = parseTableCells(initial ? *initial : ordered_json());
  rows_ = static_cast<int>(read.size());
  columns_ = static_cast<int>(read.front().size());

  auto* outer = new QVBoxLayout(this);
  auto* heading = new QLabel(localize("표 편집"), this);
  setTextRole(heading, TextRole::titleMedium);
  outer->addWidget(heading);
  auto* content = new QWidget(this);
  // A fixed size, so changing the counts scrolls the grid instead of resizing the dialog.
  content->setFixedSize(650, 420);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  auto* counts = new QWidget(content);
  auto* flow = new FlowLayout(counts, 8, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  rowBox_ = new QComboBox(counts);
  rowBox_->setObjectName(QStringLiteral("note-table-rows"));
  for (int n = 1; n <= kMaxRows; ++n) rowBox_->addItem(localize("{0}행", {QString::number(n)}), n);
  columnBox_ = new QComboBox(counts);
  columnBox_->setObjectName(QStringLiteral("note-table-columns"));
  for (int n = 1; n <= kMaxColumns; ++n) columnBox_->addItem(localize("{0}열", {QString::number(n)}), n);
  rowBox_->setCurrentIndex(rows_ - 1);
  columnBox_->setCurrentIndex(columns_ - 1);
  // Index 0 stands for one row, hence the + 1; the column box works the same way.
  connect(rowBox_, &QComboBox::activated, this, [this](int index) { setRowCount(index + 1); });
  connect(columnBox_, &QComboBox::activated, this, [this](int index) { setColumnCount(index + 1); });
  flow->addWidget(rowBox_);
  flow->addWidget(columnBox_);
  column->addWidget(counts);
  auto* hint = new QLabel(localize("칸을 눌러 내용을 입력하세요. 첫 행은 머리글입니다."), content);
  hint->setWordWrap(true);
  setTextRole(hint, TextRole::bodySmall);
  column->addWidget(hint);

  auto* scroll = new QScrollArea(content);
  scroll->setObjectName(QStringLiteral("note-table-grid"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* gridHost = new QWidget(scroll);
  grid_ = new QGridLayout(gridHost);
  grid_->setSpacing(6);
  grid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const QString border = currentTheme().scheme.outline.name();
  for (int r = 0; r < kMaxRows; ++r)
    for (int c = 0; c < kMaxColumns; ++c) {
      auto* cell = new QPlainTextEdit(gridHost);
      cell->setObjectName(QStringLiteral("note-table-cell-%1-%2").arg(r).arg(c));
      cell->setPlaceholderText(QStringLiteral("%1:%2").arg(r + 1).arg(c + 1));
      cell->setFixedWidth(160);
      cell->setTabChangesFocus(true);
      cell->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      cell->setStyleSheet(
          QStringLiteral("QPlainTextEdit{border:1px solid %1;border-radius:4px;padding:2px}").arg(border));
      // Filled before textChanged is connected, so the length limit first acts on an edit. value()
      // gives an empty string where a row is shorter than the first one.
      if (r < rows_ && c < columns_) cell->setPlainText(read[static_cast<size_t>(r)].value(c));
      // One line when empty, growing to three; longer texts scroll inside.
      auto fit = [cell] {
        // A QPlainTextEdit's document layout reports its height in lines, not pixels: an empty
        // cell gives 1, and eight lines are held to 3.
        const int lines = std::clamp(static_cast<int>(cell->document()->size().height()), 1, 3);
        // The document's margins, the padding and the border around the lines.
        const int chrome = static_cast<int>(2 * cell->document()->documentMargin()) + 2 * 3 + 4;
        // With a document margin of 4 the extra is 8 + 6 + 4 = 18, so two lines spaced 20 apart
        // make a cell 58 high.
        cell->setFixedHeight(static_cast<int>(std::ceil(lines * cell->fontMetrics().lineSpacing())) + chrome);
      };
      connect(cell, &QPlainTextEdit::textChanged, cell, [cell, fit] {
        // Input beyond the limit is refused: the text is cut back to it.
        const QString text = cell->toPlainText();
        if (text.size() > kCellLimit) {
          // Without the blocker, setPlainText would emit textChanged and enter this handler again;
          // fit() is called below in any case.
          const QSignalBlocker block(cell);
          QTextCursor cursor = cell->textCursor();
          // setPlainText moves the cursor to the start, so its place is remembered first. The cut
          // is made at the end of the text: typing one character at position 10 of a full cell
          // gives 2001, the last character is dropped, and the cursor stays at 11.
          const int at = std::min(cursor.position(), kCellLimit);
          cell->setPlainText(text.left(kCellLimit));
          cursor = cell->textCursor();
          cursor.setPosition(at);
          cell->setTextCursor(cursor);
        }
        fit();
      });
      fit();
      cells_[static_cast<size_t>(r)][static_cast<size_t>(c)] = cell;
      grid_->addWidget(cell, r, c);
    }
  scroll->setWidget(gridHost);
  column->addWidget(scroll, 1);
  outer->addWidget(content, 1);
  outer->addLayout(buttonRow(
      this, initial.has_value(), "note-table-apply",
      [this] {
        result_ = removeResult();
        accept();
      },
      [this] {
        result_ = currentData();
        accept();
      }));
  // Must come after the loop, as it touches every entry of cells_.
  layoutGrid();
}

// Out-of-range counts are clamped, so 0 becomes 1 and 15 becomes 12. Setting the box's index does
// not emit activated, so the box's handler does not call back into this.
void TableEditorDialog::setRowCount(int rows) {
  rows_ = std::clamp(rows, 1, kMaxRows);
  rowBox_->setCurrentIndex(rows_ - 1);
  layoutGrid();
}

void TableEditorDialog::setColumnCount(int columns) {
  columns_ = std::clamp(columns, 1, kMaxColumns);
  columnBox_->setCurrentIndex(columns_ - 1);
  layoutGrid();
}

// Only visibility changes, so text in a hidden cell comes back when the count is raised again
// while the dialog is open.
void TableEditorDialog::layoutGrid() {
  for (int r = 0; r < kMaxRows; ++r)
    for (int c = 0; c < kMaxColumns; ++c)
      cells_[static_cast<size_t>(r)][static_cast<size_t>(c)]->setVisible(r < rows_ && c < columns_);
}

// Collects the visible part only, row by row, as UTF-8 strings; text in hidden cells is left out.
// An empty table of 3 rows and 2 columns gives "cells" with three arrays of two empty strings.
ordered_json TableEditorDialog::currentData() const {
  ordered_json rows = ordered_json::array();
  for (int r = 0; r < rows_; ++r) {
    ordered_json row = ordered_json::array();
    for (int c = 0; c < columns_; ++c) row.push_back(cell(r, c)->toPlainText().toStdString());
    rows.push_back(std::move(row));
  }
  ordered_json data = ordered_json::object();
  data["cells"] = std::move(rows);
  return data;
}

// Ends with the new shape data, the removal marker, or nothing when cancelled; the caller has to
// tell the three apart.
QCoro::Task<std::optional<ordered_json>> openShapeEditor(QWidget* context, std::optional<ordered_json> initial) {
  auto running = runEmbedDialog<ShapeEditorDialog>(context, std::move(initial));
  co_return co_await std::move(running);
}

QCoro::Task<std::optional<ordered_json>> openTableEditor(QWidget* context, std::optional<ordered_json> initial) {
  auto running = runEmbedDialog<TableEditorDialog>(context, std::move(initial));
  co_return co_await std::move(running);
}

}  // namespace tarvene
