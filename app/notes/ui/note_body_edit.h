#pragma once
// The note body's editor: a QTextEdit over the note document that draws the
// note's embeds, pastes through the note's reduction rules and never loads a
// resource from a file or the network.
#include <QObject>
#include <QTextEdit>
#include <optional>
#include <string>

#include "notes/note_images.h"

namespace tarvene {

class NoteEmbedViews;
class UserDatabase;

class NoteBodyEdit : public QTextEdit {
  Q_OBJECT
 public:
  NoteBodyEdit(UserDatabase* userDb, QWidget* parent = nullptr);
  // Takes the document over (it becomes this editor's child) and registers the embed views.
  void setNoteDocument(QTextDocument* document);
  void setImageHook(NoteImageHook hook) { imageHook_ = std::move(hook); }
  const NoteImageHook& imageHook() const { return imageHook_; }
  // The page's line height: embed blocks are whole multiples of it.
  void setEmbedLineHeight(int lineHeight);
  NoteEmbedViews* embedViews() const { return views_; }
  // Gives the viewport the box's size now, also while the box is hidden (the
  // toolkit would do it at the next show). Call it after moving the box and
  // before setting the text's width: the editor lays out as much text as its
  // viewport is tall whenever it finds the viewport's width changed since it
  // last looked, and here the viewport is as tall as the whole note.
  void fitViewportToBox() { setViewportMargins(0, 0, 0, 0); }

  // Pastes the content at the selection; false when it offers nothing usable.
  bool pasteContent(const QMimeData& mime);

  // Refuses every resource: the note's pictures are drawn by the embed painter.
  QVariant loadResource(int type, const QUrl& name) override;

 Q_SIGNALS:
  // A click on the picture at this position.
  void imageClicked(int position);
  // A click on the shape or table at this position.
  void blockEmbedClicked(int position);
  // A paste was cut to the plain-text bound.
  void pasteShortened();
  // Ctrl+B, Ctrl+I or Ctrl+U: the run attribute ("bold", "italic", "underline") to toggle.
  void inlineFormatKey(const QString& attribute);

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  // The copied plain text holds a table's rows and a shape's text, a picture as U+FFFC.
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct EmbedHit {
    int position;
    std::string type;
  };
  // The picture, shape or table block under a point of the viewport.
  std::optional<EmbedHit> embedAt(const QPoint& point) const;
  void setHovered(int position);
  UserDatabase* userDb_;
  NoteEmbedViews* views_ = nullptr;
  int lineHeight_ = 29;
  int hovered_ = -1;
  NoteImageHook imageHook_;
  std::optional<int> pressedEmbed_;
};

}  // namespace tarvene
