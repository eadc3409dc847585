/*
 * Turns Bible verses into plain-text passages and adds them to notes. A passage is built from a
 * parsed reference, by probing the current version verse by verse, or from the side panel's rows.
 * Appending runs as a coroutine: a sheet waits for a choice among recent notes, the passage goes
 * into the rich and the plain body of a copy, and the editor opens on the stored result. The
 * calling widget may go away during a wait, so it is held in a guarded pointer.
 */
#include "notes/verses_into_notes.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <memory>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/list_row.h"
#include "core/ui/theme.h"
#include "notes/note_document.h"
#include "notes/note_links.h"
#include "notes/note_store.h"
#include "reader/data/book_list.h"
#include "reader/data/copy_text.h"
#include "reader/reader_state.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

constexpr int kPickerNotes = 8;
// Verses are probed one number at a time, so a whole chapter needs an upper bound; the longest,
// Psalm 119, has 176.
constexpr int kWholeChapterVerses = 200;

QString trimEnd(QString text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  text.truncate(end);
  return text;
}

// The note's rich body as a document, or an empty one when it does not decode.
std::unique_ptr<QTextDocument> richDocumentOf(const Note& note) {
  // A missing body, one that does not decode and one the document builder rejects all end at the
  // empty document below, which the caller fills from the plain body.
  if (note.rich)
    if (const auto ops = decodeNoteOps(*note.rich)) {
      try {
        return noteDocumentFromOps(*ops);
      } catch (const NoteDocumentError&) {
      }
    }
  return std::make_unique<QTextDocument>();
}

// "1-3, 5" for the side panel; the reader's copy joins with "," alone.
QString panelRuns(const std::vector<int>& verses) {
  // Needs ascending verses. For 1, 2, 3, 5 the first run stretches j from index 0 to 2 and gives
  // "1-3"; i then restarts at 3 and gives "5".
  QStringList runs;
  for (size_t i = 0; i < verses.size();) {
    size_t j = i;
    while (j + 1 < verses.size() && verses[j + 1] == verses[j] + 1) ++j;
    runs << (i == j ? QString::number(verses[i])
                    : QString::number(verses[i]) + QLatin1Char('-') + QString::number(verses[j]));
    i = j + 1;
  }
  return runs.join(QStringLiteral(", "));
}

// Keeps a label on one line, cut with an ellipsis to its current width.
class OneLineElider : public QObject {
 public:
  // The label is the parent and deletes this object along with itself, so label_ needs no guard.
  OneLineElider(QLabel* label, QString text) : QObject(label), label_(label), text_(std::move(text)) {
    label->setWordWrap(false);
    label->setMinimumWidth(0);
    // With its width hint ignored, the shortened text cannot drive the layout when it is set
    // during a resize.
    label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
    label->setToolTip(text_);
    label->installEventFilter(this);
    elide();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) elide();
    return false;
  }

 private:
  void elide() {
    // Cuts from the full text_, not from what the label shows now, so a label that grows gets its
    // words back.
    label_->setText(label_->fontMetrics().elidedText(text_, Qt::ElideRight, std::max(label_->width(), 40)));
  }
  QLabel* label_;
  QString text_;
};

}  // namespace

Note appendPassageToNote(const Note& note, const QString& passage, const QDateTime& now) {
  auto document = richDocumentOf(note);
  // A length of 1 is the closing paragraph break alone. The plain body then goes in first, so its
  // text is kept when the rich body is rebuilt.
  if (noteDocumentLength(*document) == 1 && !note.body.isEmpty())
    insertTextAtCursor(*document, {0, 0}, trimEnd(note.body));
  const int length = noteDocumentLength(*document);
  // One blank line between the passage and what stands before it; a document
  // that already ends with an empty line (an earlier passage) needs one break less.
  QString separator;
  if (length >= 2) separator = document->lastBlock().text().isEmpty() ? QStringLiteral("\n") : QStringLiteral("\n\n");
  const QString insert = separator + passage + QLatin1Char('\n');
  // The insert goes just before the closing break. "abc" and passage P give "abc\n\nP\n", which
  // ends in an empty block, so a following passage Q needs only "\nQ\n" for the same gap.
  insertTextAtCursor(*document, {length - 1, length - 1}, insert);

  QString body = trimEnd(note.body);
  if (!body.isEmpty()) body += QStringLiteral("\n\n");
  body += passage + QLatin1Char('\n');
  NoteChanges changes;
  changes.body = body;
  changes.rich = noteRichText(*document);
  return copyNoteWith(note, changes, now);
}

QCoro::Task<std::optional<Note>> notePickerDialog(QWidget* context, std::vector<Note> notes) {
  QPointer<QWidget> anchor(context);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("note-picker"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(8, 4, 8, 16);
  column->setSpacing(0);
  auto* heading = new QLabel(localize("노트에 넣기"), content);
  setTextRole(heading, TextRole::titleMedium);
  heading->setContentsMargins(12, 4, 12, 8);
  column->addWidget(heading);

  // Shared by the row handlers and this coroutine, because a click arrives while the coroutine is
  // suspended. It stays empty when the sheet closes without a choice.
  auto chosen = std::make_shared<std::optional<Note>>();
  auto addRow = [&](ListRow* row, Note note) {
    QObject::connect(row, &ListRow::clicked, row, [chosen, note = std::move(note), row] {
      *chosen = note;
      // The sheet owns the row; find it from the row rather than the caller's frame.
      for (QWidget* w = row; w; w = w->parentWidget())
        if (auto* s = qobject_cast<BottomSheet*>(w)) {
          s->dismiss(true);
          return;
        }
    });
    column->addWidget(row);
  };
  auto* fresh = new ListRow(IconKind::plus, localize("새 노트"), {}, content);
  fresh->setObjectName(QStringLiteral("note-picker-new"));
  addRow(fresh, initNote());
  for (const Note& note : notes) {
    auto* row = new ListRow(IconKind::note, noteDisplayTitle(note), formatNoteDateTime(note.updated), content);
    row->setObjectName(QStringLiteral("note-picker-note"));
    new OneLineElider(row->titleLabel(), noteDisplayTitle(note));
    addRow(row, note);
  }
  column->addStretch(1);

  QPointer<BottomSheet> sheet = BottomSheet::open(anchor, content);
  auto closing = BottomSheet::waitClosed(sheet);
  co_await closing;
  co_return *chosen;
}

// The passage is taken by value so that it lives across the waits; the controller is a reference
// and must outlive the whole run.
QCoro::Task<> appendToChosenNote(QWidget* context, AppController& controller, QString passage) {
  QPointer<QWidget> screen(context);
  std::vector<Note> recent = controller.userDatabase->recentNotes(kPickerNotes);
  auto picking = notePickerDialog(context, std::move(recent));
  const std::optional<Note> choice = co_await picking;
  // If the screen was destroyed while the picker was open, its pointer is null by now and nothing
  // is saved.
  if (!choice || !screen) co_return;
  const Note appended = appendPassageToNote(*choice, passage, controller.clock().now());
  const std::optional<Note> stored = saveNoteWithRefs(controller, appended);
  if (!stored || !screen) co_return;
  auto opening = openNoteEditor(screen, controller, *stored);
  co_await opening;
}

std::optional<VerseRef> parseInsertReference(AppController& controller, const QString& text) {
  return parseVerseRef(controller, text);
}

QString insertReferenceError() { return localize("알아볼 수 없는 주소입니다 (예: 요3:16-18, 시 23)"); }

std::optional<QString> passageForReference(AppController& controller, const VerseRef& ref) {
  const auto version = controller.state<ReaderState>().currentVersion;
  if (!version) return std::nullopt;
  const int from = ref.verse.value_or(1);
  // Verse 16 with end 18 probes 16 to 18, verse 16 alone probes just 16, and no verse probes 1 to
  // 200. An end before the start probes nothing and yields no passage.
  const int to = ref.verse ? ref.verseEnd.value_or(*ref.verse) : kWholeChapterVerses;
  std::vector<int> verses;
  for (int v = from; v <= to; ++v)
    if (version->lookupVerseText(ref.book, ref.chapter, v)) verses.push_back(v);
  if (verses.empty()) return std::nullopt;
  return formatVersesForCopy(controller, ref.book, ref.chapter, verses) + QLatin1Char('\n');
}

QString sidePanelPassageText(const QString& bookName, int chapter, const std::vector<VerseRow>& rows,
                             const std::set<int>& ticked, const QString& versionTitle) {
  std::vector<const VerseRow*> used;
  for (const VerseRow& row : rows)
    if (ticked.empty() || ticked.count(row.verse)) used.push_back(&row);
  // panelRuns joins only ascending neighbours, so rows given as 3, 1, 2 must be sorted to read
  // "1-3".
  std::sort(used.begin(), used.end(), [](const VerseRow* a, const VerseRow* b) { return a->verse < b->verse; });
  std::vector<int> verses;
  QStringList lines;
  for (const VerseRow* row : used) {
    verses.push_back(row->verse);
    lines << QString::number(row->verse) + QStringLiteral(". ") + row->text;
  }
  return bookName + QLatin1Char(' ') + QString::number(chapter) + QLatin1Char(':') + panelRuns(verses) +
         QStringLiteral(" (") + versionTitle + QStringLiteral(")\n") + lines.join(QLatin1Char('\n')) +
         QLatin1Char('\n');
}

}  // namespace tarvene
