#include "notes/ui/note_body_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QToolTip>
#include <memory>

#include "core/ui/theme.h"
#include "notes/note_document.h"
#include "notes/note_embeds.h"
#include "notes/ui/note_editing.h"
#include "notes/ui/note_embed_views.h"

namespace tarvene {

using nlohmann::ordered_json;

NoteBodyEdit::NoteBodyEdit(UserDatabase* userDb, QWidget* parent) : QTextEdit(parent), userDb_(userDb) {
  setObjectName(QStringLiteral("note-body"));
  setAcceptRichText(true);
  setFrameShape(QFrame::NoFrame);
  setTabChangesFocus(false);
  // Blocks under the pointer show their highlight without a button held.
  viewport()->setMouseTracking(true);
}

void NoteBodyEdit::setNoteDocument(QTextDocument* document) {
  document->setParent(this);
  setDocument(document);
  views_ = new NoteEmbedViews(userDb_, document);
  views_->setLineHeight(lineHeight_);
  document->documentLayout()->registerHandler(notedoc::EmbedObject, views_);
}

void NoteBodyEdit::setEmbedLineHeight(int lineHeight) {
  lineHeight_ = std::max(1, lineHeight);
  if (!views_ || views_->lineHeight() == lineHeight_) return;
  views_->setLineHeight(lineHeight_);
  // The blocks' sizes change: lay the whole body out again.
  document()->markContentsDirty(0, document()->characterCount());
}

QVariant NoteBodyEdit::loadResource(int, const QUrl&) { return QVariant(QImage()); }

bool NoteBodyEdit::canInsertFromMimeData(const QMimeData* source) const {
  return source && (source->hasHtml() || source->hasImage() || source->hasText() ||
                    source->hasFormat(QStringLiteral("text/markdown")));
}

bool NoteBodyEdit::pasteContent(const QMimeData& mime) {
  const QTextCursor cursor = textCursor();
  int after = cursor.position();
  bool shortened = false;
  const bool pasted =
      pasteIntoDocument(*document(), {cursor.anchor(), cursor.position()}, mime, imageHook_, &after, &shortened);
  if (shortened) Q_EMIT pasteShortened();
  if (pasted) {
    QTextCursor moved(document());
    moved.setPosition(std::clamp(after, 0, document()->characterCount() - 1));
    setTextCursor(moved);
    ensureCursorVisible();
  }
  return pasted;
}

QMimeData* NoteBodyEdit::createMimeDataFromSelection() const {
  // The editor's own mime data fills in its plain text lazily, over anything set
  // on it: its formats are copied into plain mime data instead.
  std::unique_ptr<QMimeData> base(QTextEdit::createMimeDataFromSelection());
  auto* mime = new QMimeData;
  for (const QString& format : base->formats()) mime->setData(format, base->data(format));
  const QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart(), end = cursor.selectionEnd();
  QString text;
  for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() <= end;
       block = block.next()) {
    if (block.position() > start) text += QLatin1Char('\n');
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const int from = std::max(start, fragment.position());
      const int to = std::min(end, fragment.position() + fragment.length());
      if (from >= to) continue;
      const QString piece = fragment.text().mid(from - fragment.position(), to - from);
      for (qsizetype i = 0; i < piece.size(); ++i) {
        if (piece.at(i) != QChar::ObjectReplacementCharacter) {
          text += piece.at(i);
          continue;
        }
        const auto embed = noteEmbedAt(*document(), from + static_cast<int>(i));
        if (!embed || embed->type == "image" || !embed->insert.is_object() || !embed->insert.contains(embed->type))
          text += QChar::ObjectReplacementCharacter;
        else
          text += embedPlainText(embed->type, embed->insert[embed->type]);
      }
    }
  }
  mime->setText(text);
  return mime;
}

void NoteBodyEdit::insertFromMimeData(const QMimeData* source) {
  if (source) pasteContent(*source);
}

std::optional<NoteBodyEdit::EmbedHit> NoteBodyEdit::embedAt(const QPoint& point) const {
  const QPointF docPoint = point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const int position = document()->documentLayout()->hitTest(docPoint, Qt::ExactHit);
  if (position < 0) return std::nullopt;
  // The hit lands on either half of the object character.
  for (int at : {position, position - 1}) {
    if (at < 0) continue;
    const auto embed = noteEmbedAt(*document(), at);
    if (embed && (embed->type == "image" || embed->type == "tarvene-shape" || embed->type == "tarvene-table"))
      return EmbedHit{at, embed->type};
  }
  return std::nullopt;
}

void NoteBodyEdit::setHovered(int position) {
  if (position == hovered_) return;
  hovered_ = position;
  if (views_) views_->setHoveredPosition(position);
  viewport()->update();
}

void NoteBodyEdit::mousePressEvent(QMouseEvent* event) {
  const auto hit = event->button() == Qt::LeftButton ? embedAt(event->position().toPoint()) : std::nullopt;
  pressedEmbed_ = hit ? std::optional<int>(hit->position) : std::nullopt;
  QTextEdit::mousePressEvent(event);
}

void NoteBodyEdit::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !pressedEmbed_) return;
  const auto released = embedAt(event->position().toPoint());
  const auto pressed = pressedEmbed_;
  pressedEmbed_.reset();
  if (!released || released->position != *pressed) return;
  if (released->type == "image")
    Q_EMIT imageClicked(released->position);
  else
    Q_EMIT blockEmbedClicked(released->position);
}

void NoteBodyEdit::mouseMoveEvent(QMouseEvent* event) {
  QTextEdit::mouseMoveEvent(event);
  const auto hit = embedAt(event->position().toPoint());
  setHovered(hit ? hit->position : -1);
  viewport()->setCursor(hit ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

namespace {
// The formatting keys of the body, by the run attribute each toggles.
const char* formatKeyAttribute(const QKeyEvent& key) {
  if (key.matches(QKeySequence::Bold)) return "bold";
  if (key.matches(QKeySequence::Italic)) return "italic";
  if (key.matches(QKeySequence::Underline)) return "underline";
  return nullptr;
}
}  // namespace

bool NoteBodyEdit::event(QEvent* event) {
  // The body's formatting keys win over the window's shortcuts on the same keys.
  if (event->type() == QEvent::ShortcutOverride && formatKeyAttribute(*static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QTextEdit::event(event);
}

void NoteBodyEdit::keyPressEvent(QKeyEvent* event) {
  if (const char* attribute = formatKeyAttribute(*event)) {
    Q_EMIT inlineFormatKey(QString::fromLatin1(attribute));
    event->accept();
    return;
  }
  QTextEdit::keyPressEvent(event);
}

void NoteBodyEdit::resizeEvent(QResizeEvent* event) {
  // The page makes this box as tall as the whole text and sets the text's width
  // itself (NotePageView::relayout); the editor's own relayout on a new width
  // would lay out as much text as the box is tall, all of a long note at once.
  // Told that only the height changed, it just fits its scroll range.
  QResizeEvent heightOnly(event->size(), QSize(event->size().width(), event->oldSize().height()));
  QTextEdit::resizeEvent(&heightOnly);
}

bool NoteBodyEdit::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (const auto hit = embedAt(help->pos())) {
      QToolTip::showText(help->globalPos(), blockEmbedHint(hit->type), viewport());
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  if (event->type() == QEvent::Leave) setHovered(-1);
  return QTextEdit::viewportEvent(event);
}

}  // namespace tarvene
