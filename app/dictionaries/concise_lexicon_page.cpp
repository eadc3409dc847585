/*
 * Shows one language's lexicon as a searchable list with an entry sheet. The constructor builds
 * the widgets and starts a worker that reads the data; the result reaches showLexicon, which fills
 * the labels, switches from the loading label to the content and runs the first search. After
 * that, every change in the field runs search again. results_ points into the entries held by
 * lexicon_, and a list row has the same index as its result, so lexicon_, results_ and the rows
 * must change together. loaded_ lets only the first finished read count.
 */
#include "dictionaries/concise_lexicon_page.h"

#include <QApplication>
#include <QClipboard>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <optional>
#include <utility>

#include "core/error_hooks.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "reader/ui/reader_host.h"

namespace tarvene {

namespace {

// The page's own texts are Korean whatever the interface language.
QString ko(const char* text) { return QString::fromUtf8(text); }

// Any code other than "he" takes the Greek side of every choice on this page.
bool hebrew(const QString& language) { return language == QLatin1String("he"); }

// The size is in pixels, rounded: 21.6 gives 22.
QFont lexiconFont(const QString& language, double size, const QFont& base) {
  QFont font = base;
  // Qt tries the families in order, so the script's own font comes first and the base family
  // serves when none of them is installed. Both fonts are listed under a name with spaces too,
  // since the family must match the name the font is registered under.
  font.setFamilies({hebrew(language) ? QStringLiteral("NotoSerifHebrew") : QStringLiteral("GentiumPlus"),
                    QStringLiteral("Noto Serif Hebrew"), QStringLiteral("Gentium Plus"), base.family()});
  font.setPixelSize(qRound(size));
  return font;
}

// Makes a selectable label in one of two modes. Plain text is the normal one; a positive
// lineHeight switches to rich text, because a plain QLabel has no setting for line spacing. A
// lineHeight of 1.6 becomes 160%.
QLabel* sheetText(const QString& text, double size, QWidget* parent, bool bold = false, double lineHeight = 0) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (lineHeight > 0) {
    label->setTextFormat(Qt::RichText);
    QStringList paragraphs;
    // Rich text ignores newlines, so each line becomes a paragraph without margins. The text is
    // escaped to keep "<" and "&" visible, and it goes in with the last arg, so a "%1" inside an
    // entry is not taken for a placeholder.
    for (const QString& line : text.split(QLatin1Char('\n')))
      paragraphs << QStringLiteral("<p style=\"margin:0; line-height:%1%;\">%2</p>")
                        .arg(qRound(lineHeight * 100))
                        .arg(line.toHtmlEscaped());
    label->setText(paragraphs.join(QString()));
  } else {
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
  }
  QFont font = label->font();
  font.setPixelSize(qRound(size));
  font.setBold(bold);
  label->setFont(font);
  return label;
}

// The colour is read from the theme once, when the line is made.
QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background:%1;").arg(currentTheme().scheme.outlineVariant.name()));
  return line;
}

// The row's subtitle: transliteration and meaning, then the English gloss on
// its own line only when the meaning above is the Korean one.
QString rowSubtitle(const ConciseEntry& entry) {
  // Without a Korean meaning the English gloss moves up beside the transliteration, so the
  // subtitle has one line instead of two.
  if (!entry.glossKo) return entry.transliteration + QStringLiteral(" · ") + entry.gloss;
  return entry.transliteration + QStringLiteral(" · ") + *entry.glossKo + QLatin1Char('\n') + entry.gloss;
}

}  // namespace

// language_ holds what conciseLexiconLanguage makes of the argument, and all later choices of
// font, texts and file go by it rather than by the argument. The whole content is built before
// there is any data, so nothing here may read lexicon_.
ConciseLexiconPage::ConciseLexiconPage(const QString& language, QWidget* parent)
    : QWidget(parent), language_(conciseLexiconLanguage(language)) {
  setObjectName(QStringLiteral("concise-lexicon-page"));
  setAutoFillBackground(true);
  const AppTheme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makePageHeader(this, hebrew(language_) ? ko("히브리어·아람어 간략 어휘사전") : ko("헬라어 사전"),
                                   QStringLiteral("concise-lexicon-title"), [this] { closePage(this); })
                        .bar);

  // The first widget added to a QStackedWidget becomes the current one, so the loading label shows
  // until showLexicon changes the page. The same label carries the error text when reading fails.
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);
  loading_ = new QLabel(ko("…"), stack_);
  loading_->setObjectName(QStringLiteral("concise-lexicon-loading"));
  loading_->setAlignment(Qt::AlignCenter);
  loading_->setWordWrap(true);
  setTextRole(loading_, TextRole::bodyMedium);
  stack_->addWidget(loading_);

  content_ = new QWidget(stack_);
  auto* body = new QVBoxLayout(content_);
  body->setContentsMargins(16, 4, 16, 12);
  body->setSpacing(0);
  header_ = new QLabel(content_);
  header_->setObjectName(QStringLiteral("concise-lexicon-header"));
  header_->setWordWrap(true);
  setTextRole(header_, TextRole::titleSmall);
  body->addWidget(header_);
  notice_ = new QLabel(content_);
  notice_->setObjectName(QStringLiteral("concise-lexicon-notice"));
  notice_->setWordWrap(true);
  setTextRole(notice_, TextRole::bodySmall);
  notice_->setProperty("inkRole", QStringLiteral("secondary"));
  body->addWidget(notice_);
  body->addSpacing(8);
  field_ = new QLineEdit(content_);
  field_->setObjectName(QStringLiteral("concise-lexicon-field"));
  field_->addAction(themedIcon(IconKind::search, theme.secondaryInk(), 18), QLineEdit::LeadingPosition);
  field_->setMinimumHeight(40);
  field_->setClearButtonEnabled(true);
  field_->setPlaceholderText(hebrew(language_) ? ko("원어·음역·한국어·영어 뜻·H430 (모음 생략 가능)")
                                               : ko("원어·음역·한국어·영어 뜻·G3056 (악센트 생략 가능)"));
  // The field can change before the data is there; search then returns at once, and showLexicon
  // searches with the text present by that time.
  connect(field_, &QLineEdit::textChanged, this, guarded([this] { search(); }));
  body->addWidget(field_);
  body->addSpacing(8);
  status_ = new QLabel(content_);
  status_->setObjectName(QStringLiteral("concise-lexicon-status"));
  status_->setWordWrap(true);
  setTextRole(status_, TextRole::bodySmall);
  body->addWidget(status_);
  list_ = new QListWidget(content_);
  list_->setObjectName(QStringLiteral("concise-lexicon-results"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setWordWrap(true);
  list_->setStyleSheet(QStringLiteral("QListWidget{background:transparent;} QListWidget::item{padding:6px 4px;}"));
  // The item is passed on as a row number, because results_ is looked up by row.
  connect(list_, &QListWidget::itemClicked, this,
          guarded([this](QListWidgetItem* item) { openEntry(list_->row(item)); }));
  connect(list_, &QListWidget::itemActivated, this,
          guarded([this](QListWidgetItem* item) { openEntry(list_->row(item)); }));
  body->addWidget(list_, 1);
  // This label and the list have the same stretch and take the same place; search shows one of
  // them at a time.
  none_ = new QLabel(ko("찾은 낱말이 없습니다."), content_);
  none_->setObjectName(QStringLiteral("concise-lexicon-none"));
  none_->setAlignment(Qt::AlignCenter);
  setTextRole(none_, TextRole::bodyMedium);
  body->addWidget(none_, 1);
  attribution_ = new QLabel(content_);
  attribution_->setObjectName(QStringLiteral("concise-lexicon-attribution"));
  attribution_->setWordWrap(true);
  attribution_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextRole(attribution_, TextRole::bodySmall);
  attribution_->setProperty("inkRole", QStringLiteral("secondary"));
  body->addWidget(attribution_);
  stack_->addWidget(content_);
  // The page shows first; the asset (megabytes of entries) is read by a worker.
  auto* watcher = new QFutureWatcher<std::optional<ConciseLexicon>>(this);
  // The signal is connected before setFuture, so a read that ends quickly is not missed. The
  // handler runs in the page's thread and may touch widgets.
  connect(watcher, &QFutureWatcherBase::finished, this, guarded([this, watcher] {
            watcher->deleteLater();
            // loadLexiconAsset may have delivered the data while the worker was still reading. The
            // late result is dropped, since it would replace the entries that results_ points
            // into.
            if (!loaded_) showLexicon(watcher->result());
          }));
  // The worker gets only a static function and a path of its own, so it never touches the page. If
  // the page goes first, the watcher goes with it as its child and the result is not delivered.
  watcher->setFuture(QtConcurrent::run(readLexicon, conciseLexiconAssetPath(language_)));
}

// Turns a failed read into an empty optional, so that both the worker and loadLexiconAsset leave
// the handling of failure to showLexicon.
std::optional<ConciseLexicon> ConciseLexiconPage::readLexicon(const QString& path) {
  try {
    return loadConciseLexicon(path);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Reads in the calling thread and returns when the page is filled, without waiting for the worker.
// After a failed read loaded_ is set as well, so a second call does not try again.
void ConciseLexiconPage::loadLexiconAsset() {
  if (!loaded_) showLexicon(readLexicon(conciseLexiconAssetPath(language_)));
}

void ConciseLexiconPage::showLexicon(std::optional<ConciseLexicon> lexicon) {
  // Set before the result is looked at: a failure counts as loaded too.
  loaded_ = true;
  lexicon_ = std::move(lexicon);
  if (!lexicon_) {
    // The new object name tells the error state from the loading state. The content page, with its
    // field, stays out of sight.
    loading_->setObjectName(QStringLiteral("concise-lexicon-error"));
    loading_->setText(ko("사전 자료를 읽지 못했습니다."));
    return;
  }
  header_->setText(lexicon_->title + QStringLiteral(" · ") + QString::number(lexicon_->entries.size()) +
                   ko("개 항목 · 오프라인"));
  notice_->setText(lexicon_->notice);
  // What the asset says it is made from, never a source whose data is not there.
  attribution_->setText(lexicon_->credit + QStringLiteral(" · ") + lexicon_->license + QLatin1Char('\n') +
                        lexicon_->source);
  stack_->setCurrentWidget(content_);
  // Fills the list and status for the text already in the field, which is often empty.
  search();
}

QString ConciseLexiconPage::statusText() const { return status_->text(); }

// Replaces results_ and rebuilds the rows from it. All hits stay in results_, but only the first
// kShownRows get a row: with 350 hits the status says 350 and the list ends after 200.
void ConciseLexiconPage::search() {
  if (!lexicon_) return;
  const QString text = field_->text();
  results_ = searchConciseLexicon(lexicon_->entries, text);
  const bool blank = text.trimmed().isEmpty();
  if (blank) {
    status_->setText(ko("낱말이나 스트롱 번호를 입력하세요."));
  } else {
    QString line = QString::number(results_.size()) + ko("개 검색 결과");
    // The 200 is written out in this text, so it has to change together with kShownRows.
    if (results_.size() > size_t(kShownRows)) line += ko(" · 처음 200개 표시, 검색어를 좁혀 주세요.");
    status_->setText(line);
  }
  list_->clear();
  const size_t shown = std::min(results_.size(), size_t(kShownRows));
  // An item has one font for all its lines, so the subtitle is drawn in the lexicon font as well.
  const QFont titleFont = lexiconFont(language_, 22, list_->font());
  for (size_t i = 0; i < shown; ++i) {
    const ConciseEntry& entry = *results_[i];
    auto* item = new QListWidgetItem(list_);
    item->setText(entry.lemma + QStringLiteral(" · ") + entry.id + QLatin1Char('\n') + rowSubtitle(entry));
    item->setData(Qt::UserRole, entry.id);
    item->setFont(titleFont);
  }
  // Blank text is not a failed search: the status line asks for a word and the list stays,
  // whatever it holds.
  const bool none = !blank && results_.empty();
  none_->setVisible(none);
  list_->setVisible(!none);
}

// Returns null for a row that is not shown. The limit is the number of rows, not of hits: with 350
// results, row 199 opens and row 200 does not. A negative row, as QListWidget gives for an unknown
// item, is refused too.
QWidget* ConciseLexiconPage::openEntry(int row) {
  if (row < 0 || row >= int(std::min(results_.size(), size_t(kShownRows)))) return nullptr;
  PresentOptions options;
  options.dialogName = QStringLiteral("concise-entry-dialog");
  options.sheetHeightFraction = 0.8;
  return presentPanel(this, entrySheet(*results_[size_t(row)]), options);
}

// Needs lexicon_ to be set, which holds whenever there is a result to open. The labels take their
// texts while the sheet is built, so a later search does not change an open sheet.
QWidget* ConciseLexiconPage::entrySheet(const ConciseEntry& entry) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("concise-entry-sheet"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 16, 20, 20);
  column->setSpacing(6);
  auto* lemma = new QLabel(entry.lemma, body);
  lemma->setObjectName(QStringLiteral("concise-entry-lemma"));
  lemma->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lemma->setFont(lexiconFont(language_, 36, lemma->font()));
  lemma->setLayoutDirection(hebrew(language_) ? Qt::RightToLeft : Qt::LeftToRight);
  // Qt mirrors left and right in a right-to-left widget. AlignAbsolute turns that off, so a Hebrew
  // headword really stands at the right edge.
  lemma->setAlignment((hebrew(language_) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
  column->addWidget(lemma);
  column->addWidget(sheetText(entry.id + QStringLiteral(" · ") + entry.variant + ko("\n음역: ") +
                                  entry.transliteration + ko("\n문법: ") + entry.morphology,
                              14, body));
  column->addWidget(divider(body));
  column->addWidget(sheetText(ko("한국어 풀이"), 18, body, true));
  const auto& lexicon = *lexicon_;
  column->addWidget(sheetText(lexicon.translationNotice.value_or(ko("한국어 번역 자료가 없습니다.")), 12, body));
  column->addSpacing(8);
  QLabel* glossKo = sheetText(entry.glossKo.value_or(ko("번역 없음")), 22, body);
  glossKo->setObjectName(QStringLiteral("concise-entry-gloss-ko"));
  column->addWidget(glossKo);
  // An empty Korean definition is treated like a missing one and leaves no gap, while a missing
  // Korean gloss above shows a placeholder.
  if (entry.definitionKo && !entry.definitionKo->isEmpty()) {
    column->addSpacing(12);
    column->addWidget(sheetText(*entry.definitionKo, 17, body, false, 1.6));
    column->addSpacing(12);
  }
  column->addWidget(divider(body));
  column->addWidget(sheetText(ko("영어 원문"), 18, body, true));
  QLabel* gloss = sheetText(entry.gloss, 22, body);
  gloss->setObjectName(QStringLiteral("concise-entry-gloss"));
  column->addWidget(gloss);
  column->addSpacing(12);
  column->addWidget(sheetText(entry.definition, 17, body, false, 1.6));
  column->addWidget(divider(body));
  column->addWidget(sheetText(lexicon.credit + QLatin1Char('\n') + lexicon.license + QLatin1Char('\n') + lexicon.notice,
                              12, body));
  auto* copy = new QPushButton(ko("출처와 함께 복사"), body);
  copy->setObjectName(QStringLiteral("concise-entry-copy"));
  setButtonStyle(copy, "text");
  // The text is made now and captured by value, so the click needs neither the entry nor the
  // lexicon.
  const QString clip = conciseEntryClipboardText(lexicon, entry);
  connect(copy, &QPushButton::clicked, copy, guarded([clip] { QApplication::clipboard()->setText(clip); }));
  auto* copyRow = new QHBoxLayout;
  copyRow->addWidget(copy);
  copyRow->addStretch(1);
  column->addLayout(copyRow);
  column->addStretch(1);
  // QScrollArea wants the layout in place before it is given the widget; from here on it owns
  // body.
  scroll->setWidget(body);
  return scroll;
}

}  // namespace tarvene
