#pragma once
// The editor's document operations that need no window: replacing every
// occurrence of a text, image heights, pasting clipboard content reduced to
// what a note body may hold, pictures from files and the note's copy text.
#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringView>
#include <QTextDocument>
#include <optional>

#include "notes/note_document.h"
#include "notes/note_images.h"

class QLabel;
class QLineEdit;
class QMimeData;
class QSlider;
class QUrl;

namespace tarvene {

// Replaces every literal, case-sensitive occurrence of `find` in the document's
// own text (an embed is one object character, so it never matches), last to
// first, all found before the first replacement. Returns how many were found.
int replaceAllInDocument(QTextDocument& document, const QString& find, const QString& replacement);

// "찾아 바꾸기": the text to find and its replacement, exactly as typed.
class FindReplaceDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FindReplaceDialog(QWidget* parent = nullptr);
  QLineEdit* findField() const { return find_; }
  QLineEdit* replaceField() const { return replace_; }

 private:
  QLineEdit* find_ = nullptr;
  QLineEdit* replace_ = nullptr;
};

// Image heights: 60 to 600 logical pixels, 280 when an image has none.
inline constexpr double kDefaultImageHeight = 280;
inline constexpr double kMinImageHeight = 60;
inline constexpr double kMaxImageHeight = 600;
// The height attribute read as a number (missing or not a number: 280), clamped.
double imageHeightOf(const nlohmann::ordered_json& attributes);
// The stored text of a height: at least one decimal, 300 → "300.0".
QString imageHeightText(double height);

// "그림 크기 조절": a slider over 60..600 in steps of 20. Closes with the height
// ("적용"), 0 ("지우기") or nothing ("취소").
class ImageSizeDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ImageSizeDialog(double initialHeight, QWidget* parent = nullptr);
  std::optional<double> result() const { return result_; }
  double height() const { return height_; }
  QSlider* slider() const { return slider_; }

 private:
  void setHeight(double height);
  double height_;
  std::optional<double> result_;
  QLabel* caption_ = nullptr;
  QSlider* slider_ = nullptr;
};

// Applies an image-size result to the image embed at `position`: 0 removes it,
// any other height becomes its "height" attribute. Returns the cursor position
// the editor should take, or none when nothing changed.
std::optional<int> applyImageSize(QTextDocument& document, int position, double result);

// Only these link schemes survive a paste; javascript:, file:, data: and
// relative addresses are dropped.
bool isPasteableLink(const QUrl& url);

// The toolkit's HTML and Markdown readers work in time that grows with the
// square of the nesting depth, and of the inline marks of a paragraph, and
// slowly with the number of elements; pasted
// rich text beyond these bounds goes in as plain text. A scan in one pass over
// the source decides before anything is parsed.
inline constexpr qsizetype kMaxRichPasteChars = 256 * 1024;
inline constexpr int kMaxPasteNesting = 200;     // elements open at once
inline constexpr int kMaxPasteListNesting = 32;  // lists (and quotes) inside one another
// Each element costs the reader tens of microseconds, rows and options the most.
inline constexpr int kMaxPasteElements = 10000;
inline constexpr int kMaxMarkdownMarksPerParagraph = 400;  // * _ ~ ` [ ] <
inline constexpr int kMaxMarkdownMarks = 8000;
// Plain text beyond this is cut (at a character boundary) and the paste says so.
inline constexpr qsizetype kMaxPlainPasteChars = 1000 * 1000;
bool htmlFitsRichPaste(QStringView html);
bool markdownFitsRichPaste(QStringView markdown);
// The text of an HTML source read in one pass: tags out, block ends as line
// breaks, white space folded, the common entities decoded, script and style
// left out; at most `limit` characters plus one (so a caller sees it was cut).
QString plainTextOfHtml(QStringView html, qsizetype limit = kMaxPlainPasteChars);

// Pastes clipboard content at the selection: HTML, then Markdown, reduced to the
// attributes a note keeps (pictures among them only as data:image sources, whose
// bytes go through the image hook); else a picture through the hook; else plain
// text. Rich text beyond the bounds above goes in as its plain text, and plain
// text beyond kMaxPlainPasteChars is cut, `shortened` then set. No local file or
// network address is ever loaded. False when the clipboard offers none of these.
bool pasteIntoDocument(QTextDocument& document, NoteSelection selection, const QMimeData& mime,
                       const NoteImageHook& imageHook, int* cursorAfter = nullptr, bool* shortened = nullptr);

// Pictures picked from files: at most 15 MB, of these types.
inline constexpr qint64 kMaxImageFileBytes = 15 * 1024 * 1024;
QStringList imageFilePatterns();

// The note as copied and shared: the title when it is not blank, a blank line,
// then the body's plain text.
QString noteAsText(const QString& title, const QString& plainBody);

}  // namespace tarvene
