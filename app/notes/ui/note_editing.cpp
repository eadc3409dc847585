#include "notes/ui/note_editing.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "core/l10n/localize.h"
#include "core/ui/theme.h"

namespace tarvene {

using nlohmann::ordered_json;

namespace {

std::string editorUtf8(const QString& text) { return text.toStdString(); }

// Where pasted rich text is parsed and read: it refuses every resource, so
// an <img> naming a local file or a web address loads nothing.
class SandboxDocument : public QTextDocument {
 protected:
  QVariant loadResource(int, const QUrl&) override { return QVariant(QImage()); }
};

// The bytes of a "data:image/…;base64," source, or none.
std::optional<QByteArray> dataImageBytes(const QString& source) {
  if (!source.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive)) return std::nullopt;
  const qsizetype comma = source.indexOf(QLatin1Char(','));
  if (comma < 0 || !source.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) return std::nullopt;
  const auto decoded =
      QByteArray::fromBase64Encoding(source.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
  return decoded.decoded;
}

// The formatting a note keeps from pasted text; fonts and sizes of the source
// are left behind, links only with a safe address.
QTextCharFormat reducedCharFormat(const QTextCharFormat& f) {
  QTextCharFormat clean;
  if (f.fontWeight() >= QFont::Bold) clean.setFontWeight(QFont::Bold);
  if (f.fontItalic()) clean.setFontItalic(true);
  if (f.fontUnderline() && !f.isAnchor()) clean.setFontUnderline(true);
  if (f.fontStrikeOut()) clean.setFontStrikeOut(true);
  if (f.verticalAlignment() == QTextCharFormat::AlignSubScript ||
      f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
    clean.setVerticalAlignment(f.verticalAlignment());
  if (!f.isAnchor() && f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
    clean.setForeground(QColor(f.foreground().color().name()));
  if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
    clean.setBackground(QColor(f.background().color().name()));
  if (f.isAnchor()) {
    const QUrl url(f.anchorHref());
    if (isPasteableLink(url)) {
      clean.setAnchor(true);
      clean.setAnchorHref(url.toString());
    }
  }
  return clean;
}

// The line attributes a note keeps from a pasted block.
ordered_json reducedLineAttributes(const QTextBlock& block) {
  ordered_json a = ordered_json::object();
  const QTextBlockFormat f = block.blockFormat();
  if (const int h = f.headingLevel(); h >= 1 && h <= 6) a["header"] = h;
  const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
  if (f.hasProperty(QTextFormat::BlockAlignment)) {
    if (align & Qt::AlignHCenter)
      a["align"] = "center";
    else if (align & Qt::AlignRight)
      a["align"] = "right";
    else if (align & Qt::AlignJustify)
      a["align"] = "justify";
  }
  if (const QTextList* list = block.textList()) {
    const auto style = list->format().style();
    if (f.marker() == QTextBlockFormat::MarkerType::Checked)
      a["list"] = "checked";
    else if (f.marker() == QTextBlockFormat::MarkerType::Unchecked)
      a["list"] = "unchecked";
    else
      a["list"] = (style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                   style == QTextListFormat::ListSquare)
                      ? "bullet"
                      : "ordered";
  }
  if (f.property(QTextFormat::BlockQuoteLevel).toInt() > 0) a["blockquote"] = true;
  return a;
}

// Copies the sandbox's text into the note at the selection with reduced
// formatting; false when it held nothing a note keeps.
bool insertReduced(QTextDocument& document, NoteSelection selection, const QTextDocument& source,
                   const NoteImageHook& imageHook, int* cursorAfter) {
  struct Piece {
    QString text;
    QTextCharFormat format;
    QString image;  // a data:image source
  };
  struct Line {
    ordered_json attributes;
    std::vector<Piece> pieces;
  };
  std::vector<Line> lines;
  bool anything = false;
  for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
    Line line{reducedLineAttributes(block), {}};
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat f = fragment.charFormat();
      if (f.isImageFormat()) {
        const QString name = f.toImageFormat().name();
        if (dataImageBytes(name)) {
          for (int i = 0; i < fragment.length(); ++i) line.pieces.push_back({{}, {}, name});
          anything = true;
        }
        continue;
      }
      QString text = fragment.text();
      text.remove(QChar::ObjectReplacementCharacter);
      text.replace(QChar::LineSeparator, QLatin1Char('\n'));
      text.replace(QChar::Nbsp, QLatin1Char(' '));
      if (text.isEmpty()) continue;
      if (!text.trimmed().isEmpty()) anything = true;
      line.pieces.push_back({text, reducedCharFormat(f), {}});
    }
    lines.push_back(std::move(line));
  }
  if (!anything) return false;
  // A trailing empty line of the source is the end of its last paragraph, not a new one.
  while (lines.size() > 1 && lines.back().pieces.empty()) lines.pop_back();

  const int last = document.characterCount() - 1;
  const int start = std::clamp(std::min(selection.base, selection.extent), 0, last);
  const int end = std::clamp(std::max(selection.base, selection.extent), start, last);
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) {
      cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
      for (const auto& [key, value] : lines[i].attributes.items()) setLineAttribute(cursor, key, value);
    }
    for (const Piece& piece : lines[i].pieces) {
      if (!piece.image.isEmpty()) {
        const QString src = imageHook ? imageHook(*dataImageBytes(piece.image)) : QString();
        if (src.isEmpty()) continue;
        const int at = cursor.position();
        const int after = insertImageEmbed(document, {at, at}, src);
        cursor.setPosition(after);
        continue;
      }
      cursor.insertText(piece.text, piece.format);
    }
  }
  cursor.endEditBlock();
  if (cursorAfter) *cursorAfter = cursor.position();
  return true;
}

}  // namespace

int replaceAllInDocument(QTextDocument& document, const QString& find, const QString& replacement) {
  if (find.isEmpty()) return 0;
  // The raw text has one character per position: an embed is its object
  // character and lines end with the paragraph separator, which a one-line
  // search text cannot contain.
  const QString text = document.toRawText();
  std::vector<qsizetype> found;
  for (qsizetype at = text.indexOf(find, 0, Qt::CaseSensitive); at >= 0;
       at = text.indexOf(find, at + find.size(), Qt::CaseSensitive))
    found.push_back(at);
  const int length = document.characterCount();
  QTextCursor cursor(&document);
  cursor.beginEditBlock();
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    const int start = static_cast<int>(*it);
    const int end = start + static_cast<int>(find.size());
    if (end >= length) continue;
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(replacement);
  }
  cursor.endEditBlock();
  return static_cast<int>(found.size());
}

FindReplaceDialog::FindReplaceDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("find-replace-dialog"));
  setWindowTitle(localize("찾아 바꾸기"));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(localize("찾아 바꾸기"), this);
  setTextRole(title, TextRole::titleMedium);
  column->addWidget(title);
  auto* form = new QFormLayout;
  find_ = new QLineEdit(this);
  find_->setObjectName(QStringLiteral("find-replace-find"));
  replace_ = new QLineEdit(this);
  replace_->setObjectName(QStringLiteral("find-replace-replace"));
  form->addRow(localize("찾을 글"), find_);
  form->addRow(localize("바꿀 글"), replace_);
  column->addLayout(form);
  auto* buttons = new QDialogButtonBox(this);
  auto* cancel = buttons->addButton(localize("취소"), QDialogButtonBox::RejectRole);
  auto* apply = buttons->addButton(localize("모두 바꾸기"), QDialogButtonBox::AcceptRole);
  cancel->setObjectName(QStringLiteral("find-replace-cancel"));
  apply->setObjectName(QStringLiteral("find-replace-apply"));
  setButtonStyle(apply, "filled");
  apply->setAutoDefault(false);
  cancel->setAutoDefault(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  setMinimumWidth(340);
}

double imageHeightOf(const ordered_json& attributes) {
  double height = kDefaultImageHeight;
  if (attributes.is_object()) {
    const auto it = attributes.find("height");
    if (it != attributes.end()) {
      if (it->is_number()) {
        height = it->get<double>();
      } else if (it->is_string()) {
        bool ok = false;
        const double v = QString::fromStdString(it->get<std::string>()).toDouble(&ok);
        if (ok) height = v;
      }
    }
  }
  if (!std::isfinite(height)) return kDefaultImageHeight;
  return std::clamp(height, kMinImageHeight, kMaxImageHeight);
}

QString imageHeightText(double height) {
  QString text = QString::number(height, 'g', 15);
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QLatin1String(".0");
  return text;
}

ImageSizeDialog::ImageSizeDialog(double initialHeight, QWidget* parent) : QDialog(parent), height_(initialHeight) {
  setObjectName(QStringLiteral("image-size-dialog"));
  setWindowTitle(localize("그림 크기 조절"));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(localize("그림 크기 조절"), this);
  setTextRole(title, TextRole::titleMedium);
  column->addWidget(title);
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("image-size-caption"));
  column->addWidget(caption_);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(QStringLiteral("image-size-slider"));
  // 27 steps of 20 between 60 and 600.
  slider_->setRange(0, 27);
  slider_->setPageStep(1);
  slider_->setFixedWidth(350);
  slider_->setValue(static_cast<int>(
      std::lround((std::clamp(initialHeight, kMinImageHeight, kMaxImageHeight) - kMinImageHeight) / 20.0)));
  connect(slider_, &QSlider::valueChanged, this, [this](int step) { setHeight(kMinImageHeight + 20.0 * step); });
  column->addWidget(slider_);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* remove = new QPushButton(localizeIn("note-delete", "지우기"), this);
  auto* cancel = new QPushButton(localize("취소"), this);
  auto* apply = new QPushButton(localize("적용"), this);
  remove->setObjectName(QStringLiteral("image-size-delete"));
  cancel->setObjectName(QStringLiteral("image-size-cancel"));
  apply->setObjectName(QStringLiteral("image-size-apply"));
  setButtonStyle(apply, "filled");
  for (auto* b : {remove, cancel, apply}) {
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  connect(remove, &QPushButton::clicked, this, [this] {
    result_ = 0;
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply, &QPushButton::clicked, this, [this] {
    result_ = height_;
    accept();
  });
  column->addLayout(row);
  setHeight(initialHeight);
}

void ImageSizeDialog::setHeight(double height) {
  height_ = height;
  caption_->setText(localize("높이 {0}", {QString::number(std::lround(height))}));
}

std::optional<int> applyImageSize(QTextDocument& document, int position, double result) {
  const auto embed = noteEmbedAt(document, position);
  if (!embed || embed->type != "image") return std::nullopt;
  if (result == 0) {
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return position;
  }
  ordered_json attributes = embed->attributes.is_object() ? embed->attributes : ordered_json::object();
  attributes["height"] = editorUtf8(imageHeightText(result));
  setNoteEmbedAttributes(document, position, attributes);
  return position + 1;
}

bool isPasteableLink(const QUrl& url) {
  if (!url.isValid() || url.isRelative()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

bool pasteIntoDocument(QTextDocument& document, NoteSelection selection, const QMimeData& mime,
                       const NoteImageHook& imageHook, int* cursorAfter) {
  if (!selection.valid()) return true;
  if (mime.hasHtml()) {
    SandboxDocument sandbox;
    sandbox.setHtml(mime.html());
    if (insertReduced(document, selection, sandbox, imageHook, cursorAfter)) return true;
  }
  if (mime.hasFormat(QStringLiteral("text/markdown"))) {
    SandboxDocument sandbox;
    sandbox.setMarkdown(QString::fromUtf8(mime.data(QStringLiteral("text/markdown"))));
    if (insertReduced(document, selection, sandbox, imageHook, cursorAfter)) return true;
  }
  if (mime.hasImage() && imageHook) {
    const QImage image = qvariant_cast<QImage>(mime.imageData());
    if (!image.isNull()) {
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
      const QString src = imageHook(png);
      const int after = insertImageEmbed(document, selection, src);
      if (cursorAfter) *cursorAfter = after;
      return true;
    }
  }
  if (mime.hasText() && !mime.text().isEmpty()) {
    const int after = insertTextAtCursor(document, selection, mime.text());
    if (cursorAfter) *cursorAfter = after;
    return true;
  }
  return false;
}

QStringList imageFilePatterns() {
  return {QStringLiteral("*.png"), QStringLiteral("*.jpg"),  QStringLiteral("*.jpeg"),
          QStringLiteral("*.gif"), QStringLiteral("*.webp"), QStringLiteral("*.bmp")};
}

QString noteAsText(const QString& title, const QString& plainBody) {
  if (title.trimmed().isEmpty()) return plainBody;
  return title + QLatin1String("\n\n") + plainBody;
}

}  // namespace tarvene
