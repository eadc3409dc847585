/*
 * Asks what to listen to and then runs the reading. openListenDialog() is the entry: it stops a
 * running reading and ends, or shows ListenDialog and waits for its request. The dialog starts
 * from a snapshot of the reader taken by fromReader(). Its controls write to that state, not to
 * the reader, and rebuild() draws them anew from it. Only after the dialog is accepted does the
 * coroutine switch the version, store the repeat count and start the reading, so cancelling leaves
 * all three untouched.
 */
#include "reader/ui/listen_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/modal_result.h"
#include "core/ui/segmented_picker.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "modules/module_install.h"
#include "modules/module_manager.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"
#include "reader/ui/version_switching.h"
#include "speech/speech_controller.h"

namespace tarvene {

// Copies what the dialog needs, so later edits stay in the dialog until it is accepted. Without a
// module manager the choices stay empty, while the rows and the Bible still come from the reader.
// A Bible without a title is listed by its id.
ListenDialogState ListenDialogState::fromReader(AppController& controller) {
  ListenDialogState s;
  const auto& reader = controller.state<ReaderState>();
  if (controller.moduleManager) {
    for (const InstalledModule& m : controller.moduleManager->installedModulesOfKind(QStringLiteral("bible"))) {
      const QString title = moduleTitle(controller, m.id);
      s.choices.push_back({m.id, title.isEmpty() ? m.id : title,
                           controller.moduleManager->moduleLanguage(m.id).value_or(QString())});
    }
  }
  if (reader.currentVersion) {
    s.language = reader.currentVersion->language;
    s.bibleId = reader.currentVersion->id;
  }
  s.rows = reader.rows;
  std::set<int> selected;
  // Selected verses without a row in this chapter are dropped. The set is sorted, so its ends give
  // the range and gaps are filled: with rows 1 to 31 and verses 7, 3 and 99 selected, the range is
  // 3 to 7 and includes 4 to 6.
  for (int v : reader.selectedVerses)
    if (std::any_of(s.rows.begin(), s.rows.end(), [v](const VerseRow& r) { return r.verse == v; })) selected.insert(v);
  s.rangeMode = !selected.empty();
  s.fromVerse = selected.empty() ? 1 : *selected.begin();
  s.toVerse = selected.empty() ? (s.rows.empty() ? 1 : s.rows.back().verse) : *selected.rbegin();
  s.repeat = speechController(controller).repeatCount;
  return s;
}

void ListenDialogState::loadListenChapter(AppController& controller, const QString& id) {
  if (!controller.moduleManager) throw std::runtime_error("no module registry");
  const InstalledModule* record = controller.moduleManager->installedRecord(id);
  if (!record) throw std::runtime_error(("not installed: " + id).toStdString());
  // The chapter is read into a local first. Everything that can throw comes before the members are
  // assigned, which is what keeps the old rows, Bible and range together after a failure.
  std::vector<VerseRow> loaded;
  {
    // Closed again when this block ends, also after a failure.
    std::shared_ptr<BibleVersion> version = BibleVersion::open(controller.moduleManager->moduleFilePath(*record));
    const auto& reader = controller.state<ReaderState>();
    loaded = version->readChapterVerses(reader.book, reader.chapter);
  }
  rows = std::move(loaded);
  bibleId = id;
  fromVerse = rows.empty() ? 1 : rows.front().verse;
  toVerse = rows.empty() ? 1 : rows.back().verse;
}

// Bibles whose language is unknown carry an empty string and so share one entry.
QStringList ListenDialogState::languages() const {
  QStringList out;
  for (const auto& c : choices)
    if (!out.contains(c.language)) out << c.language;
  return out;
}

std::vector<ListenBible> ListenDialogState::biblesOf(const QString& lang) const {
  std::vector<ListenBible> out;
  for (const auto& c : choices)
    if (c.language == lang) out.push_back(c);
  return out;
}

// The verses stay empty unless range mode is on, even though the state still holds a range.
// Switching to the whole chapter and back therefore keeps the verses picked before.
ListenRequest ListenDialogState::request() const {
  ListenRequest r{bibleId, repeat, std::nullopt, std::nullopt};
  if (rangeMode) {
    r.fromVerse = fromVerse;
    r.toVerse = toVerse;
  }
  return r;
}

ListenDialog::ListenDialog(AppController& controller, QWidget* parent)
    : QDialog(parent), controller_(controller), state_(ListenDialogState::fromReader(controller)) {
  setObjectName(QStringLiteral("listen-dialog"));
  setWindowTitle(localize("성경 듣기"));
  auto* outer = new QVBoxLayout(this);
  auto* title = new QLabel(localize("성경 듣기"), this);
  setTextRole(title, TextRole::titleLarge);
  outer->addWidget(title);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setMinimumWidth(460);
  outer->addWidget(scroll, 1);
  body_ = new QWidget;
  body_->setFixedWidth(440);
  scroll->setWidget(body_);
  new QVBoxLayout(body_);

  auto* buttons = new QDialogButtonBox(this);
  auto* cancel = buttons->addButton(localize("취소"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("listen-cancel"));
  auto* start = buttons->addButton(localize("듣기 시작"), QDialogButtonBox::AcceptRole);
  start->setObjectName(QStringLiteral("listen-start"));
  start->setIcon(QIcon::fromTheme(QStringLiteral("media-playback-start")));
  connect(buttons, &QDialogButtonBox::rejected, this, guarded([this] { reject(); }));
  connect(buttons, &QDialogButtonBox::accepted, this, guarded([this] {
            // Without verses the dialog stays open. Otherwise the request has to be stored before
            // accept(), because the waiting coroutine reads it from the finished dialog; after a
            // cancel it is still empty.
            if (state_.rows.empty()) return;
            result_ = state_.request();
            accept();
          }));
  outer->addWidget(buttons);
  resize(500, 640);
  // Comes last, since it fills body_ and looks up the start button, which must both exist by now.
  rebuild();
}

// Moves to the first Bible of the language. The language is set before the Bible is loaded, so
// that the rebuild inside chooseBible() already lists the Bibles of the new language.
void ListenDialog::chooseLanguage(const QString& language) {
  const auto bibles = state_.biblesOf(language);
  state_.language = language;
  if (!bibles.empty()) chooseBible(bibles.front().id);
  rebuild();
}

void ListenDialog::chooseBible(const QString& id) {
  try {
    state_.loadListenChapter(controller_, id);
  } catch (const std::exception& e) {
    // The dialog keeps its Bible and range; the user hears why.
    appMessenger().show(localize("이 역본을 열지 못했습니다: {0}", {QString::fromUtf8(e.what())}));
  }
  // Needed after a failure too: the combo box already shows the Bible the user tapped, and the
  // rebuild sets it back to the one still in the state.
  rebuild();
}

void ListenDialog::rebuild() {
  auto* layout = static_cast<QVBoxLayout*>(body_->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    // A rebuild can be running inside a signal of one of these widgets, so they are deleted later,
    // from the event loop. The layout item does not own its widget and can go at once.
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  const auto& reader = controller_.state<ReaderState>();
  const auto book = bookInfo(controller_, reader.book);
  auto* place = new QLabel(localize("{0} {1}장", {book ? book->name : QString(), QString::number(reader.chapter)}));
  place->setObjectName(QStringLiteral("listen-place"));
  layout->addWidget(place);

  layout->addWidget(new QLabel(localize("듣기 언어")));
  auto* language = new QComboBox;
  language->setObjectName(QStringLiteral("listen-language"));
  for (const QString& code : state_.languages()) language->addItem(languageDisplayName(code), code);
  language->setCurrentIndex(language->findData(state_.language));
  // activated is sent only for a choice by the user, so filling the list and setting its index
  // above does not start another rebuild.
  connect(language, &QComboBox::activated, this, guarded([this, language](int index) {
            chooseLanguage(language->itemData(index).toString());
          }));
  layout->addWidget(language);

  layout->addWidget(new QLabel(localizeIn(QStringLiteral("listen"), QStringLiteral("성경 선택"))));
  auto* bible = new QComboBox;
  bible->setObjectName(QStringLiteral("listen-bible"));
  for (const auto& b : state_.biblesOf(state_.language)) bible->addItem(b.title, b.id);
  // findData() gives -1 when the Bible is not among those listed, and the box then shows no
  // selection.
  bible->setCurrentIndex(bible->findData(state_.bibleId));
  connect(bible, &QComboBox::activated, this,
          guarded([this, bible](int index) { chooseBible(bible->itemData(index).toString()); }));
  layout->addWidget(bible);

  auto* mode = makeSegmentedPicker<bool>({{false, localize("전체 장")}, {true, localize("부분 듣기 (절)")}},
                                         state_.rangeMode, [this](const bool& range) {
                                           state_.rangeMode = range;
                                           // Queued, so that the picker's callback returns before
                                           // the rebuild removes the picker. The rebuild is what
                                           // shows or hides the verse row.
                                           QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
                                         });
  mode->setObjectName(QStringLiteral("listen-mode"));
  layout->addWidget(mode);

  if (state_.rows.empty()) {
    auto* none = new QLabel(localize("이 역본에는 이 장이 없습니다."));
    none->setObjectName(QStringLiteral("listen-no-chapter"));
    layout->addWidget(none);
  } else if (state_.rangeMode) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(16);
    // Builds one of the two verse lists; the flag tells the start from the end. Each list is
    // bounded by the other end, so the start cannot pass the end: with verses 1 to 10 and a range
    // of 3 to 7, the start offers 1 to 7 and the end 3 to 10.
    auto column = [&](const QString& label, const char* name, bool from) {
      auto* box = new QWidget;
      auto* v = new QVBoxLayout(box);
      v->setContentsMargins(0, 0, 0, 0);
      v->addWidget(new QLabel(label));
      auto* combo = new QComboBox;
      combo->setObjectName(QString::fromLatin1(name));
      for (const VerseRow& r : state_.rows)
        if (from ? r.verse <= state_.toVerse : r.verse >= state_.fromVerse)
          combo->addItem(QString::number(r.verse), r.verse);
      combo->setCurrentIndex(combo->findData(from ? state_.fromVerse : state_.toVerse));
      connect(combo, &QComboBox::activated, this, guarded([this, combo, from](int index) {
                (from ? state_.fromVerse : state_.toVerse) = combo->itemData(index).toInt();
                // The other list's bound has just moved, so both lists are filled again.
                QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
              }));
      v->addWidget(combo);
      h->addWidget(box, 1);
    };
    column(localize("시작 절"), "listen-from", true);
    column(localize("마지막 절"), "listen-to", false);
    layout->addWidget(row);
  }

  layout->addWidget(new QLabel(localize("선택한 범위 반복")));
  // Nothing else shown depends on the count, so a change here needs no rebuild.
  auto* repeat = makeSegmentedPicker<int>({{1, localize("{0}회", {QStringLiteral("1")})},
                                           {2, localize("{0}회", {QStringLiteral("2")})},
                                           {3, localize("{0}회", {QStringLiteral("3")})}},
                                          state_.repeat, [this](const int& n) { state_.repeat = n; });
  repeat->setObjectName(QStringLiteral("listen-repeat-count"));
  layout->addWidget(repeat);

  auto* hint = new QLabel(localize("설치한 역본의 언어로 읽습니다. 다른 언어는 자료 관리에서 받으세요."));
  hint->setWordWrap(true);
  setTextRole(hint, TextRole::bodySmall);
  layout->addWidget(hint);
  layout->addStretch(1);

  // The button sits outside body_ and survives rebuilds, so its state has to be renewed each time
  // the rows may have changed.
  if (auto* start = findChild<QPushButton*>(QStringLiteral("listen-start"))) start->setEnabled(!state_.rows.empty());
}

// The controller is taken as a shared pointer by value, so the coroutine keeps it alive while it
// is suspended; the dialog itself holds only a reference.
QCoro::Task<> openListenDialog(QWidget* context, std::shared_ptr<AppController> controller) {
  if (speechController(*controller).current) {
    stopListening(*controller);
    co_return;
  }
  // The widget can be destroyed during either wait below. The pointer then turns null, and an
  // error is no longer shown.
  QPointer<QWidget> host(context);
  auto answer = modalResult(new ListenDialog(*controller, context ? context->window() : nullptr),
                            [](ListenDialog& d) { return d.result(); });
  const std::optional<ListenRequest> request = co_await std::move(answer);
  if (!request) co_return;
  // The options below name no Bible, so the version has to be switched before the reading starts.
  switchToVersion(*controller, request->bibleId);
  setReadRepeat(*controller, request->repeat);
  ListenOptions options;
  options.continuous = false;
  options.repeatRange = true;
  // Both ends are empty when the whole chapter was chosen.
  options.from = request->fromVerse;
  options.to = request->toVerse;
  auto reading = startListening(*controller, options);
  co_await std::move(reading);
  // Read only after the reading has ended, so a failure along the way is seen as well.
  const QString error = speechController(*controller).lastError;
  if (!error.isEmpty() && host) appMessenger().show(error);
}

}  // namespace tarvene
