/*
 * Shows help for one word with a single widget in two forms: a compact hover card of fixed width,
 * and a full popup that adds vocabulary, dictionary and web buttons. Each build asks for a fresh
 * model of the word and turns it into a new body widget, which replaces the old one whole. The
 * card's details button leads to the full popup with the same request. Speaking, downloading and
 * presenting are coroutines, so what they need after a wait is copied or held through a QPointer.
 * Running downloads are recorded in the controller's state by language, so that separate buttons
 * agree on them.
 */
#include "dictionaries/wordhelp/word_popup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QSet>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/platform/plugins.h"
#include "core/routes.h"
#include "core/ui/elided_lines.h"
#include "core/ui/flow_layout.h"
#include "core/ui/hover_card.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "dictionaries/wordhelp/outside_links.h"
#include "dictionaries/wordhelp/word_popup_model.h"
#include "learning/vocab_book.h"
#include "learning/word_helper_language.h"
#include "modules/actions/module_actions.h"
#include "modules/module_catalogue.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "modules/ui/module_job_dialog.h"
#include "original/word_help_slots.h"
#include "original/word_hover.h"
#include "speech/speak_text.h"
#include "userdb/vocab_store.h"

namespace tarvene {

namespace {

// Plain text is forced so that dictionary text holding < or & appears as written and is not read
// as markup. The name is optional and serves as the object name.
QLabel* popupLabel(const QString& text, TextRole role, QWidget* parent, const char* name = nullptr) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  setTextRole(label, role);
  if (name) label->setObjectName(QString::fromLatin1(name));
  return label;
}

QPushButton* popupButton(const QString& text, QIcon icon, QWidget* parent, const char* name, const char* style) {
  auto* button = new QPushButton(icon, text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setIconSize(QSize(18, 18));
  setButtonStyle(button, style);
  return button;
}

// Used both to fix the card's width and to ask the layout for its height. The two must be the same
// number, or lines wrap differently from how they were measured.
constexpr int kCompactWidth = 292;

// Narrows a language to one of two voices. Where wordHelperLanguage has no answer the comparison
// with "zh" fails, so the word is spoken as English.
QString speechLanguage(const QString& language) {
  return wordHelperLanguage(language).value_or(QString()) == QLatin1String("zh") ? QStringLiteral("zh-Hans")
                                                                                  : QStringLiteral("en");
}

}  // namespace

// ---- speaking --------------------------------------------------------------

QCoro::Task<> speakWordWithFeedback(QPointer<QWidget> context, AppController& controller, QString word,
                                    QString language) {
  // Stays empty when speaking succeeds, and then nothing is shown. The word and language are taken
  // by value because the coroutine can outlast the click that started it; the controller is a
  // reference and must outlive the wait.
  QString message;
  try {
    auto task = speakText(controller, std::move(word), speechLanguage(language));
    co_await std::move(task);
  } catch (const SpeechError& error) {
    // A SpeechError brings a text fit to show as it is, while other exceptions have their what()
    // put into a general sentence.
    message = error.text();
  } catch (const std::exception& error) {
    message = localize(QStringLiteral("발음을 재생하지 못했습니다: {0}"), {QString::fromUtf8(error.what())});
  }
  // The widget may have been destroyed while the word was spoken. The QPointer is then null and
  // the message is dropped.
  if (!message.isEmpty() && context) appMessenger().show(message);
}

// ---- vocabulary chip -------------------------------------------------------

VocabularyChip::VocabularyChip(AppController& controller, bool inVocab, std::function<VocabEntry()> makeEntry,
                               QWidget* parent)
    : QPushButton(parent), controller_(controller), makeEntry_(std::move(makeEntry)), added_(inVocab) {
  setObjectName(QStringLiteral("vocab-chip"));
  setIconSize(QSize(18, 18));
  setButtonStyle(this, "outlined");
  connect(this, &QPushButton::clicked, this, guarded([this] { add(); }));
  restyle();
}

// Derives the text, the icon and the enabled state from added_ alone, so it must run after each
// change of that flag. A word already in the book leaves the chip disabled.
void VocabularyChip::restyle() {
  const QColor ink = currentTheme().scheme.primary;
  setText(localize(added_ ? QStringLiteral("단어장에 있음") : QStringLiteral("단어장에 넣기")));
  setIcon(themedIcon(added_ ? IconKind::check : IconKind::bookmark, ink));
  setEnabled(!added_);
}

// The entry is made at the click and inside the try, so a failure to make it is reported just like
// a failure to store it. added_ turns true only after addToVocabulary returns; an exception leaves
// the chip enabled.
void VocabularyChip::add() {
  if (added_) return;
  try {
    addToVocabulary(controller_, makeEntry_());
  } catch (const std::exception& error) {
    // The book could not be written: say so, and leave the chip to try again.
    const auto* localized = dynamic_cast<const LocalizedError*>(&error);
    appMessenger().show(localize(QStringLiteral("단어장에 넣지 못했습니다: {0}"),
                                 {localized ? localized->text() : QString::fromUtf8(error.what())}));
    return;
  }
  added_ = true;
  restyle();
}

// ---- word-help download ----------------------------------------------------

namespace {

// The languages whose word help is being downloaded: a card that builds itself
// again while the job runs still shows the spinner, and offers no second start.
struct WordHelpDownloads {
  // Keyed by the language string: two buttons for "zh" share one mark, while a download for "en"
  // runs beside it.
  QSet<QString> running;
};

}  // namespace

// Asks the shared set and not a flag of its own, so a button created in the middle of a download
// answers true at once.
bool WordHelpDownloadButton::busy() const {
  return controller_.state<WordHelpDownloads>().running.contains(language_);
}

// The row layout has to exist before rebuild(), which casts layout() to QHBoxLayout without a
// check.
WordHelpDownloadButton::WordHelpDownloadButton(AppController& controller, QString language, QWidget* parent)
    : QWidget(parent), controller_(controller), language_(std::move(language)) {
  setObjectName(QStringLiteral("wordhelp-download"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 6, 0, 0);
  rebuild();
}

// Gives the size suffix of the button's label. It is empty while there is no module manager, no
// catalogue or no entry for the language, and the button then simply names no size.
QString WordHelpDownloadButton::sizeText(AppController& controller, const QString& language) {
  if (!controller.moduleManager || !controller.moduleManager->catalogue()) return {};
  const CatalogueEntry* entry = catalogueEntryById(*controller.moduleManager->catalogue(), wordHelpModuleId(language));
  if (!entry) return {};
  // The compressed size is preferred, and the plain size stands in when gzSize is not positive.
  // With gzSize 0 and size 5242880 the text is " (5.0 MB)", since a megabyte counts as 1024 × 1024
  // bytes here.
  const qint64 bytes = entry->gzSize > 0 ? entry->gzSize : entry->size;
  return QStringLiteral(" (") + QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1) + QStringLiteral(" MB)");
}

// Swaps the row between the button and the progress label according to busy(), so the mark in the
// shared set must be changed before this is called.
void WordHelpDownloadButton::rebuild() {
  auto* row = static_cast<QHBoxLayout*>(layout());
  while (QLayoutItem* item = row->takeAt(0)) {
    // Deletion waits for the event loop because the widget may be the very button whose click is
    // being handled: download() calls rebuild() before its first wait. The layout item belongs to
    // the caller after takeAt and is deleted here; the stretch has no widget.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  if (busy()) {
    auto* label = popupLabel(localize(QStringLiteral("받는 중…")), TextRole::bodyMedium, this, "wordhelp-downloading");
    row->addWidget(label);
    label->show();
  } else {
    auto* button = popupButton(localize(QStringLiteral("낱말 도우미 받기{0}"), {sizeText(controller_, language_)}),
                               themedIcon(IconKind::cloudDownload, currentTheme().scheme.onPrimary), this,
                               "wordhelp-download-button", "filled");
    connect(button, &QPushButton::clicked, this, guarded([this] { spawn(download()); }));
    row->addWidget(button);
    button->show();
  }
  row->addStretch(1);
}

// Marks the language as running, fetches the catalogue if there is none, finds the module's entry,
// installs it and restores the button. The members are copied to locals first, because the button
// can be destroyed during either wait; afterwards it is reached through self alone.
QCoro::Task<> WordHelpDownloadButton::download() {
  QPointer<WordHelpDownloadButton> self(this);
  AppController& controller = controller_;
  const QString language = language_;
  const QString id = wordHelpModuleId(language);
  auto& downloads = controller.state<WordHelpDownloads>();
  // Another button for the same language may have started the job already. This return comes
  // before the guard exists, so it does not clear that job's mark.
  if (downloads.running.contains(language)) co_return;
  downloads.running.insert(language);
  // Clears the mark when an exception leaves the coroutine. A mark left behind would keep later
  // buttons for this language on the progress label. It captures the controller and a copy of the
  // language, not the button.
  const auto done = qScopeGuard([&controller, language] {
    controller.state<WordHelpDownloads>().running.remove(language);
  });
  // Runs after the insert, so the row changes to the progress label before the first wait.
  rebuild();
  if (controller.moduleManager && !controller.moduleManager->catalogue()) {
    auto refreshing = refreshUpdateInfo(controller);
    co_await std::move(refreshing);
  }
  std::optional<CatalogueEntry> entry;
  // The entry is copied out of the catalogue, so the install does not hang on a pointer into a
  // catalogue that could be replaced during the wait.
  if (controller.moduleManager && controller.moduleManager->catalogue())
    if (const CatalogueEntry* found = catalogueEntryById(*controller.moduleManager->catalogue(), id)) entry = *found;
  if (entry) {
    auto installing = installCatalogueEntry(controller, *entry);
    // The job dialog follows the job the install started (its progress, a failure).
    if (self) spawn(showModuleJobDialog(self->window(), controller));
    co_await std::move(installing);
  } else if (controller.moduleManager && controller.moduleManager->catalogue()) {
    // A button that does nothing would look broken: say why nothing is fetched
    // (a catalogue that could not be read reports its own failure).
    appMessenger().show(localize(QStringLiteral("이 자료 서버에는 낱말 도우미가 없어 받을 수 없습니다.")));
  }
  // Cleared before the button builds again, so it offers the download once more
  // (the module job reports a failure); a removed button is left alone.
  controller.state<WordHelpDownloads>().running.remove(language);
  // The guard runs only when the coroutine ends, which is after this call; without the removal
  // just above, busy() would still be true here. The guard's second removal finds nothing and does
  // no harm.
  if (self) self->rebuild();
}

// ---- the popup -------------------------------------------------------------

WordPopupView::WordPopupView(AppController& controller, WordCardRequest request, bool full, QWidget* parent)
    : QWidget(parent), controller_(controller), request_(std::move(request)), full_(full) {
  setObjectName(full ? QStringLiteral("word-popup") : QStringLiteral("word-card"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(full ? 20 : 0, full ? 16 : 0, full ? 20 : 0, full ? 16 : 0);
  rebuild();
  // The pinned card follows the controller: an installed module, a word added elsewhere.
  if (!full) {
    // The full popup makes neither connection and keeps the content it was built with; its
    // vocabulary chip and download button redraw themselves.
    connect(&controller, &AppController::changed, this, guarded([this] { rebuild(); }));
    connect(&vocabStore(controller), &VocabStore::vocabChanged, this, guarded([this] { rebuild(); }));
  }
}

// Builds a new body and drops the old one, then measures. The old body is hidden at once but
// deleted later, since the signal that led here may come from one of its own children.
void WordPopupView::rebuild() {
  auto* outer = static_cast<QVBoxLayout*>(layout());
  if (body_) {
    outer->removeWidget(body_);
    body_->hide();
    body_->deleteLater();
  }
  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  // A failure becomes a label inside the body and does not escape to the constructor or a signal
  // handler. Parts added before the exception stay, so the error can stand below a headline.
  try {
    buildContent(column);
  } catch (const std::exception& error) {
    const auto* localized = dynamic_cast<const LocalizedError*>(&error);
    column->addWidget(popupLabel(localized ? localized->text() : QString::fromUtf8(error.what()), TextRole::bodyMedium,
                                 body_, "word-error"));
  }
  outer->addWidget(body_);
  // A child made after its parent is shown stays hidden until shown itself.
  body_->show();
  // The card measures its height for its width before it is shown: the text
  // roles' fonts must be in place by then, or wrapped lines come out short.
  body_->ensurePolished();
  for (QWidget* child : body_->findChildren<QWidget*>()) child->ensurePolished();
  // The layout caches its size hints. They are discarded after polishing and before
  // totalHeightForWidth below, so the height belongs to the new body and its final fonts.
  outer->invalidate();
  outer->activate();
  if (!full_) {
    // The card takes one width and the height its lines need at that width,
    // so its box never comes out a line short and scrolls.
    setFixedWidth(kCompactWidth);
    setFixedHeight(outer->totalHeightForWidth(kCompactWidth));
  }
  refitCard();
}

// Acts only for a compact view that already sits inside the hover card; a full popup, or a view
// not yet placed there, returns early. The view takes its own size first, then the host fits the
// card around it.
void WordPopupView::refitCard() {
  QWidget* card = HoverCardHost::instance().card();
  if (full_ || !card || !card->isAncestorOf(this)) return;
  adjustSize();
  HoverCardHost::instance().refit();
}

// The zero timer puts the second measurement after the current event. With this as its context it
// is dropped if the view is destroyed first.
void WordPopupView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The card measured its content before the content took the card's styles
  // (a button's padding, the labels' fonts): measured again once shown.
  QTimer::singleShot(0, this, guarded([this] { refitCard(); }));
}

// Adds the parts from top to bottom, so the order of the code is the order on screen. The compact
// form leaves at one of two returns, and what follows them belongs to the full popup. The model is
// a local: handlers connected here must copy what they need from it.
void WordPopupView::buildContent(QVBoxLayout* column) {
  AppController& c = controller_;
  const WordPopupModel m = buildWordPopupModel(c, request_.word, request_.language, full_);
  const bool chinese = m.helpLanguage == QLatin1String("zh");
  const ColorScheme& scheme = currentTheme().scheme;
  QWidget* parent = body_;

  auto* headline = popupLabel(m.headline, chinese ? TextRole::headlineSmall : TextRole::titleLarge, parent, "word-headline");
  column->addWidget(headline);
  // A Chinese word keeps its reading line even when the text is empty, while for other languages
  // an empty one is left out. With no value at all, neither shows a line.
  if (m.readingLine && (chinese || !m.readingLine->isEmpty())) {
    auto* reading = popupLabel(*m.readingLine, TextRole::bodyMedium, parent, "word-reading");
    reading->setStyleSheet(QStringLiteral("color:%1").arg(scheme.onSurfaceVariant.name()));
    column->addWidget(reading);
  }
  if (m.posChip) {
    auto* chip = popupLabel(*m.posChip, TextRole::labelSmall, parent, "zh-pos");
    chip->setWordWrap(false);
    chip->setStyleSheet(QStringLiteral("background:%1; border-radius:6px; padding:2px 6px")
                            .arg(scheme.secondaryContainer.name()));
    // Aligned left so that the label keeps the width of its text; stretched across the column, its
    // background would become a bar.
    column->addWidget(chip, 0, Qt::AlignLeft);
  }
  if (m.name) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(popupLabel(m.name->label, TextRole::bodyLarge, row, "word-name"), 1);
    // The name's text is shown in either case, but the button appears only if the route table has
    // that page for this controller.
    if (routeTable().has(m.name->route, c)) {
      auto* details = popupButton(localize(QStringLiteral("자세히")), {}, row, "word-name-details", "text");
      const QString route = m.name->route;
      const int id = m.name->id;
      AppController* controller = &c;
      connect(details, &QPushButton::clicked, details, guarded([details, controller, route, id] {
                // The window is looked up while the button is still in it. The route and id are
                // copies, because the model is gone by the time of the click.
                QWidget* context = details->window();
                hideHoverCard();
                RouteArgs args;
                args.values.insert(QStringLiteral("id"), id);
                routeTable().open(context, route, *controller, args);
              }));
      line->addWidget(details);
    }
    column->addWidget(row);
  }
  if (m.archaicLine) column->addWidget(popupLabel(*m.archaicLine, TextRole::bodyMedium, parent, "word-archaic"));
  for (const WordPopupSection& section : m.sections) {
    column->addSpacing(8);
    auto* header = popupLabel(section.header, TextRole::labelLarge, parent);
    header->setObjectName(QStringLiteral("word-section-") + section.key);
    header->setStyleSheet(QStringLiteral("color:%1").arg(scheme.primary.name()));
    column->addWidget(header);
    for (const WordPopupLine& line : section.lines) {
      const TextRole role = line.kind == WordPopupLine::Kind::heading ? TextRole::labelMedium
                            : line.kind == WordPopupLine::Kind::small ? TextRole::labelSmall
                                                                      : TextRole::bodyMedium;
      // Both forms give a line the same text role; only the card cuts it short.
      if (full_) {
        column->addWidget(popupLabel(line.text, role, parent));
        continue;
      }
      // The compact card keeps a sense to a few whole lines, the last ending in an ellipsis.
      auto* lines = new ElidedLines(line.text, chinese ? 2 : 3, parent);
      lines->setObjectName(QStringLiteral("word-card-line"));
      setTextRole(lines, role);
      column->addWidget(lines);
    }
  }
  if (m.downloadOffer) {
    column->addSpacing(8);
    column->addWidget(popupLabel(*m.downloadOffer, TextRole::bodyMedium, parent, "wordhelp-missing"));
    // The button takes the model's help language, which also names the module to fetch. A rebuild
    // of the card creates a new button, and the shared set tells it about a download still
    // running.
    column->addWidget(new WordHelpDownloadButton(c, m.helpLanguage, parent));
  }
  if (m.notFound) {
    column->addSpacing(8);
    column->addWidget(popupLabel(*m.notFound, TextRole::bodyMedium, parent, "word-not-found"));
  }
  if (m.koNote) column->addWidget(popupLabel(*m.koNote, TextRole::bodySmall, parent, "word-ko-note"));

  AppController* controller = &c;
  const WordCardRequest request = request_;
  // Used by the listen button of both forms. The request is captured by value, and the view is
  // passed as a QPointer, so closing it during playback only loses the error message.
  auto listen = [this, controller, request] {
    spawn(speakWordWithFeedback(QPointer<QWidget>(this), *controller, request.word, request.language));
  };
  if (!full_) {
    // A card without actions shows a hint that a press brings them, and ends here.
    if (!request_.showActions) {
      column->addSpacing(8);
      column->addWidget(popupLabel(localize(QStringLiteral("누르면 듣기·자세히")), TextRole::labelSmall, parent));
      return;
    }
    column->addSpacing(6);
    auto* row = new QHBoxLayout;
    auto* speak = popupButton(localize(QStringLiteral("듣기")), homeIcon(HomeIcon::speaker, false, scheme.primary),
                              parent, "word-listen", "text");
    connect(speak, &QPushButton::clicked, this, guarded(listen));
    auto* details = popupButton(localize(QStringLiteral("자세히")),
                                themedIcon(IconKind::arrowForward, scheme.primary), parent, "word-details", "text");
    connect(details, &QPushButton::clicked, this, guarded([this, controller, request] {
              QWidget* context = window();
              // A QCoro task starts at the call, so showWordPopup runs up to its first wait, using
              // context, before the hover card is hidden. Keep this order.
              spawn(showWordPopup(context, *controller, request));
              hideHoverCard();
            }));
    row->addWidget(speak);
    row->addWidget(details);
    row->addStretch(1);
    column->addLayout(row);
    return;
  }

  // The full popup's buttons and outside dictionaries.
  column->addSpacing(12);
  auto* buttons = new QWidget(parent);
  auto* flow = new FlowLayout(buttons, 8, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  auto* speak = popupButton(localize(QStringLiteral("듣기")), homeIcon(HomeIcon::speaker, false, scheme.primary),
                            buttons, "word-listen", "outlined");
  connect(speak, &QPushButton::clicked, this, guarded(listen));
  flow->addWidget(speak);
  // The book is asked with the same language and word that the new entry is made from, so the
  // chip's first state matches what a click would add.
  const bool inBook = vocabStore(c).contains(m.helpLanguage, m.vocabWord);
  const WordPopupModel model = m;
  flow->addWidget(new VocabularyChip(
      c, inBook,
      [model, request] {
        // A book or chapter of 0 or less counts as not given and leaves the option unset: book 0
        // with chapter 3 sets only the chapter. Verse and sentence are passed on as they are.
        VocabOptions options;
        if (request.book > 0) options.book = request.book;
        if (request.chapter > 0) options.chapter = request.chapter;
        options.verse = request.verse;
        options.sentence = request.sentence;
        // An entry without a meaning gets a placeholder text, in the UI language at the time of
        // the click.
        return initVocabEntry(model.helpLanguage, model.vocabWord, model.reading,
                              model.meaning.isEmpty() ? localize(QStringLiteral("(뜻 없음)")) : model.meaning, options);
      },
      buttons));
  const bool hasDictionary =
      c.moduleManager && !c.moduleManager->installedModulesOfKind(QStringLiteral("dictionary")).empty();
  // Three things must hold: the word is not Chinese, at least one dictionary module is installed,
  // and the page's route is available. A missing module manager counts as no dictionary.
  if (!chinese && hasDictionary && routeTable().has(QStringLiteral("dictionary/screen"), c)) {
    auto* dictionary = popupButton(localize(QStringLiteral("사전에서")), themedIcon(IconKind::book, scheme.primary),
                                   buttons, "word-dictionary", "outlined");
    const QString query = m.vocabWord;
    connect(dictionary, &QPushButton::clicked, this, guarded([this, controller, query] {
              // From a dialog the page opens under it in the main window, and the dialog closes.
              QWidget* top = window();
              QWidget* context = top->parentWidget() ? top->parentWidget() : top;
              routeTable().open(context, QStringLiteral("dictionary/screen"), *controller, RouteArgs{query, {}});
              // The page is opened before the dialog closes. A window without a parent served as
              // the context itself, so it stays open.
              if (top != context) top->close();
            }));
    flow->addWidget(dictionary);
  }
  column->addWidget(buttons);
  column->addSpacing(12);
  auto* online = popupLabel(localize(QStringLiteral("온라인 사전 (인터넷 연결 필요)")), TextRole::labelLarge, parent);
  online->setStyleSheet(QStringLiteral("color:%1").arg(scheme.primary.name()));
  column->addWidget(online);
  column->addSpacing(4);
  auto* links = new QWidget(parent);
  links->setObjectName(QStringLiteral("word-outside-links"));
  auto* linkFlow = new FlowLayout(links, 8, 4);
  linkFlow->setContentsMargins(0, 0, 0, 0);
  // Chinese lookups use the word as requested, the others the model's vocabulary word, which is
  // also what the dictionary button searches for.
  for (const OutsideLink& link : outsideDictionaryLinks(chinese ? request_.word : m.vocabWord, m.helpLanguage)) {
    auto* chip = popupButton(link.name, themedIcon(IconKind::arrowForward, scheme.primary), links, "word-outside-link",
                             "text");
    chip->setIconSize(QSize(16, 16));
    // Copied because link refers into a temporary list that is gone after the loop, long before a
    // click.
    const QUrl url = link.url;
    connect(chip, &QPushButton::clicked, chip, guarded([url] {
              if (const auto& launcher = platform::plugins().urls) launcher->openUrl(url);  // a failure is not reported
            }));
    linkFlow->addWidget(chip);
  }
  column->addWidget(links);
}

// Does nothing without a context widget. The request is taken by value and moved into the view, so
// the caller's copy may vanish while the popup is open.
QCoro::Task<> showWordPopup(QWidget* context, AppController& controller, WordCardRequest request) {
  if (!context) co_return;
  auto* view = new WordPopupView(controller, std::move(request), true);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("word-popup-scroll"));
  // Lets the view follow the width of the scroll area, so the labels wrap to it and long content
  // scrolls downwards.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // The scroll area becomes the owner of the view, which was created without a parent.
  scroll->setWidget(view);
  PresentOptions options;
  options.dialogName = QStringLiteral("word-popup-dialog");
  options.dialogWidth = 520;
  options.dialogHeight = 640;
  options.sheetHeightFraction = 0.8;
  options.fitContent = true;
  auto presenting = presentResponsive(context, scroll, options);
  co_await std::move(presenting);
}

}  // namespace tarvene
