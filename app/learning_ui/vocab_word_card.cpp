#include "learning_ui/vocab_word_card.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/bottom_sheet.h"
#include "core/ui/flow_layout.h"
#include "core/ui/fonts.h"
#include "core/ui/icons.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "learning/vocab_book.h"
#include "learning/vocab_item_text.h"
#include "learning_ui/chapter_vocab_model.h"
#include "speech/speak_text.h"
#include "userdb/vocab_store.h"

namespace tarvene {

namespace {

QString htmlText(const QString& text) { return text.toHtmlEscaped(); }

QCoro::Task<> speakAndReport(QPointer<QWidget> context, AppController* controller, QString text, QString language) {
  try {
    auto task = speakText(*controller, std::move(text), std::move(language));
    co_await std::move(task);
  } catch (const SpeechError& error) {
    if (context) appMessenger().show(error.text());
  }
}

}  // namespace

std::optional<QString> itemFontFamily(const AppController& controller, const ChapterVocabItem& item) {
  if (item.language == QLatin1String("en")) return std::nullopt;
  return bibleFontFamily(controller, item.language);
}

QString exampleSentenceHtml(const ChapterVocabItem& item, const QString& label, const QColor& accent,
                            const std::optional<QString>& fontFamily) {
  QString html;
  if (!label.isEmpty())
    html += QStringLiteral("<span style=\"color:%1; font-family:'%2'\">%3&nbsp;&nbsp;</span>")
                .arg(accent.name(), uiFontFamily(), htmlText(label));
  QString sentence;
  if (const auto range = itemHighlightRange(item)) {
    const auto [s, e] = *range;
    sentence = htmlText(item.text.left(s)) +
               QStringLiteral("<span style=\"font-weight:700; color:%1\">%2</span>")
                   .arg(accent.name(), htmlText(item.text.mid(s, e - s))) +
               htmlText(item.text.mid(e));
  } else {
    sentence = htmlText(item.text);
  }
  if (fontFamily) sentence = QStringLiteral("<span style=\"font-family:'%1'\">%2</span>").arg(*fontFamily, sentence);
  return html + sentence;
}

ExampleSentence::ExampleSentence(const ChapterVocabItem& item, const QString& label, bool compact,
                                 std::optional<QString> fontFamily, QWidget* parent)
    : QLabel(parent), compact_(compact) {
  setObjectName(QStringLiteral("vocab-example"));
  setTextFormat(Qt::RichText);
  setWordWrap(true);
  setTextRole(this, compact ? TextRole::bodySmall : TextRole::bodyMedium);
  const AppTheme& theme = currentTheme();
  QColor ink = theme.ink();
  ink.setAlphaF(0.72);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, ink);
  setPalette(p);
  setStyleSheet(QStringLiteral("color: %1;").arg(cssRgba(ink)));
  const bool rtl = isRightToLeftItem(item);
  setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
  setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
  setProperty("direction", rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"));
  setText(QStringLiteral("<div style=\"line-height:150%\"%1>%2</div>")
              .arg(rtl ? QStringLiteral(" dir=\"rtl\"") : QString(),
                   exampleSentenceHtml(item, label, theme.scheme.primary, fontFamily)));
  setToolTip(compact ? item.text : QString());
  if (compact) setMaximumHeight(fontMetrics().lineSpacing() * 6 * 3 / 2 + 4);
}

int ExampleSentence::heightForWidth(int width) const {
  const int h = QLabel::heightForWidth(width);
  return compact_ ? std::min(h, maximumHeight()) : h;
}

void closePresentedPanel(QWidget* panel) {
  for (QWidget* w = panel->parentWidget(); w; w = w->parentWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
      dialog->accept();
      return;
    }
    if (auto* sheet = qobject_cast<BottomSheet*>(w)) {
      sheet->dismiss(true);
      return;
    }
  }
}

void speakVocabItem(QWidget* context, AppController& controller, const ChapterVocabItem& item) {
  spawn(speakAndReport(QPointer<QWidget>(context), &controller, item.term, vocabSpeechLanguage(item.language)));
}

QToolButton* makeVocabListenButton(AppController& controller, const ChapterVocabItem& item, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QStringLiteral("vocab-listen"));
  button->setAutoRaise(true);
  button->setIcon(homeIcon(HomeIcon::speaker, false, currentTheme().scheme.primary, 20));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(localize("듣기"));
  button->setAccessibleName(localize("듣기"));
  QObject::connect(button, &QToolButton::clicked, button,
                   guarded([button, &controller, item] { speakVocabItem(button, controller, item); }));
  return button;
}

VocabWordCard::VocabWordCard(AppController& controller, ChapterVocabItem item, int book, int chapter,
                             std::function<void()> onTap, std::function<void()> onAdded, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      item_(std::move(item)),
      book_(book),
      chapter_(chapter),
      onTap_(std::move(onTap)),
      onAdded_(std::move(onAdded)) {
  setObjectName(QStringLiteral("vocab-word-card"));
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(item_.term + QStringLiteral(", ") + item_.ko);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 6, 10);
  row->setSpacing(8);
  auto* column = new QVBoxLayout;
  column->setSpacing(0);

  auto* headHost = new QWidget(this);
  auto* head = new FlowLayout(headHost, 8, 4);
  head->setContentsMargins(0, 0, 0, 0);
  auto* term = new QLabel(item_.term, headHost);
  term->setObjectName(QStringLiteral("vocab-term"));
  term->setTextFormat(Qt::PlainText);
  setTextRole(term, TextRole::titleMedium);
  QFont termFont = term->font();
  termFont.setBold(true);
  if (const auto family = itemFontFamily(controller_, item_)) termFont.setFamily(*family);
  term->setFont(termFont);
  head->addWidget(term);
  if (const auto ipa = itemPronunciationText(item_)) {
    auto* pron = new QLabel(*ipa, headHost);
    pron->setObjectName(QStringLiteral("vocab-ipa"));
    pron->setTextFormat(Qt::PlainText);
    setTextRole(pron, TextRole::bodySmall);
    pron->setProperty("inkRole", QStringLiteral("secondary"));
    head->addWidget(pron);
  }
  if (item_.level) {
    const QColor color = vocabLevelColor(*item_.level);
    QColor fill = color;
    fill.setAlphaF(0.14);
    auto* chip = new QLabel(localize(*item_.level), headHost);
    chip->setObjectName(QStringLiteral("vocab-level"));
    chip->setTextFormat(Qt::PlainText);
    setTextRole(chip, TextRole::labelSmall);
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;")
                            .arg(color.name(), cssRgba(fill)));
    head->addWidget(chip);
  }
  column->addWidget(headHost);
  column->addSpacing(2);
  auto* meaning = new QLabel(item_.ko, this);
  meaning->setObjectName(QStringLiteral("vocab-meaning"));
  meaning->setTextFormat(Qt::PlainText);
  meaning->setWordWrap(true);
  setTextRole(meaning, TextRole::bodyMedium);
  column->addWidget(meaning);
  column->addSpacing(4);
  column->addWidget(
      new ExampleSentence(item_, QString::number(item_.verse), true, itemFontFamily(controller_, item_), this));
  row->addLayout(column, 1);

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(0);
  listen_ = makeVocabListenButton(controller_, item_, this);
  buttons->addWidget(listen_);
  add_ = new QToolButton(this);
  add_->setObjectName(QStringLiteral("vocab-add"));
  add_->setAutoRaise(true);
  add_->setIconSize(QSize(20, 20));
  connect(add_, &QToolButton::clicked, this, guarded([this] {
            if (isInVocabulary(controller_, item_)) return;
            addToVocabulary(controller_, vocabEntryFromItem(item_, book_, chapter_));
            refreshAddButton();
            if (onAdded_) onAdded_();
          }));
  buttons->addWidget(add_);
  buttons->addStretch(1);
  row->addLayout(buttons);
  refreshAddButton();
  // Another screen, or "모두 내 단어장에", may put the word into the book.
  connect(&vocabStore(controller_), &VocabStore::vocabChanged, this,
          guarded([this](const QString& language, const QStringList& words) {
            if (language == item_.language && words.contains(item_.term)) refreshAddButton();
          }));
}

void VocabWordCard::refreshAddButton() {
  const bool stored = isInVocabulary(controller_, item_);
  const AppTheme& theme = currentTheme();
  add_->setEnabled(!stored);
  add_->setProperty("inVocabulary", stored);
  if (stored) {
    // Disabled, yet green: the check says the word is in the book.
    QIcon check;
    const QPixmap green = iconPixmap(IconKind::checkCircle, QColor(0x34, 0xC7, 0x59), 20);
    check.addPixmap(green, QIcon::Normal);
    check.addPixmap(green, QIcon::Disabled);
    add_->setIcon(check);
  } else {
    add_->setIcon(homeIcon(HomeIcon::plus, false, theme.scheme.primary, 20));
  }
  const QString tip = stored ? localize("단어장에 있음") : localize("단어장에 넣기");
  add_->setToolTip(tip);
  add_->setAccessibleName(tip);
}

void VocabWordCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  QWidget::mouseReleaseEvent(event);
}

}  // namespace tarvene
