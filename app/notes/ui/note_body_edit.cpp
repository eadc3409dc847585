#include "notes/ui/note_body_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "core/ui/theme.h"
#include "notes/note_document.h"
#include "notes/note_embeds.h"
#include "notes/ui/note_editing.h"

namespace tarvene {

using nlohmann::ordered_json;

namespace {

std::optional<NoteEmbed> embedOfFormat(const QTextFormat& format) {
  NoteEmbed embed;
  embed.type = format.property(notedoc::EmbedType).toString().toStdString();
  embed.insert = ordered_json::parse(format.property(notedoc::EmbedInsert).toString().toStdString(), nullptr, false);
  embed.attributes =
      ordered_json::parse(format.property(notedoc::InlineAttributes).toString().toStdString(), nullptr, false);
  if (embed.attributes.is_discarded()) embed.attributes = ordered_json::object();
  return embed;
}

QString imageSourceOf(const NoteEmbed& embed) {
  if (!embed.insert.is_object()) return {};
  const auto it = embed.insert.find("image");
  if (it == embed.insert.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}

qreal availableWidth(QTextDocument* doc) {
  const qreal width = doc->textWidth() > 0 ? doc->textWidth() : doc->pageSize().width();
  return std::max<qreal>(80, width - 2 * doc->documentMargin() - 4);
}

}  // namespace

NoteEmbedPainter::NoteEmbedPainter(UserDatabase* userDb, QObject* parent) : QObject(parent), userDb_(userDb) {}

QImage NoteEmbedPainter::imageOf(const QString& source) {
  if (const auto it = images_.constFind(source); it != images_.constEnd()) return *it;
  QImage image;
  if (source.startsWith(kNoteImageScheme) && userDb_) {
    if (const auto bytes = loadNoteImage(*userDb_, source)) image.loadFromData(*bytes);
  } else if (source.startsWith(QLatin1String("data:image/"))) {
    const qsizetype comma = source.indexOf(QLatin1Char(','));
    if (comma > 0) image.loadFromData(QByteArray::fromBase64(source.mid(comma + 1).toLatin1()));
  }
  images_.insert(source, image);
  return image;
}

QSizeF NoteEmbedPainter::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) {
  const auto embed = embedOfFormat(format);
  const qreal width = availableWidth(doc);
  if (embed->type == "image") {
    const double height = imageHeightOf(embed->attributes);
    const QImage image = imageOf(imageSourceOf(*embed));
    if (image.isNull() || image.height() == 0) return {std::min<qreal>(width, height * 1.5), height};
    const qreal w = height * image.width() / image.height();
    if (w <= width) return {w, height};
    return {width, width * image.height() / image.width()};
  }
  const QString text = embedPlainText(embed->type, embed->insert.is_object() && embed->insert.contains(embed->type)
                                                       ? embed->insert[embed->type]
                                                       : ordered_json());
  const int lines = std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
  return {width, 16.0 + lines * 22.0};
}

void NoteEmbedPainter::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                  const QTextFormat& format) {
  const auto embed = embedOfFormat(format);
  const AppTheme& theme = currentTheme();
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setRenderHint(QPainter::Antialiasing);
  if (embed->type == "image") {
    const QImage image = imageOf(imageSourceOf(*embed));
    if (!image.isNull()) {
      painter->drawImage(rect, image);
    } else {
      painter->setPen(QPen(theme.secondaryInk(), 1, Qt::DashLine));
      painter->drawRoundedRect(rect.adjusted(1, 1, -1, -1), 6, 6);
    }
  } else {
    const QString text = embedPlainText(embed->type, embed->insert.is_object() && embed->insert.contains(embed->type)
                                                         ? embed->insert[embed->type]
                                                         : ordered_json());
    painter->setPen(QPen(theme.scheme.outlineVariant, 1));
    painter->drawRoundedRect(rect.adjusted(1, 1, -1, -1), 6, 6);
    painter->setPen(theme.ink());
    painter->drawText(rect.adjusted(10, 8, -10, -8), Qt::AlignLeft | Qt::AlignTop, text);
  }
  painter->restore();
}

NoteBodyEdit::NoteBodyEdit(UserDatabase* userDb, QWidget* parent) : QTextEdit(parent), userDb_(userDb) {
  setObjectName(QStringLiteral("note-body"));
  setAcceptRichText(true);
  setFrameShape(QFrame::NoFrame);
  setTabChangesFocus(false);
}

void NoteBodyEdit::setNoteDocument(QTextDocument* document) {
  document->setParent(this);
  setDocument(document);
  painter_ = new NoteEmbedPainter(userDb_, document);
  document->documentLayout()->registerHandler(notedoc::EmbedObject, painter_);
}

QVariant NoteBodyEdit::loadResource(int, const QUrl&) { return QVariant(QImage()); }

bool NoteBodyEdit::canInsertFromMimeData(const QMimeData* source) const {
  return source && (source->hasHtml() || source->hasImage() || source->hasText() ||
                    source->hasFormat(QStringLiteral("text/markdown")));
}

bool NoteBodyEdit::pasteContent(const QMimeData& mime) {
  const QTextCursor cursor = textCursor();
  int after = cursor.position();
  const bool pasted = pasteIntoDocument(*document(), {cursor.anchor(), cursor.position()}, mime, imageHook_, &after);
  if (pasted) {
    QTextCursor moved(document());
    moved.setPosition(std::clamp(after, 0, document()->characterCount() - 1));
    setTextCursor(moved);
    ensureCursorVisible();
  }
  return pasted;
}

void NoteBodyEdit::insertFromMimeData(const QMimeData* source) {
  if (source) pasteContent(*source);
}

std::optional<int> NoteBodyEdit::imageAt(const QPoint& point) const {
  const QPointF docPoint = point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const int position = document()->documentLayout()->hitTest(docPoint, Qt::ExactHit);
  if (position < 0) return std::nullopt;
  // The hit lands on either half of the object character.
  for (int at : {position, position - 1}) {
    if (at < 0) continue;
    const auto embed = noteEmbedAt(*document(), at);
    if (embed && embed->type == "image") return at;
  }
  return std::nullopt;
}

void NoteBodyEdit::mousePressEvent(QMouseEvent* event) {
  pressedImage_ = event->button() == Qt::LeftButton ? imageAt(event->position().toPoint()) : std::nullopt;
  QTextEdit::mousePressEvent(event);
}

void NoteBodyEdit::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !pressedImage_) return;
  const auto released = imageAt(event->position().toPoint());
  const auto pressed = pressedImage_;
  pressedImage_.reset();
  if (released && released == pressed) Q_EMIT imageClicked(*released);
}

}  // namespace tarvene
