/*
 * Makes the cards of the home dashboard and the factories the dashboard calls to get them. A card
 * maker reads the reader state, the modules and the user database afresh and returns a finished
 * widget; it keeps no state of its own. Most makers run inside a wrapper that calls them again
 * after a controller notification, and for notes and stickies also after a notice about those
 * records. Button actions hold the controller by pointer and their data by value, because they run
 * long after the maker has returned and its locals are gone. Buttons whose route is unavailable
 * come back null and are filtered out before the card gets its list.
 */
#include "home/home_cards.h"
#include "core/routes.h"
#include "home/home_links.h"
#include "home/study_tools.h"
#include "modules/module_install.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app_controller.h"
#include "core/deferred_update.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "core/text_excerpt.h"
#include "core/ui/chip.h"
#include "core/ui/flow_layout.h"
#include "core/ui/fonts.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "core/ui/wrap_label.h"
#include "home/home_dashboard.h"
#include "home/home_frame.h"
#include "home/home_header.h"
#include "home/home_icons.h"
#include "modules/module_manager.h"
#include "notes/note_links.h"
#include "reader/annotations/annotation_colors.h"
#include "reader/data/bible_version.h"
#include "reader/data/book_list.h"
#include "reader/data/copy_text.h"
#include "reader/data/navigation.h"
#include "reader/data/original_text_bible.h"
#include "reader/reader_state.h"
#include "userdb/user_database.h"

namespace tarvene {

// Book, chapter and verse of each entry. The position decides the day a verse appears on, so
// inserting or moving an entry shifts the days after it. The length 40 is written again in the
// loop of verseOfTheDay and has to change with it.
const std::array<DailyVerseRef, 40> dailyVerses{{
    {43, 3, 16},  {19, 23, 1},    {45, 8, 28}, {20, 3, 5},  {23, 41, 10}, {50, 4, 13},  {40, 11, 28}, {62, 4, 8},
    {58, 11, 1},  {19, 119, 105}, {6, 1, 9},   {46, 13, 4}, {49, 2, 8},   {24, 29, 11}, {43, 14, 6},  {47, 5, 17},
    {40, 6, 33},  {45, 12, 2},    {19, 46, 1}, {60, 5, 7},  {23, 40, 31}, {50, 4, 6},   {58, 13, 8},  {45, 5, 8},
    {43, 11, 25}, {19, 37, 5},    {20, 16, 3}, {51, 3, 23}, {62, 1, 9},   {40, 5, 16},  {33, 6, 8},   {19, 27, 1},
    {25, 3, 22},  {40, 28, 20},   {48, 2, 20}, {59, 1, 5},  {43, 15, 5},  {19, 90, 12}, {23, 53, 5},  {52, 5, 16},
}};

// Counts from 0: 1 January gives 0, 10 February gives 40, and 31 December gives 364, or 365 in a
// leap year. The time of day plays no part.
int dayOfYearIndex(const QDateTime& now) { return QDate(now.date().year(), 1, 1).daysTo(now.date()); }

// Begins at the day's entry and walks on, wrapping round, until the current version has the text.
// On 2 January the start is index 1, {19, 23, 1}; a version without that book moves on to index 2,
// {45, 8, 28}, which is also the verse of 3 January. The result is empty without a version, or
// when it has none of the 40 verses.
std::optional<DailyVerse> verseOfTheDay(AppController& controller, const QDateTime& now) {
  const auto& version = controller.state<ReaderState>().currentVersion;
  if (!version) return std::nullopt;
  const int d = dayOfYearIndex(now);
  for (int j = 0; j < 40; ++j) {
    const DailyVerseRef& r = dailyVerses[static_cast<size_t>((d + j) % 40)];
    if (auto text = version->lookupVerseText(r.book, r.chapter, r.verse))
      return DailyVerse{r.book, r.chapter, r.verse, *text};
  }
  return std::nullopt;
}

namespace {

// The current version's title in the content language, empty without one.
QString currentVersionTitle(AppController& c) {
  const auto& version = c.state<ReaderState>().currentVersion;
  if (!version) return {};
  // A version without a title in the content language gives an empty string; no other language is
  // tried.
  const auto it = version->titles.find(contentLanguageCode(c));
  return it == version->titles.end() ? QString() : it->second;
}

QPushButton* actionButton(const QString& label, std::optional<HomeIcon> icon, const char* style,
                          std::function<void()> action, QWidget* parent = nullptr) {
  // A button reads "&" as a mnemonic mark; labels such as "Help & shortcuts" mean the sign.
  auto* b = new QPushButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), parent);
  // The style is a plain C string, so it is compared by content further down; equal literals need
  // not share an address. A filled button has the primary colour behind its icon, which is why the
  // icon then takes the contrasting onPrimary colour.
  setButtonStyle(b, style);
  b->setCursor(Qt::PointingHandCursor);
  if (icon) {
    const bool filled = qstrcmp(style, "filled") == 0;
    b->setIcon(homeIcon(*icon, false, filled ? currentTheme().scheme.onPrimary : currentTheme().scheme.primary, 16));
  }
  // The button is also the context of the connection, so the action goes away with it.
  QObject::connect(b, &QPushButton::clicked, b, guarded(std::move(action)));
  return b;
}

QLabel* bodyText(const QString& text, QWidget* parent = nullptr, TextRole role = TextRole::bodyMedium) {
  auto* l = new WrapLabel(text, parent);
  setTextRole(l, role);
  return l;
}

// Counts the installed modules of one kind. Without a module manager the answer is 0, so cards can
// be built before there is one and simply show their empty state.
int installed(AppController& c, const char* kind) {
  return c.moduleManager ? static_cast<int>(c.moduleManager->installedModulesOfKind(QString::fromLatin1(kind)).size())
                         : 0;
}

// A card that builds its content again on every notification, and on the
// notices of the records it lists.
enum class CardRecords { none, notes, stickies };

// The first content is built in the constructor, so the card is never empty when the dashboard
// places it; later builds go through update_. That member is declared last and is thus destroyed
// first, before the function and the layout its callback uses.
class LiveCard : public QWidget {
 public:
  LiveCard(AppController& controller, std::function<QWidget*()> build, CardRecords records = CardRecords::none)
      : build_(std::move(build)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    rebuild();
    connect(&controller, &AppController::changed, this, guarded([this] { update_.schedule(); }));
    if (records == CardRecords::notes)
      connect(&notices(controller), &Notices::noteChanged, this, guarded([this] { update_.schedule(); }));
    if (records == CardRecords::stickies)
      connect(&notices(controller), &Notices::annotationsChanged, this, guarded([this](const AnnotationChange& change) {
        if (change.has(AnnotationKind::sticky)) update_.schedule();
      }));
  }

 private:
  // The notification may come from a button inside the old content, as with the close button of
  // the welcome card, so that content is deleted later and its click handler can finish. build_
  // has to return a widget, since the result goes into the layout unchecked.
  void rebuild() {
    if (current_) current_->deleteLater();
    current_ = build_();
    layout_->addWidget(current_);
  }
  std::function<QWidget*()> build_;
  QVBoxLayout* layout_ = nullptr;
  QPointer<QWidget> current_;
  DeferredUpdate update_{this, [this] { rebuild(); }};
};

QIcon cardIcon(HomeIcon icon) { return homeIcon(icon, false, currentTheme().scheme.primary, 17); }

}  // namespace

// `now` fixes the day: the same value gives the same verse as long as the version stays the same.
// Without a verse the card keeps its title and icon but shows a hint and no buttons.
QWidget* makeVerseOfTheDayCard(AppController& controller, const QDateTime& now) {
  const auto verse = verseOfTheDay(controller, now);
  if (!verse) {
    return new HomeCard(cardIcon(HomeIcon::sun), localize("오늘의 말씀"),
                        bodyText(localize("역본을 받으면 보입니다.")));
  }
  AppController* c = &controller;
  const QString label = verseRefLabel(controller, verse->book, verse->chapter, verse->verse);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* text = bodyText(verse->text, body, TextRole::bodyLarge);
  text->setObjectName(QStringLiteral("daily-verse-text"));
  QFont font = text->font();
  // The version can be dereferenced without a check because verseOfTheDay returns a verse only
  // when there is one.
  const QString language = controller.state<ReaderState>().currentVersion->language;
  // The font starts as a copy of the label's role font, so the family of the role stays when no
  // Bible font is found for the language. Weight, size and spacing are set in both cases.
  if (auto family = bibleFontFamily(controller, language)) font.setFamily(*family);
  font.setWeight(QFont::Medium);
  font.setPixelSize(17);
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
  text->setFont(font);
  column->addWidget(text);
  const QString title = currentVersionTitle(controller);
  auto* ref = bodyText(label + QStringLiteral("  ") + title, body, TextRole::bodySmall);
  ref->setObjectName(QStringLiteral("daily-verse-ref"));
  ref->setProperty("inkRole", QStringLiteral("secondary"));
  column->addWidget(ref);

  // A copy for the handlers below, which run after `verse` has gone out of scope.
  const DailyVerse v = *verse;
  QList<QWidget*> actions{
      actionButton(localize("복사"), HomeIcon::copy, "text",
                   [v, label] {
                     // The reference follows the text in brackets: the verse, a blank, then "("
                     // label ")".
                     QGuiApplication::clipboard()->setText(v.text + QStringLiteral(" (") + label + QStringLiteral(")"));
                     appMessenger().show(localize("{0} 복사했습니다", {label}));
                   }),
      actionButton(localize("노트에 넣기"), HomeIcon::append, "text",
                   [c, v, body] {
                     // The function is a seam that may be unset; the click then does nothing.
                     // `body` serves as the widget context and belongs to the same card as the
                     // button.
                     const auto& append = noteLinks().appendToChosenNote;
                     if (append) append(body, *c, formatVersesForCopy(*c, v.book, v.chapter, {v.verse}));
                   }),
      actionButton(localize("본문 읽기"), HomeIcon::book, "filled",
                   [c, v] { goToChapter(*c, v.book, v.chapter, v.verse); }),
  };
  return new HomeCard(cardIcon(HomeIcon::sun), localize("오늘의 말씀"), body, actions, true);
}

// Shows the place the reader state holds now. A book without info leaves its name blank, and the
// verse preview is left out while the reader has no rows or the first one has no text.
QWidget* makeContinueReadingCard(AppController& controller) {
  const auto& reader = controller.state<ReaderState>();
  const auto info = bookInfo(controller, reader.book);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(bodyText(localize("{0} {1}장", {info ? info->name : QString(), QString::number(reader.chapter)}),
                             body, TextRole::titleMedium));
  const QString first = reader.rows.empty() ? QString() : reader.rows.front().text;
  if (!first.isEmpty()) {
    auto* l = bodyText(first, body);
    // Cuts the preview to three lines: with a line of 20 px the limit is 62 px. The metrics depend
    // on the text role, so this has to follow bodyText, which sets it.
    l->setMaximumHeight(l->fontMetrics().lineSpacing() * 3 + 2);
    column->addWidget(l);
  }
  auto* title = bodyText(currentVersionTitle(controller), body, TextRole::bodySmall);
  title->setProperty("inkRole", QStringLiteral("secondary"));
  column->addWidget(title);
  AppController* c = &controller;
  // The button just switches the section: the reader state already holds the book and chapter
  // shown on the card.
  return new HomeCard(
      cardIcon(HomeIcon::playCircle), localize("이어 읽기"), body,
      {actionButton(localize("이어 읽기"), HomeIcon::book, "text", [c] { setSection(*c, Section::bible); })});
}

QWidget* makeRecentPlacesCard(AppController& controller) {
  auto places = recentPlaces(controller);
  // Places beyond the first ten are dropped, in the order recentPlaces gives them.
  if (places.size() > 10) places.resize(10);
  QWidget* body = nullptr;
  if (places.empty()) {
    body = bodyText(localize("아직 없습니다."));
  } else {
    body = new QWidget;
    auto* flow = new FlowLayout(body, 6, 6);
    AppController* c = &controller;
    for (const auto& [book, chapter] : places) {
      // Unlike the continue-reading card, a book without info is shown by its number, so the chip
      // still tells the places apart.
      const auto info = bookInfo(controller, book);
      auto* chip =
          new Chip(localize("{0} {1}장", {info ? info->abbreviation : QString::number(book), QString::number(chapter)}),
                   false, body);
      chip->setObjectName(QStringLiteral("recent-place"));
      // Plain copies, because C++17 lambdas cannot capture structured bindings and the list they
      // refer to ends with this function.
      const int b = book, ch = chapter;
      QObject::connect(chip, &QAbstractButton::clicked, chip, guarded([c, b, ch] { goToChapter(*c, b, ch); }));
      flow->addWidget(chip);
    }
  }
  return new HomeCard(cardIcon(HomeIcon::clock), localize("최근 본 곳"), body);
}

// Without a user database the list is empty, and the card shows its hint just as it does for a
// user without notes.
std::vector<NoteSummary> recentNotes(AppController& controller, int limit) {
  if (!controller.userDatabase) return {};
  return controller.userDatabase->recentNoteSummaries(limit);
}

std::vector<Sticky> recentStickies(AppController& controller, int limit) {
  if (!controller.userDatabase) return {};
  return controller.userDatabase->recentStickies(limit);
}

namespace {

// Turns the start of a body into one short line. Trimming comes before the cut, so leading blank
// lines do not use up the excerpt. The cut takes one character more than kExcerptChars, which
// leaves textExcerpt something beyond the limit to see in a longer text; the minimum is needed
// because first() must not be asked for more than there is. Cutting first also avoids copying a
// long note.
QString previewLine(QStringView body) {
  body = body.trimmed();
  // "\r\n" is one break: one blank, not two.
  QString piece = body.first(std::min(body.size(), kExcerptChars + 1)).toString();
  piece.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return textExcerpt(piece);
}

}  // namespace

QString notePreviewLine(const Note& note) { return previewLine(note.body); }
QString notePreviewLine(const NoteSummary& note) { return previewLine(note.bodyStart); }

namespace {

// A label on one line, cut with an ellipsis at whatever width it is given.
class CardTitleLabel : public QLabel {
 public:
  // The horizontal policy is Ignored, so a long title neither widens the card nor feeds back into
  // the layout when resizeEvent changes the text. Plain text format shows a title containing tags
  // as it was typed.
  CardTitleLabel(const QString& text, TextRole role, QWidget* parent) : QLabel(parent), full_(text) {
    setTextFormat(Qt::PlainText);
    setTextRole(this, role);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(text);
    setText(text);
  }
  const QString& fullText() const { return full_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // Elides from the stored full text and not from what is displayed; otherwise a label that was
    // once narrow could not get its words back when it widens.
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
  }

 private:
  QString full_;
};

// One row of the notes card: the icon, the title over the body's first words.
class NoteRow : public QFrame {
 public:
  // `open` is given the row itself, which serves as the widget context for opening the editor.
  NoteRow(const NoteSummary& note, std::function<void(QWidget* self)> open, QWidget* parent)
      : QFrame(parent), open_(std::move(open)) {
    setObjectName(QStringLiteral("recent-note"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(homeIconPixmap(HomeIcon::newspaper, false, currentTheme().scheme.primary, 18));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    auto* title = new CardTitleLabel(noteDisplayTitle(note), TextRole::titleSmall, this);
    title->setObjectName(QStringLiteral("recent-note-title"));
    column->addWidget(title);
    auto* preview = new CardTitleLabel(notePreviewLine(note), TextRole::bodySmall, this);
    preview->setObjectName(QStringLiteral("recent-note-body"));
    preview->setProperty("inkRole", QStringLiteral("secondary"));
    column->addWidget(preview);
    row->addLayout(column, 1);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QFrame::mouseReleaseEvent(event);
    // A release outside the row does nothing, so a press can be called off by dragging away. open_
    // comes last and nothing touches the row after it. The call is guarded here because an event
    // handler has no connection to wrap.
    if (rect().contains(event->position().toPoint())) guarded([this] { open_(this); })();
  }

 private:
  std::function<void(QWidget*)> open_;
};

// A sticky as a small paper tile: the verse label over at most three lines of its text.
class StickyTile : public QFrame {
 public:
  // The tile has a fixed width of 176 px, which leaves 156 px for the text between the side
  // margins. The paper colour follows the sticky and the theme, the ink the theme alone.
  StickyTile(const QString& caption, const Sticky& sticky, std::function<void()> open, QWidget* parent)
      : QFrame(parent), open_(std::move(open)) {
    setObjectName(QStringLiteral("sticky-tile"));
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(176);
    const bool dark = currentTheme().isDark();
    const QColor paper = stickyPaperColor(sticky.color, dark);
    const QColor ink = dark ? QColor(0xF2, 0xF2, 0xF2) : QColor(0x2B, 0x27, 0x1C);
    // The selectors name the object name set above, so the two have to change together. Labels get
    // a transparent background to let the paper show through.
    setStyleSheet(QStringLiteral("QFrame#sticky-tile { background: %1; border-radius: 6px; } "
                                 "QFrame#sticky-tile QLabel { color: %2; background: transparent; }")
                      .arg(paper.name(), ink.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 10);
    column->setSpacing(4);
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("sticky-caption"));
    setTextRole(label, TextRole::labelMedium);
    column->addWidget(label);
    auto* text = new WrapLabel(textExcerpt(sticky.text), this);
    text->setObjectName(QStringLiteral("sticky-text"));
    setTextRole(text, TextRole::bodySmall);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The same limit of three lines as in the continue-reading card, taken after the role has set
    // the font.
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 3 + 2);
    column->addWidget(text);
    // Takes up spare height below, so the caption and text stay at the top of a taller tile.
    column->addStretch(1);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QFrame::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint())) guarded(open_)();
  }

 private:
  std::function<void()> open_;
};

// The note editor on a stored note; nothing while the notes screens are not built.
void openNoteEditor(QWidget* context, AppController& controller, const Note& note) {
  routeTable().open(context, QStringLiteral("notes/editor"), controller, {note.uid, {}});
}

// The buttons whose screen exists: an action leading nowhere is left out.
QList<QWidget*> present(QList<QWidget*> actions) {
  // routeButton and sectionButton return null for a missing screen, so their results have to pass
  // through here before they reach a HomeCard.
  actions.removeAll(nullptr);
  return actions;
}

// A button pushing the route's page, or none while the route is unavailable.
QPushButton* routeButton(AppController& controller, const QString& label, std::optional<HomeIcon> icon,
                         const char* style, const QString& route, QWidget* parent = nullptr) {
  if (!routeTable().has(route, controller)) return nullptr;
  AppController* c = &controller;
  // The action needs the button as context for opening the page, but the button exists only once
  // actionButton has taken the action. The shared pointer is therefore captured empty and filled
  // in afterwards. It holds a QPointer, so it does not own the button and turns null when the
  // button is deleted.
  auto self = std::make_shared<QPointer<QWidget>>();
  auto* button = actionButton(
      label, icon, style,
      [c, route, self] {
        if (*self) routeTable().open(*self, route, *c);
      },
      parent);
  *self = button;
  return button;
}

// A button switching to a section, or none while the section has no page.
QPushButton* sectionButton(AppController& controller, const QString& label, std::optional<HomeIcon> icon,
                           const char* style, Section section) {
  // Availability is checked while the card is built; a section that becomes available later gets
  // its button at the next rebuild.
  if (!routeTable().has(sectionRoute(section), controller)) return nullptr;
  AppController* c = &controller;
  return actionButton(label, icon, style, [c, section] { setSection(*c, section); });
}

}  // namespace

QWidget* makeRecentNotesCard(AppController& controller) {
  const std::vector<NoteSummary> notes = recentNotes(controller);
  AppController* c = &controller;
  QWidget* body = nullptr;
  if (notes.empty()) {
    body =
        bodyText(localize("설교 준비·묵상·공부한 것을 노트에 적어 두세요. \"요 3:16\"처럼 쓰면 그 절과 이어집니다."));
    body->setObjectName(QStringLiteral("recent-notes-hint"));
  } else {
    body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const NoteSummary& note : notes) {
      // The uid is copied because the summaries end with this function.
      const QString uid = note.uid;
      // The row holds only the start of the note: the editor gets all of it.
      column->addWidget(new NoteRow(
          note,
          [c, uid](QWidget* row) {
            // Database and note are looked up again at the click. If the note has been deleted
            // since the card was built, the search finds nothing and the click has no effect.
            if (!c->userDatabase) return;
            if (const auto whole = c->userDatabase->findNoteByUid(uid)) openNoteEditor(row, *c, *whole);
          },
          body));
    }
  }
  // The two buttons depend on different routes, so either may be absent. The new-note button opens
  // the editor route without a uid, where openNoteEditor passes one.
  return new HomeCard(
      cardIcon(HomeIcon::document), localize("최근 노트"), body,
      present({sectionButton(*c, localize("모두 보기"), std::nullopt, "text", Section::notes),
               routeButton(*c, localize("새 노트"), HomeIcon::plus, "filled", QStringLiteral("notes/editor"))}));
}

QWidget* makeStickiesCard(AppController& controller) {
  const std::vector<Sticky> stickies = recentStickies(controller);
  AppController* c = &controller;
  QWidget* body = nullptr;
  if (stickies.empty()) {
    body = bodyText(localize("절을 누르고 \"포스트잇\"을 고르면 본문 옆에 쪽지를 붙일 수 있습니다."));
    body->setObjectName(QStringLiteral("stickies-hint"));
  } else {
    body = new QWidget;
    auto* flow = new FlowLayout(body, 10, 10);
    for (const Sticky& sticky : stickies) {
      const QString caption = verseRefLabel(controller, sticky.book, sticky.chapter, sticky.verse);
      // The handler gets the numbers and not the sticky, which lives in the local list.
      const int b = sticky.book, ch = sticky.chapter, v = sticky.verse;
      flow->addWidget(new StickyTile(
          caption, sticky, [c, b, ch, v] { goToChapter(*c, b, ch, v); }, body));
    }
  }
  return new HomeCard(
      cardIcon(HomeIcon::pencilSquare), localize("포스트잇"), body,
      present({sectionButton(*c, localize("모아 보기"), std::nullopt, "text", Section::stickies)}));
}

// This function does not look at "welcomeDismissed": it builds the card whenever it is called, and
// the caller decides whether the card has a place.
QWidget* makeWelcomeTipsCard(AppController& controller) {
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("welcome-card"));
  card->setStyleSheet(QStringLiteral("QFrame#welcome-card { background: %1; border-radius: 16px; }")
                          .arg(panelSurfaceColor(currentTheme()).name()));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(18, 14, 12, 10);
  auto* titleRow = new QHBoxLayout;
  auto* title = bodyText(localize("타르벤에 오신 것을 환영합니다"), card, TextRole::titleMedium);
  titleRow->addWidget(title, 1);
  auto* close = new QToolButton(card);
  close->setObjectName(QStringLiteral("welcome-dismiss"));
  close->setAutoRaise(true);
  close->setToolTip(localize("안내 닫기"));
  close->setIcon(homeIcon(HomeIcon::closeCircle, true, currentTheme().secondaryInk(), 22));
  AppController* c = &controller;
  QObject::connect(close, &QToolButton::clicked, close, guarded([c] {
                     // The setting is stored before the notice and the notification go out, so
                     // that whoever reads it in response already finds true.
                     c->settings().setBool(QStringLiteral("welcomeDismissed"), true);
                     Q_EMIT notices(*c).settingChanged(QStringLiteral("welcomeDismissed"));
                     c->notifyListeners();
                   }));
  titleRow->addWidget(close);
  column->addLayout(titleRow);
  auto* tips = new QWidget(card);
  auto* flow = new FlowLayout(tips, 20, 6);
  // A tip naming a screen shows only while that screen is part of the build.
  const struct {
    HomeIcon icon;
    const char* text;
    const char* needs;  // the route of the screen the tip names, null for none
  } items[] = {
      {HomeIcon::hand, "절을 누르면 책갈피·형광펜·메모·역본 비교", nullptr},
      {HomeIcon::cursor, "절 번호에 마우스를 올리거나 길게 누르면 원어·관주", nullptr},
      {HomeIcon::textSize, "글을 고르면 사전·검색·노트로 바로 보내기", "dictionary/screen"},
      {HomeIcon::syncArrows, "설정 → 백업·동기화로 휴대폰·컴퓨터끼리 맞추기", "sync/settings"},
  };
  for (const auto& [icon, text, needs] : items) {
    // Entries with a null route are shown without a check, here the first two. The others are
    // asked again at each rebuild.
    if (needs && !routeTable().has(QString::fromLatin1(needs), controller)) continue;
    auto* tip = new QWidget(tips);
    auto* row = new QHBoxLayout(tip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* i = new QLabel(tip);
    i->setPixmap(homeIconPixmap(icon, false, currentTheme().scheme.primary, 16));
    row->addWidget(i);
    row->addWidget(bodyText(localize(text), tip, TextRole::bodySmall));
    flow->addWidget(tip);
  }
  column->addWidget(tips);
  auto* helpRow = new QHBoxLayout;
  helpRow->addStretch(1);
  // The button may be missing; the row then holds just its stretch.
  if (QPushButton* help = routeButton(controller, localize("도움말 전체 보기"), HomeIcon::question, "text",
                                      QString::fromLatin1(kHelpRoute), card))
    helpRow->addWidget(help);
  column->addLayout(helpRow);
  return card;
}

QWidget* makeStudyToolsCard(AppController& controller) {
  // The one list of study tools, with what is installed now.
  auto* body = new StudyToolLinks(controller);
  return new HomeCard(cardIcon(HomeIcon::wrench), localize("공부 도구"), body,
                      present({routeButton(controller, localize("도움말·단축키"), std::nullopt, "text",
                                           QString::fromLatin1(kHelpRoute))}));
}

// Lists what is installed, in a fixed order. Commentaries and dictionaries show their number, the
// other kinds just their presence: two commentaries and three lexicons give "주석 2" and "스트롱 사전".
QStringList textStudyChips(AppController& controller) {
  QStringList chips;
  if (const int n = installed(controller, "commentary"); n > 0) chips << localize("주석 {0}", {QString::number(n)});
  if (installed(controller, "crossref") > 0) chips << localize("관주");
  // An original text for either of the two books is enough, and having both still gives one chip.
  if (originalTextBibleForBook(controller, 1) || originalTextBibleForBook(controller, 40)) chips << localize("원어");
  if (installed(controller, "lexicon") > 0) chips << localize("스트롱 사전");
  if (const int n = installed(controller, "dictionary"); n > 0) chips << localize("사전 {0}", {QString::number(n)});
  return chips;
}

QWidget* makeTextStudyCard(AppController& controller) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(bodyText(localize("읽는 절을 누르면 주석·관주·원어·내 노트가 한 화면에 모입니다."), body));
  const QStringList chips = textStudyChips(controller);
  // No chips means none of the study material is installed, so a hint takes their place.
  if (chips.isEmpty()) {
    auto* none = bodyText(localize("주석·관주·원어 자료를 받으면 쓸 수 있습니다."), body, TextRole::bodySmall);
    none->setProperty("inkRole", QStringLiteral("secondary"));
    column->addWidget(none);
  } else {
    auto* wrap = new QWidget(body);
    auto* flow = new FlowLayout(wrap, 6, 6);
    for (const QString& chip : chips) flow->addWidget(new Chip(chip, false, wrap));
    column->addWidget(wrap);
  }
  AppController* c = &controller;
  return new HomeCard(cardIcon(HomeIcon::compass), localize("본문 연구"), body,
                      {actionButton(localize("본문 안내 열기"), HomeIcon::compass, "filled", [c, body] {
                        // Stores the setting first, then announces it, then navigates, so the
                        // guide is already switched on when the reader appears. `body` can still
                        // be used after the notification because LiveCard removes old content with
                        // deleteLater. In a wide window the condition stops at its first half and
                        // the pane's page is not opened; in a narrow one the Bible section is the
                        // fallback when opening fails.
                        c->settings().setBool(QStringLiteral("showGuide"), true);
                        Q_EMIT notices(*c).settingChanged(QStringLiteral("showGuide"));
                        c->notifyListeners();
                        // Beside the text in a wide window; on a page of its own below.
                        if (isWideLayout(body) || !routeTable().open(body, QStringLiteral("study/pane"), *c))
                          setSection(*c, Section::bible);
                      })});
}

// Dictionaries and lexicons are added into one number: two dictionaries and one lexicon read "사전
// 3", while textStudyChips lists them separately.
QString myResourcesLine(AppController& controller) {
  return localize(
      "성경 역본 {0} · 주석 {1} · 사전 {2} · 읽기표 {3}",
      {QString::number(installed(controller, "bible")), QString::number(installed(controller, "commentary")),
       QString::number(installed(controller, "dictionary") + installed(controller, "lexicon")),
       QString::number(installed(controller, "plan"))});
}

QWidget* makeMyResourcesCard(AppController& controller) {
  // Counted while the card is built, so the label changes with the next rebuild after an update;
  // at 0 the number is left out.
  const int updatable = updatableModuleCount(controller);
  AppController* c = &controller;
  return new HomeCard(cardIcon(HomeIcon::bookCircle), localize("내 자료"), bodyText(myResourcesLine(controller)),
                      {actionButton(updatable == 0 ? localize("자료 관리")
                                                   : localize("자료 관리 · 업데이트 {0}", {QString::number(updatable)}),
                                    std::nullopt, "outlined", [c] { setSection(*c, Section::library); })});
}

DashboardCards homeDashboardCards() {
  DashboardCards hooks;
  hooks.header = [](AppController& c, const QDateTime& now) -> QWidget* { return new HomePage(c, now); };
  // Wraps a maker that needs no date into a factory. The maker is copied into each card, while the
  // controller is held by reference and has to outlive the cards.
  auto live = [](std::function<QWidget*(AppController&)> make, CardRecords records = CardRecords::none) {
    return [make, records](AppController& c, const QDateTime&) -> QWidget* {
      return new LiveCard(
          c, [make, &c] { return make(c); }, records);
    };
  };
  hooks.cards[HomeCardId::welcomeTips] = live(makeWelcomeTipsCard);
  // Written out because this maker needs the date. The value is kept with the card, so a rebuild
  // after a change of version picks the verse for the same day.
  hooks.cards[HomeCardId::verseOfTheDay] = [](AppController& c, const QDateTime& now) -> QWidget* {
    return new LiveCard(c, [&c, now] { return makeVerseOfTheDayCard(c, now); });
  };
  hooks.cards[HomeCardId::continueReading] = live(makeContinueReadingCard);
  hooks.cards[HomeCardId::studyTools] = live(makeStudyToolsCard);
  hooks.cards[HomeCardId::textStudy] = live(makeTextStudyCard);
  hooks.cards[HomeCardId::recentPlaces] = live(makeRecentPlacesCard);
  // These two cards also name their records, so an edited note or a new sticky reaches them
  // through its own notice, without waiting for a general notification.
  hooks.cards[HomeCardId::recentNotes] = live(makeRecentNotesCard, CardRecords::notes);
  hooks.cards[HomeCardId::stickies] = live(makeStickiesCard, CardRecords::stickies);
  hooks.cards[HomeCardId::myResources] = live(makeMyResourcesCard);
  // The row leads to the dictionaries section: shown once that section has a screen.
  hooks.cards[HomeCardId::dictionaries] = [](AppController& c, const QDateTime&) -> QWidget* {
    // May return null, which a LiveCard could not hold, so this card stands without the wrapper
    // and its route is checked once, when the factory runs.
    return routeTable().has(sectionRoute(Section::dictionaries), c) ? makeDictionariesCard(c) : nullptr;
  };
  // The word and sentence of the day, the first block, while its screen is part of the build.
  hooks.cards[HomeCardId::dailyWords] = [](AppController& c, const QDateTime&) -> QWidget* {
    return routeTable().make(QStringLiteral("learning_ui/daily-lessons"), c);
  };
  addPlanCards(hooks);
  return hooks;
}

}  // namespace tarvene
