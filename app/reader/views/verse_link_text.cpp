/*
 * Turns plain text into a label whose verse references can be clicked, and shows the verses behind
 * a clicked one in a bottom sheet. setLinkedText finds the references and keeps them in refs_;
 * verseLinkHtml writes each link with its index in that list, and the click handler has
 * verseLinkTarget look the index up again. List and displayed HTML therefore have to change
 * together. The sheet is built from a VersePreview read beforehand, so its widgets hold copies of
 * the verses and do not go back to the version.
 */
#include "reader/views/verse_link_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/theme.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"

namespace tarvene {

namespace {

// Escapes first and adds the breaks second; the other way round the <br> tags would be escaped too
// and show up as text.
QString escapedRun(const QString& text) {
  QString html = text.toHtmlEscaped();
  html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  return html;
}

}  // namespace

// `p` is the end of the text already written. For "see 3:16 now" with one reference at 4 to 8, the
// loop writes "see ", then the link around "3:16", and leaves p at 8 for the tail " now".
QString verseLinkHtml(const QString& text, const std::vector<FoundVerseRef>& refs, const QColor& linkColor,
                      bool underline) {
  QString html;
  int p = 0;
  for (size_t i = 0; i < refs.size(); ++i) {
    const FoundVerseRef& found = refs[i];
    // Skips a reference that is empty, overlaps an earlier one or runs past the text. p stays put,
    // so its characters still come out as ordinary text, and the later links keep their own index
    // into refs.
    if (found.start < p || found.end > text.size() || found.end <= found.start) continue;
    if (p < found.start) html += escapedRun(text.mid(p, found.start - p));
    // The three strings go in with a single arg() call, so a "%3" inside the reference text is not
    // taken for a placeholder.
    html += QStringLiteral("<a href=\"ref:%1\" style=\"color:%2; text-decoration:%3\">%4</a>")
                .arg(i)
                .arg(linkColor.name(), underline ? QStringLiteral("underline") : QStringLiteral("none"),
                     escapedRun(text.mid(found.start, found.end - found.start)));
    p = found.end;
  }
  if (p < text.size()) html += escapedRun(text.mid(p));
  return html;
}

// Gives nothing for another scheme, a non-number or an index outside the list: with two references
// "ref:1" is the last one that resolves.
std::optional<VerseRef> verseLinkTarget(const QString& href, const std::vector<FoundVerseRef>& refs) {
  if (!href.startsWith(QStringLiteral("ref:"))) return std::nullopt;
  bool ok = false;
  const int index = href.mid(4).toInt(&ok);
  if (!ok || index < 0 || index >= static_cast<int>(refs.size())) return std::nullopt;
  return refs[static_cast<size_t>(index)].ref;
}

VerseLinkText::VerseLinkText(AppController& controller, const QString& text, QWidget* parent)
    : QLabel(parent), controller_(controller) {
  setObjectName(QStringLiteral("verse-link-text"));
  setWordWrap(true);
  setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // Reads refs_ at the moment of the click, so the connection made once here also serves texts set
  // later.
  connect(this, &QLabel::linkActivated, this, guarded([this](const QString& href) {
            if (auto ref = verseLinkTarget(href, refs_)) showVerseRangePreview(this, controller_, *ref);
          }));
  setLinkedText(text);
}

// Text without references is set as plain text, where characters such as < need no escaping. The
// link colour is written into the HTML and stays until the text is set again.
void VerseLinkText::setLinkedText(const QString& text) {
  refs_ = findVerseRefsInText(controller_, text);
  if (refs_.empty()) {
    setTextFormat(Qt::PlainText);
    setText(text);
    return;
  }
  setTextFormat(Qt::RichText);
  setText(verseLinkHtml(text, refs_, currentTheme().scheme.primary));
}

VersePreview readVersePreview(AppController& controller, const VerseRef& ref) {
  VersePreview preview;
  const int first = ref.verse.value_or(1);
  // A missing end means one verse, an end before the start is raised to the start, and the range
  // stops at 15 verses: 10-40 becomes 10-24. The title is built from the shortened range.
  const int last = std::clamp(ref.verseEnd.value_or(first), first, first + 14);
  const auto info = bookInfo(controller, ref.book);
  preview.title = (info ? info->name : QString::number(ref.book)) + QLatin1Char(' ') + QString::number(ref.chapter) +
                  QLatin1Char(':') + QString::number(first);
  if (last != first) preview.title += QLatin1Char('-') + QString::number(last);
  preview.book = ref.book;
  preview.chapter = ref.chapter;
  preview.firstVerse = first;
  const auto& version = controller.state<ReaderState>().currentVersion;
  preview.hasVersion = version && version->isOpen();
  // Title and position are already filled in, so the sheet can name and open the passage even
  // without a version.
  if (!preview.hasVersion) return preview;
  for (int v = first; v <= last; ++v) {
    // Verses that are missing or empty are left out, so the list can have gaps or be empty.
    if (auto text = version->lookupVerseText(ref.book, ref.chapter, v); text && !text->isEmpty())
      preview.verses.emplace_back(v, *text);
  }
  return preview;
}

BottomSheet* showVerseRangePreview(QWidget* context, AppController& controller, const VerseRef& ref) {
  const VersePreview preview = readVersePreview(controller, ref);
  const auto& theme = currentTheme();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("verse-preview"));
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(20, 8, 20, 16);
  outer->setSpacing(0);
  auto* title = new QLabel(preview.title, content);
  title->setObjectName(QStringLiteral("verse-preview-title"));
  setTextRole(title, TextRole::titleMedium);
  QFont bold = title->font();
  bold.setWeight(QFont::Bold);
  title->setFont(bold);
  outer->addWidget(title);
  outer->addSpacing(10);

  auto* scroll = new QScrollArea(content);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  if (!preview.hasVersion) {
    auto* none = new QLabel(localize("받은 성경이 없습니다."), body);
    none->setObjectName(QStringLiteral("verse-preview-none"));
    setTextRole(none, TextRole::bodyMedium);
    column->addWidget(none);
  }
  for (const auto& [verse, text] : preview.verses) {
    auto* paragraph = new QLabel(body);
    paragraph->setObjectName(QStringLiteral("verse-preview-verse"));
    paragraph->setProperty("verse", verse);
    paragraph->setWordWrap(true);
    paragraph->setTextFormat(Qt::RichText);
    paragraph->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The verse text is the last arg(), so a percent sign followed by a digit in it is not
    // replaced by a later one.
    paragraph->setText(
        QStringLiteral("<p style=\"line-height:160%\"><span style=\"color:%1; font-size:small\">%2</span> %3</p>")
            .arg(theme.scheme.primary.name())
            .arg(verse)
            .arg(text.toHtmlEscaped()));
    setTextRole(paragraph, TextRole::bodyLarge);
    column->addWidget(paragraph);
  }
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
  outer->addSpacing(12);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* open = new QPushButton(localize("성경에서 열기"), content);
  open->setObjectName(QStringLiteral("verse-preview-open"));
  setButtonStyle(open, "tonal");
  row->addWidget(open);
  outer->addLayout(row);

  BottomSheetOptions options;
  options.maxHeightFraction = 0.7;
  BottomSheet* sheet = BottomSheet::open(context, content, options);
  // The sheet or the page it was opened from may be gone by the time the button is clicked;
  // QPointer turns null then.
  QPointer<BottomSheet> guard(sheet);
  QPointer<QWidget> anchor(context);
  // Copies the preview because the local one ends with this function, but holds the controller by
  // reference, so the controller has to outlive the sheet.
  QObject::connect(open, &QPushButton::clicked, content, guarded([guard, anchor, &controller, preview] {
                     goToChapter(controller, preview.book, preview.chapter, preview.firstVerse);
                     if (guard) guard->dismiss(true);
                     closeToFirstPage(anchor);
                   }));
  return sheet;
}

}  // namespace tarvene
