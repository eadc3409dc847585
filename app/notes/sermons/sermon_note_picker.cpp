/*
 * Lets the user choose one of the notes handed to it. The notes and the linked uids are held for
 * the dialog's lifetime; whenever the search changes, the rows are thrown away and built again
 * from the filtered list. A click on a row stores a copy of its note and accepts the dialog, and
 * the coroutine at the end delivers that copy.
 */
#include "notes/sermons/sermon_note_picker.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/modal_result.h"
#include "core/ui/theme.h"
#include "notes/note_links.h"
#include "notes/sermons/sermon_import.h"

namespace tarvene {

SermonNotePicker::SermonNotePicker(std::vector<Note> notes, QSet<QString> linked, QWidget* parent)
    : QDialog(parent), notes_(std::move(notes)), linked_(std::move(linked)) {
  setObjectName(QStringLiteral("sermon-note-picker"));
  setWindowTitle(localize("노트에서 가져오기"));
  auto* outer = new QVBoxLayout(this);
  auto* heading = new QLabel(localize("노트에서 가져오기"), this);
  setTextRole(heading, TextRole::titleLarge);
  outer->addWidget(heading);
  box_ = new QLineEdit(this);
  box_->setObjectName(QStringLiteral("sermon-note-search"));
  box_->setPlaceholderText(localize("노트에서 찾기"));
  connect(box_, &QLineEdit::textChanged, this, guarded([this](const QString& text) { setSearch(text); }));
  outer->addWidget(box_);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget{background:transparent;}"));
  auto* list = new QWidget;
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(2);
  scroll->setWidget(list);
  outer->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  auto* cancel = new QPushButton(localize("취소"), this);
  setButtonStyle(cancel, "text");
  connect(cancel, &QPushButton::clicked, this, guarded([this] { reject(); }));
  actions->addWidget(cancel);
  outer->addLayout(actions);
  resize(500, 400);
  // Comes last because it needs rows_; the search is still empty, so every unlinked note is listed
  // at first.
  rebuild();
}

void SermonNotePicker::setSearch(const QString& text) {
  search_ = text;
  // setText emits textChanged, which calls this function again; the comparison ends that loop. For
  // a search set by code the inner call rebuilds as well, while typing arrives with the box
  // already equal and rebuilds once.
  if (box_->text() != text) box_->setText(text);
  rebuild();
}

void SermonNotePicker::rebuild() {
  // Empties the layout completely, including the final stretch, or each search would add another
  // one. Deleting a layout item does not delete its widget, so the row is released separately.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  for (const Note& note : notesForSermonPicker(notes_, linked_, search_)) {
    // Two lines at most; a longer title ends in an ellipsis.
    const QString title = noteDisplayTitle(note);
    auto* row = new QPushButton;
    row->setObjectName(QStringLiteral("sermon-note-") + note.uid);
    setButtonStyle(row, "text");
    row->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
    const QFontMetrics metrics(row->font());
    QString shown = title;
    if (metrics.horizontalAdvance(title) > 440) {
      // Break after what fits on the first line, elide the rest on the second.
      qsizetype cut = title.size();
      while (cut > 1 && metrics.horizontalAdvance(title.left(cut)) > 440) --cut;
      // A title 1000 pixels wide keeps about 440 on the first line; the remaining 560 or so are
      // cut to 440 with the ellipsis.
      shown = title.left(cut) + u'\n' + metrics.elidedText(title.mid(cut), Qt::ElideRight, 440);
    }
    row->setText(shown);
    row->setToolTip(title);
    // The note is captured by value: the filtered list is a temporary that is gone once this loop
    // ends, long before a click.
    connect(row, &QPushButton::clicked, this, guarded([this, note] {
              picked_ = note;
              accept();
            }));
    rows_->addWidget(row);
  }
  // Takes up the spare height, so a few rows stay together at the top.
  rows_->addStretch();
}

QCoro::Task<std::optional<Note>> pickNoteForSermon(QWidget* context, std::vector<Note> notes, QSet<QString> linked) {
  auto answer =
      modalResult(new SermonNotePicker(std::move(notes), std::move(linked), context ? context->window() : nullptr),
                  [](SermonNotePicker& dialog) { return dialog.picked(); });
  co_return co_await std::move(answer);
}

}  // namespace tarvene
