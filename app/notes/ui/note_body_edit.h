#pragma once
// The note body's editor: a QTextEdit over the note document that draws the
// note's embeds, pastes through the note's reduction rules and never loads a
// resource from a file or the network.
#include <QHash>
#include <QImage>
#include <QObject>
#include <QTextEdit>
#include <QTextObjectInterface>

#include "notes/note_images.h"

namespace tarvene {

class UserDatabase;

// Draws pictures at their height (280 without one) and tables and shapes as a
// framed box of their text.
class NoteEmbedPainter : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)
 public:
  NoteEmbedPainter(UserDatabase* userDb, QObject* parent);
  QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                  const QTextFormat& format) override;

 private:
  QImage imageOf(const QString& source);
  UserDatabase* userDb_;
  QHash<QString, QImage> images_;
};

class NoteBodyEdit : public QTextEdit {
  Q_OBJECT
 public:
  NoteBodyEdit(UserDatabase* userDb, QWidget* parent = nullptr);
  // Takes the document over (it becomes this editor's child) and registers the embed painter.
  void setNoteDocument(QTextDocument* document);
  void setImageHook(NoteImageHook hook) { imageHook_ = std::move(hook); }
  const NoteImageHook& imageHook() const { return imageHook_; }

  // Pastes the content at the selection; false when it offers nothing usable.
  bool pasteContent(const QMimeData& mime);

  // Refuses every resource: the note's pictures are drawn by the embed painter.
  QVariant loadResource(int type, const QUrl& name) override;

 Q_SIGNALS:
  // A click on the picture at this position.
  void imageClicked(int position);

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::optional<int> imageAt(const QPoint& point) const;
  UserDatabase* userDb_;
  NoteEmbedPainter* painter_ = nullptr;
  NoteImageHook imageHook_;
  std::optional<int> pressedImage_;
};

}  // namespace tarvene
