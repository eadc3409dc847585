/*
 * Builds the pages for one person, place or event of the facts module and the map page of the
 * chapter being read, along with the chips, avatar and cards they are made of. An opener pushes a
 * page that holds just a kind and an id; its rebuild looks the record up again, fills a scroll
 * area and replaces the old body. Map data is held in one cache per controller, filled either at
 * once or by a worker whose outlines reach the canvas later. A generation number, raised by each
 * rebuild, keeps late outlines from a map they were not meant for. Module changes schedule another
 * rebuild, and the destructors remove the listeners that call back into the page.
 */
#include "atlas_ui/atlas_pages.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "atlas_ui/atlas_lists.h"
#include "atlas_ui/atlas_map_canvas.h"
#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/elided_lines.h"
#include "core/ui/flow_layout.h"
#include "core/ui/icon_badge.h"
#include "core/ui/icons.h"
#include "core/ui/list_row.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "core/ui/shown_scroll_area.h"
#include "dictionaries/bible_dictionary_entry_card.h"
#include "modules/manager/module_manager_page.h"
#include "modules/ui/page_functions.h"
#include "original/dictionary_module.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"
#include "study/ui/study_page_bar.h"

namespace tarvene {

namespace {

// A cap on the rows built, not on the count in the header: with 350 mentions the header says 350,
// 200 rows follow, and a note says that the first 200 are shown.
constexpr int kVerseRowsShown = 200;
// People past the 40th get no chip on an event's page; the cap counts the people found in the
// module, not the ids the event lists.
constexpr int kEventPeopleShown = 40;

// The controller's one copy of the map's data for the open module.
// A worker's read of a module's outlines.
struct MapOutlinesRead {
  // Null when the read threw, with the reason in `error`. An error can also come beside outlines,
  // when the shapes were returned with one.
  std::shared_ptr<const AtlasMapOutlines> outlines;
  std::optional<QString> error;
};
// One per controller, reached through its state. The module is held weakly, so the cache does not
// keep a replaced module open, and an expired pointer means the data belongs to no living module.
struct AtlasMapCache {
  std::weak_ptr<FactsModule> module;
  AtlasMapData data;
  // The read under way, which every map waiting for that module's outlines shares.
  QString readingPath;
  // Invalid while no read is under way. It is handed out together with `readingPath`, so the two
  // must be set and cleared together.
  QFuture<MapOutlinesRead> reading;
};

// A page's frame: the study page bar (its title label into `title`) atop a
// column without margins, which the page fills below it.
QVBoxLayout* atlasPageFrame(QWidget* page, const char* titleName, QLabel*& title) {
  // The body a page adds later covers just the area below the bar, so the page paints its own
  // background rather than letting whatever lies behind show through.
  page->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const StudyPageBar bar = makeStudyPageBar(page, {}, titleName);
  title = bar.title;
  column->addWidget(bar.bar);
  return column;
}

// The record's scroll area and its content, still empty: filled inside the
// area, which measures only once shown, the content is measured once; handed
// over filled, it would be measured (and styled) then and again on show.
struct AtlasScroll {
  QScrollArea* scroll;
  QWidget* list;
};
// The content widget is made without a parent because setWidget gives it to the scroll area.
// Callers put their layout on `list` and return `scroll` as the page's body.
AtlasScroll atlasScroll(QWidget* parent) {
  auto* scroll = new ShownScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget;
  scroll->setWidget(list);
  return {scroll, list};
}

// Text from the module is shown as plain text, so a "<" or "&" in a name or comment appears as
// written instead of being read as markup. The muted colour is taken from the theme at the time of
// the call and stays until the label is built again.
QLabel* atlasLine(QWidget* parent, const QString& text, TextRole role, const char* name, bool muted = false) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setTextRole(label, role);
  // The theme's style sheet colours labels by their role, so a colour of their own goes there too.
  if (muted) label->setStyleSheet(QStringLiteral("color:%1;").arg(cssRgba(currentTheme().secondaryInk())));
  return label;
}

// The font is read back after atlasLine has set the role, so bold is added to the font the label
// has by then instead of replacing it.
QLabel* boldLine(QWidget* parent, const QString& text, TextRole role, const char* name) {
  QLabel* label = atlasLine(parent, text, role, name);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// A wrap of chips, 6 apart both ways.
QWidget* newChipWrap(QWidget* parent, FlowLayout*& flow) {
  auto* wrap = new QWidget(parent);
  flow = new FlowLayout(wrap, 6, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  return wrap;
}

// Joins what there is of the English name, the feature and the comment, in that order, with " · ".
// The English name is left out when it is already the heading, and a place with none of the three
// gives an empty string, on which buildPlace hides the line.
QString placeHeaderLine(const Place& place) {
  QStringList parts;
  if (place.nameEn != shownName(place)) parts << place.nameEn;
  if (const auto feature = placeFeatureLabel(place.feature)) parts << *feature;
  // The module notes "위치 미상" of a place it cannot locate; the page says so in the reader's language.
  if (place.comment) parts << (*place.comment == QStringLiteral("위치 미상") ? localize("위치 미상") : *place.comment);
  return parts.join(QStringLiteral(" · "));
}

}  // namespace

// The page is given the id and not the record, so that each rebuild can read the record afresh
// from whichever module is open then. An id the module does not know is no error here: the page
// shows the missing-data card.
QWidget* openPersonPage(QWidget* context, AppController& controller, int personId) {
  return pushPage(context, new FactsPage(controller, FactsPage::Kind::person, personId));
}

QWidget* openPlacePage(QWidget* context, AppController& controller, int placeId) {
  return pushPage(context, new FactsPage(controller, FactsPage::Kind::place, placeId));
}

QWidget* openEventPage(QWidget* context, AppController& controller, int eventId) {
  return pushPage(context, new FactsPage(controller, FactsPage::Kind::event, eventId));
}

// Reads outlines and places on the calling thread and returns them complete, so the caller waits
// for the whole read. atlasMapDataSoon is the variant that leaves the outlines to a worker; both
// fill and consult the same cache.
AtlasMapData atlasMapData(AppController& controller, FactsModule& module) {
  auto& cache = controller.state<AtlasMapCache>();
  // The lock comes before the comparison: were only an address kept, a new module placed where a
  // freed one stood would pass for it. Data with an error or without outlines is not served from
  // the cache, so such a read is repeated on the next call.
  if (auto held = cache.module.lock(); held.get() == &module && cache.data.outlines && !cache.data.error)
    return cache.data;
  AtlasMapData data;
  const auto shapes = mapShapes(module);
  data.outlines = buildAtlasMapOutlines(shapes.value);
  auto located = allLocatedPlaces(module);
  data.places = std::make_shared<const std::vector<Place>>(std::move(located.value));
  // The outlines' error goes before the places' error, since there is room for one; the values are
  // returned alongside it either way.
  data.error = shapes.error ? shapes.error : located.error;
  // Only the controller's own module is kept; a module opened elsewhere is read each time.
  const auto open = openFactsModule(controller);
  if (open.value.get() == &module) {
    cache.module = open.value;
    cache.data = data;
  }
  return data;
}

// Returns at once with the places and, when the cache holds them, the outlines. On a cache hit
// `ready` is not called, as the returned data is already whole. Otherwise the returned outlines
// are null and `ready` later gets the full data, or an error, on the thread of `context`. Callers
// must therefore use the returned value and also be prepared for the callback.
AtlasMapData atlasMapDataSoon(AppController& controller, FactsModule& module, QObject* context,
                              std::function<void(const AtlasMapData&)> ready) {
  auto& cache = controller.state<AtlasMapCache>();
  if (auto held = cache.module.lock(); held.get() == &module && cache.data.outlines && !cache.data.error)
    return cache.data;
  AtlasMapData data;
  auto located = allLocatedPlaces(module);
  data.places = std::make_shared<const std::vector<Place>>(std::move(located.value));
  data.error = located.error;
  const QString path = module.database().path();
  // A second map that opens while the same file is being read joins the running future instead of
  // starting another read. A different path, or no valid future, starts a new one; maps waiting on
  // the earlier future still get its result through their own watchers.
  if (cache.readingPath != path || !cache.reading.isValid()) {
    cache.readingPath = path;
    // The worker reads the file on a connection of its own.
    cache.reading = QtConcurrent::run([path]() -> MapOutlinesRead {
      try {
        // Just the path crosses to the worker, by value. The caller's module stays on its own
        // thread, and the one opened here is released when the function ends.
        const std::shared_ptr<FactsModule> own = FactsModule::open(path);
        const auto shapes = mapShapes(*own);
        return {buildAtlasMapOutlines(shapes.value), shapes.error};
      } catch (...) {
        // An exception becomes a value here because QFuture would otherwise throw it again from
        // result(), inside the watcher's callback, and `ready` would not be reached.
        return {nullptr, errorText(std::current_exception())};
      }
    });
  }
  // Watcher and connection both belong to `context`, so a page closed during the read is not
  // called back. The read itself goes on, and since the cache still names it, the next map for
  // that path can pick up the finished future.
  auto* watcher = new QFutureWatcher<MapOutlinesRead>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                   guarded([watcher, &controller, data, path, ready = std::move(ready)] {
                     // Deletion waits for the event loop, so the watcher can still be asked for
                     // its result in the next statement, although this runs inside its own signal.
                     watcher->deleteLater();
                     const MapOutlinesRead read = watcher->result();
                     AtlasMapData whole = data;
                     whole.outlines = read.outlines;
                     // `data` carries the places' error, if there was one, from before the read
                     // began; it is kept, and the outlines' error fills in just when there was
                     // none.
                     if (!whole.error) whole.error = read.error;
                     auto& held = controller.state<AtlasMapCache>();
                     // Several maps may wait on one read, and each runs this. The first clears the
                     // entry; the later ones find another path or none, and must not wipe a read
                     // that has meanwhile started for a different file.
                     if (held.readingPath == path) {
                       held.readingPath.clear();  // a failed read is tried again next time
                       held.reading = {};
                     }
                     // Kept as atlasMapData keeps it: for the controller's own module.
                     const auto open = openFactsModule(controller);
                     // Paths are compared here, not pointers, because the outlines came from the
                     // worker's own module object. If the controller has since moved to another
                     // file, the data still goes to `ready` but is not cached.
                     if (!whole.error && open.value && open.value->database().path() == path) {
                       held.module = open.value;
                       held.data = whole;
                     }
                     ready(whole);
                   }));
  // Set after the connection is made, as Qt advises, so that a future already finished, such as
  // one shared with an earlier map, cannot signal before anyone listens.
  watcher->setFuture(cache.reading);
  return data;
}

// The parameter is moved into `name_` first, so the body has to use `name_`; `name` no longer
// holds the text by then.
NameAvatar::NameAvatar(QString name, int size, QWidget* parent) : QWidget(parent), name_(std::move(name)) {
  setObjectName(QStringLiteral("name-avatar"));
  setFixedSize(size, size);
  setAccessibleName(name_);
}

void NameAvatar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintNameAvatar(p, QRectF(rect()), name_);
}

// Stands in for a page's body when the module or the wanted record cannot be had. The stretches of
// 1 above and 2 below put the card a third of the way down the free height: with 300 pixels to
// spare, 100 above and 200 below. A click opens the module manager, from where the data can be
// installed.
QWidget* makeFactsMissingCard(QWidget* parent, AppController& controller) {
  auto* holder = new QWidget(parent);
  holder->setObjectName(QStringLiteral("facts-missing"));
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(24, 24, 24, 24);
  column->addStretch(1);
  auto* card = new ListRow(IconKind::cloudDownload, localize("\"성경 인물·지명·사건\" 자료를 받으면 볼 수 있습니다"),
                           localize("자료 관리 → 인물·지명·사건 (무료, 약 1MB)"), holder);
  card->setObjectName(QStringLiteral("facts-missing-card"));
  card->setSurface(ListRow::Surface::card);
  card->setChevron(true);
  if (card->titleLabel()) card->titleLabel()->setWordWrap(true);
  if (card->subtitleLabel()) card->subtitleLabel()->setWordWrap(true);
  AppController* c = &controller;
  QObject::connect(card, &ListRow::clicked, card,
                   guarded([card, c] { openModuleManagerPage(card, sharedControllerOf(*c)); }));
  column->addWidget(card);
  column->addStretch(2);
  return holder;
}

// A null `symbol` gives a chip without an icon, as for people; places pass one. The colours are
// written into the style sheet from the current theme, so a chip keeps them until it is made
// again. The caller connects the click and adds the chip to its flow.
QPushButton* makeAtlasChip(QWidget* parent, const QString& text, const char* symbol, const char* objectName) {
  const AppTheme& theme = currentTheme();
  auto* chip = new QPushButton(text, parent);
  chip->setObjectName(QLatin1String(objectName));
  chip->setCursor(Qt::PointingHandCursor);
  chip->setFlat(true);
  if (symbol) {
    chip->setIcon(symbolIcon(Symbol{symbol}, theme.scheme.primary));
    chip->setIconSize(QSize(18, 18));
  }
  chip->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:8px;padding:4px 10px;color:%2;}"
                                     "QPushButton:hover{background:%3;}QPushButton:focus{border:2px solid %4;}")
                          .arg(cssRgba(theme.scheme.outlineVariant), cssRgba(theme.ink()),
                               cssRgba(fillOverlayColor(theme)), cssRgba(theme.scheme.primary)));
  chip->setAccessibleName(text);
  return chip;
}

// Follows the reader's present book and chapter at the time of the call, so a title set earlier
// does not change by itself. Without a book the name part is empty and the chapter number still
// appears.
QString chapterMapTitle(AppController& controller, bool abbreviated) {
  const auto book = currentBookInfo(controller);
  const QString name = book ? (abbreviated ? book->abbreviation : book->name) : QString();
  return localize("{0} {1}장 지도", {name, QString::number(controller.state<ReaderState>().chapter)});
}

// The page is tied to one kind and one id for its whole life; what changes between rebuilds is the
// module's content and the language. The listener captures `this`, so its handle is kept for the
// destructor to remove.
FactsPage::FactsPage(AppController& controller, Kind kind, int id, QWidget* parent)
    : QWidget(parent), controller_(controller), kind_(kind), id_(id), rebuild_(this, [this] { rebuild(); }) {
  setObjectName(kind == Kind::person  ? QStringLiteral("atlas-person-page")
                : kind == Kind::place ? QStringLiteral("atlas-place-page")
                                      : QStringLiteral("atlas-event-page"));
  column_ = atlasPageFrame(this, "atlas-page-title", title_);
  // A module updated or removed under the page: build again on the next turn.
  moduleListener_ = controller.addModuleListener([this](const QString&) { rebuild_.schedule(); });
  // Names, titles and headers all follow the interface language: the page
  // builds again in place, also when a list of the atlas pushed it.
  setProperty(kRetranslatesItself, true);
  onLanguageChange(this, [this] { rebuild(); });
}

FactsPage::~FactsPage() { controller_.removeModuleListener(moduleListener_); }

QLabel* FactsPage::sectionHeader(QWidget* list, const QString& text, const char* name) {
  QLabel* label = boldLine(list, text, TextRole::titleSmall, name);
  label->setStyleSheet(QStringLiteral("color:%1;").arg(cssRgba(currentTheme().scheme.primary)));
  label->setContentsMargins(0, 18, 0, 6);
  return label;
}

// Takes down the old body and builds a new one from the module open now. It may be called
// directly, on a language change, or through the scheduled `rebuild_`. The bar and its title label
// stay in place; without a record the title keeps its last text and the missing-data card fills
// the body.
void FactsPage::rebuild() {
  // A rebuild still scheduled would repeat the work about to be done here, so it is dropped.
  rebuild_.cancel();
  // The canvas is a descendant of the body that is about to be deleted, so the pointer is cleared
  // first; a page built without a map then leaves it null, which factsMapData checks.
  map_ = nullptr;
  ++mapGeneration_;  // outlines on their way are for the map of before
  if (body_) {
    column_->removeWidget(body_);
    // Deleted later rather than now, since the body or one of its children may still be on the
    // call stack. It is taken out of the layout first, so the new body gets the room.
    body_->deleteLater();
    body_ = nullptr;
  }
  showsRecord_ = false;
  const auto open = openFactsModule(controller_);
  QWidget* content = nullptr;
  if (open.value) {
    FactsModule& module = *open.value;
    if (kind_ == Kind::person) {
      if (const auto person = personById(module, id_); person.value) {
        title_->setText(shownName(*person.value));
        content = buildPerson(module, *person.value);
      }
    } else if (kind_ == Kind::place) {
      if (const auto place = placeById(module, id_); place.value) {
        title_->setText(shownName(*place.value));
        content = buildPlace(module, *place.value);
      }
    } else if (const auto event = eventById(module, id_); event.value) {
      title_->setText(eventTitle(*event.value));
      content = buildEvent(module, *event.value);
    }
  }
  showsRecord_ = content != nullptr;
  // The module or the record is gone (removed, or updated without it): say so where the page stood.
  body_ = content ? content : makeFactsMissingCard(this, controller_);
  column_->addWidget(body_, 1);
}

// Shared by the person and place pages. Each click handler takes a copy of the event's id, because
// the vector and its events are gone by the time a row is clicked.
void FactsPage::addEventRows(QVBoxLayout* column, QWidget* list, const std::vector<BibleEvent>& events) {
  for (const BibleEvent& e : events) {
    auto* row = new ListRow(std::nullopt, eventTitle(e), yearLabel(e.startYear), list);
    row->setObjectName(QStringLiteral("atlas-event-row"));
    row->setLeading(new IconBadge(IconKind::calendar, QColor(0xFF3B30), 28, row));
    if (row->subtitleLabel()) setTextRole(row->subtitleLabel(), TextRole::bodySmall);
    const int id = e.id;
    connect(row, &ListRow::clicked, this, guarded([this, id] { openEventPage(this, controller_, id); }));
    column->addWidget(row);
  }
}

// `kind` selects which mentions `id_` refers to, so it has to match the kind of this page. The
// count and the rows come from separate queries: the count is of the whole, while the rows stop at
// kVerseRowsShown.
void FactsPage::addVerseSection(QVBoxLayout* column, QWidget* list, FactsModule& module, const QString& kind) {
  const int count = mentionCount(module, kind, id_).value;
  const auto verses = mentionVerses(module, kind, id_, kVerseRowsShown);
  column->addWidget(sectionHeader(list, localize("나오는 곳 {0}절", {QString::number(count)}), "atlas-verse-header"));
  if (verses.error) column->addWidget(atlasLine(list, *verses.error, TextRole::bodySmall, "atlas-verse-error"));
  const auto& reader = controller_.state<ReaderState>();
  for (const MentionLocation& at : verses.value) {
    // The book's number is the fallback for a book missing from the reader's list: book 1, chapter
    // 2, verse 3 reads "1 2:3" then, and the abbreviation takes the place of the first number
    // otherwise.
    QString book = QString::number(at.book);
    for (const BookInfo& info : reader.books)
      if (info.id == at.book) book = info.abbreviation;
    // Without an open version, or when it lacks the verse, the second line is empty; the row still
    // stands and still leads to the passage.
    const QString text = reader.currentVersion
                             ? reader.currentVersion->lookupVerseText(at.book, at.chapter, at.verse).value_or(QString())
                             : QString();
    auto* row = new ListRow(std::nullopt, QStringLiteral("%1 %2:%3").arg(book).arg(at.chapter).arg(at.verse), {}, list);
    row->setObjectName(QStringLiteral("atlas-verse-row"));
    auto* lines = new ElidedLines(text, 2, row);
    lines->setObjectName(QStringLiteral("atlas-verse-text"));
    row->setSecondLine(lines);
    connect(row, &ListRow::clicked, this, guarded([this, at] {
              // The reader is moved to the verse before the pages above it are popped, while this
              // page's `controller_` is certainly still there to use. `at` is captured by copy
              // because the list it came from does not outlive the build.
              goToChapter(controller_, at.book, at.chapter, at.verse);
              popToFirstPage(this);
            }));
    column->addWidget(row);
  }
  // Compared with the full count, so a list that fits exactly, say 200 of 200, gets no note.
  if (static_cast<int>(verses.value.size()) < count) {
    QLabel* note = atlasLine(list, localize("처음 {0}절만 보입니다.", {QString::number(verses.value.size())}),
                             TextRole::bodySmall, "atlas-verse-cap", true);
    note->setContentsMargins(8, 8, 8, 8);
    column->addWidget(note);
  }
}

QVBoxLayout* FactsPage::pageColumn(QWidget* list) {
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(centeredSheetPadding(this, QMargins(16, 8, 16, 24)));
  column->setSpacing(0);
  return column;
}

// Fills the column from top to bottom: avatar and names, dictionary entry, family, events, verses.
// Sections without content add nothing, except the verses, whose header is always added. The
// returned scroll area becomes the body that rebuild puts into the page.
QWidget* FactsPage::buildPerson(FactsModule& module, const Person& person) {
  const auto [scroll, list] = atlasScroll(this);
  QVBoxLayout* column = pageColumn(list);
  column->addSpacing(8);
  const QString shown = shownName(person);
  auto* avatar = new NameAvatar(shown, 84, list);
  column->addWidget(avatar, 0, Qt::AlignHCenter);
  column->addSpacing(10);
  QLabel* name = boldLine(list, shown, TextRole::headlineMedium, "atlas-person-name");
  name->setAlignment(Qt::AlignHCenter);
  column->addWidget(name);
  // The English name beside a Korean or Chinese one.
  QStringList info;
  if (person.nameEn != shown) info << person.nameEn;
  if (person.gender == QLatin1String("Male")) info << localize("남자");
  if (person.gender == QLatin1String("Female")) info << localize("여자");
  if (const QString span = lifeSpanText(person); !span.isEmpty()) info << span;
  QLabel* line = atlasLine(list, info.join(QStringLiteral(" · ")), TextRole::bodyMedium, "atlas-person-info", true);
  line->setAlignment(Qt::AlignHCenter);
  line->setVisible(!info.isEmpty());
  column->addWidget(line);

  // The lookup uses the Korean name and not the shown one, so it does not depend on the interface
  // language.
  if (auto entry = findBibleDictionaryEntry(controller_, person.nameKo)) {
    column->addSpacing(12);
    column->addWidget(new BibleDictionaryEntryCard(std::move(*entry), list));
  }

  // The table points into `person`, which must outlive the loop; it does, being held by the
  // caller. Its order is the order of the rows on the page, and the labels are keys that localize
  // translates when a row is made.
  const std::pair<const char*, const std::vector<int>*> relations[] = {
      {"아버지", &person.father},   {"어머니", &person.mother},    {"배우자", &person.partners},
      {"형제자매", &person.siblings}, {"자녀", &person.children}};
  const bool anyFamily = std::any_of(std::begin(relations), std::end(relations),
                                     [](const auto& r) { return !r.second->empty(); });
  if (anyFamily) {
    column->addWidget(sectionHeader(list, localize("가족"), "atlas-family-header"));
    for (const auto& [label, ids] : relations) {
      std::vector<Person> found;
      for (int id : *ids)
        if (auto p = personById(module, id); p.value) found.push_back(*p.value);
      if (found.empty()) continue;  // a relation whose ids name nobody is left out
      auto* row = new QWidget(list);
      row->setObjectName(QStringLiteral("atlas-family-row"));
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 6);
      h->setSpacing(0);
      QLabel* relation = atlasLine(row, localize(label), TextRole::bodyMedium, "atlas-family-relation", true);
      // One width for the relation labels lines the chips up in a column across the rows, and the
      // top margin below lowers the label towards the text of the first line of chips.
      relation->setFixedWidth(64);
      relation->setContentsMargins(0, 8, 0, 0);
      h->addWidget(relation, 0, Qt::AlignTop);
      FlowLayout* flow = nullptr;
      QWidget* wrap = newChipWrap(row, flow);
      for (const Person& p : found) {
        QPushButton* chip = makeAtlasChip(wrap, shownName(p), nullptr, "atlas-family-chip");
        const int pid = p.id;
        connect(chip, &QPushButton::clicked, this, guarded([this, pid] { openPersonPage(this, controller_, pid); }));
        flow->addWidget(chip);
      }
      h->addWidget(wrap, 1);
      column->addWidget(row);
    }
  }
  if (const auto events = eventsInvolving(module, QStringLiteral("person"), person.id); !events.value.empty()) {
    column->addWidget(sectionHeader(list, localize("사건"), "atlas-events-header"));
    addEventRows(column, list, events.value);
  }
  addVerseSection(column, list, module, QStringLiteral("person"));
  column->addStretch(1);
  return scroll;
}

// Differs from the person page mainly in its map, which is built just for a place with a position.
// That map shows the module's located places with this one highlighted and passed as the focus
// place, and a tap on another one pushes that place's own page.
QWidget* FactsPage::buildPlace(FactsModule& module, const Place& place) {
  const auto [scroll, list] = atlasScroll(this);
  QVBoxLayout* column = pageColumn(list);
  column->addWidget(boldLine(list, shownName(place), TextRole::headlineMedium, "atlas-place-name"));
  QLabel* info = atlasLine(list, placeHeaderLine(place), TextRole::bodyMedium, "atlas-place-info");
  info->setVisible(!info->text().isEmpty());
  column->addWidget(info);
  if (place.located()) {
    column->addSpacing(12);
    const AtlasMapData data = factsMapData(module);
    const int self = place.id;
    map_ = new AtlasMapCanvas(data.outlines, *data.places, {self}, place, [this, self](const Place& tapped) {
      // The place itself is already open.
      if (tapped.id != self) openPlacePage(this, controller_, tapped.id);
    }, list);
    map_->setFixedHeight(260);
    map_->setCornerRadius(12);
    column->addWidget(map_);
  }
  if (auto entry = findBibleDictionaryEntry(controller_, place.nameKo)) {
    column->addSpacing(12);
    column->addWidget(new BibleDictionaryEntryCard(std::move(*entry), list));
  }
  if (const auto events = eventsInvolving(module, QStringLiteral("place"), place.id); !events.value.empty()) {
    column->addWidget(sectionHeader(list, localize("여기서 일어난 일"), "atlas-events-header"));
    addEventRows(column, list, events.value);
  }
  addVerseSection(column, list, module, QStringLiteral("place"));
  column->addStretch(1);
  return scroll;
}

// Resolves the ids of people and places first and drops those the module does not have, so the
// headers below depend on records really found. Unlocated places still get a chip; the map is
// added when at least one place has a position.
QWidget* FactsPage::buildEvent(FactsModule& module, const BibleEvent& event) {
  const auto [scroll, list] = atlasScroll(this);
  QVBoxLayout* column = pageColumn(list);
  column->addWidget(boldLine(list, eventTitle(event), TextRole::headlineSmall, "atlas-event-title"));
  QStringList info{yearLabel(event.startYear)};
  if (event.titleEn != eventTitle(event)) info << event.titleEn;
  column->addWidget(atlasLine(list, info.join(QStringLiteral(" · ")), TextRole::bodyMedium, "atlas-event-info"));

  std::vector<Person> people;
  for (int id : event.people)
    if (auto p = personById(module, id); p.value) people.push_back(*p.value);
  std::vector<Place> places;
  for (int id : event.places)
    if (auto p = placeById(module, id); p.value) places.push_back(*p.value);
  if (!people.empty()) {
    column->addWidget(sectionHeader(list, localize("나오는 사람"), "atlas-event-people-header"));
    FlowLayout* flow = nullptr;
    QWidget* wrap = newChipWrap(list, flow);
    for (size_t i = 0; i < people.size() && i < static_cast<size_t>(kEventPeopleShown); ++i) {
      QPushButton* chip = makeAtlasChip(wrap, shownName(people[i]), nullptr, "atlas-event-person");
      const int pid = people[i].id;
      connect(chip, &QPushButton::clicked, this, guarded([this, pid] { openPersonPage(this, controller_, pid); }));
      flow->addWidget(chip);
    }
    column->addWidget(wrap);
  }
  // Collected while the chips are made, this becomes the map's highlighted set. With three places
  // of which two are located, there are three chips and two highlights.
  std::set<int> located;
  if (!places.empty()) {
    column->addWidget(sectionHeader(list, localizeIn(QStringLiteral("atlas-section"), QStringLiteral("장소")), "atlas-event-places-header"));
    FlowLayout* flow = nullptr;
    QWidget* wrap = newChipWrap(list, flow);
    for (const Place& p : places) {
      QPushButton* chip = makeAtlasChip(wrap, shownName(p), "location_on", "atlas-event-place");
      const int pid = p.id;
      connect(chip, &QPushButton::clicked, this, guarded([this, pid] { openPlacePage(this, controller_, pid); }));
      flow->addWidget(chip);
      if (p.located()) located.insert(p.id);
    }
    column->addWidget(wrap);
  }
  if (!located.empty()) {
    column->addSpacing(12);
    const AtlasMapData data = factsMapData(module);
    map_ = new AtlasMapCanvas(data.outlines, *data.places, located, std::nullopt,
                              [this](const Place& tapped) { openPlacePage(this, controller_, tapped.id); }, list);
    map_->setFixedHeight(260);
    map_->setCornerRadius(12);
    column->addWidget(map_);
  }
  addVerseSection(column, list, module, QStringLiteral("event"));
  column->addStretch(1);
  return scroll;
}

// Returns what the map can be built with at once and arranges for the outlines to follow. It must
// be called after rebuild has raised `mapGeneration_`, since the number is copied into the
// callback.
AtlasMapData FactsPage::factsMapData(FactsModule& module) {
  // A first map's land and waters come from a worker, drawn under the places once built.
  return atlasMapDataSoon(controller_, module, this, [this, generation = mapGeneration_](const AtlasMapData& whole) {
    // The number may have moved on while the worker read, and then `map_` is a different canvas or
    // null. Outlines are passed on even if an error came with them.
    if (generation == mapGeneration_ && map_ && whole.outlines) map_->setOutlines(whole.outlines);
  });
}

// The body is built in the constructor, so a map page that has just been made already has its
// title and places.
ChapterMapView::ChapterMapView(AppController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), rebuild_(this, [this] { rebuild(); }) {
  setObjectName(QStringLiteral("atlas-chapter-map"));
  column_ = atlasPageFrame(this, "atlas-chapter-map-title", title_);
  moduleListener_ = controller.addModuleListener([this](const QString&) { rebuild_.schedule(); });
  rebuild();
}

ChapterMapView::~ChapterMapView() { controller_.removeModuleListener(moduleListener_); }

// Reads the reader's book and chapter anew, so the same page can show another chapter after a
// rebuild. Without the module it ends early with the missing-data card and leaves `map_` null.
void ChapterMapView::rebuild() {
  rebuild_.cancel();
  map_ = nullptr;
  const int generation = ++mapGeneration_;  // outlines on their way are for the map of before
  if (body_) {
    column_->removeWidget(body_);
    body_->deleteLater();
    body_ = nullptr;
  }
  const auto& reader = controller_.state<ReaderState>();
  title_->setText(chapterMapTitle(controller_, false));
  const auto open = openFactsModule(controller_);
  if (!open.value) {
    body_ = makeFactsMissingCard(this, controller_);
    column_->addWidget(body_, 1);
    return;
  }
  FactsModule& module = *open.value;
  const auto mentions = mentionsInPassage(module, reader.book, reader.chapter);
  // A set, so a place the chapter mentions several times counts once; places without a position
  // are left out because the map could not show them.
  std::set<int> chapterPlaces;
  for (const Place& p : mentions.value.places)
    if (p.located()) chapterPlaces.insert(p.id);
  // The land and waters of a first map come from a worker, drawn under the places once built.
  const AtlasMapData data =
      std::exchange(readMapNow_, false)
          ? atlasMapData(controller_, module)
          : atlasMapDataSoon(controller_, module, this, [this, generation](const AtlasMapData& whole) {
              if (generation != mapGeneration_) return;
              if (whole.error) {
                // When the worker's read fails, the page is rebuilt once with a direct read, whose
                // error, if it fails too, is shown above the map. The flag is taken and reset by
                // std::exchange in that rebuild, and the direct read has no callback, so a lasting
                // failure does not make the page rebuild in a loop.
                readMapNow_ = true;
                rebuild_.schedule();
              } else if (map_) {
                map_->setOutlines(whole.outlines);
              }
            });
  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // One line at most: an error in reading the chapter's mentions goes before one from the map
  // data.
  if (const auto error = mentions.error ? mentions.error : data.error)
    column->addWidget(atlasLine(body_, *error, TextRole::bodySmall, "atlas-chapter-map-error"));
  // The notice does not replace the map, which is still added below it with nothing highlighted,
  // so the other places can be looked at and tapped.
  if (chapterPlaces.empty()) {
    QLabel* none = atlasLine(body_, localize("이 장에는 지도에 표시할 곳이 없습니다."), TextRole::bodyMedium,
                             "atlas-chapter-map-none");
    none->setContentsMargins(16, 8, 16, 8);
    column->addWidget(none);
  }
  map_ = new AtlasMapCanvas(data.outlines, *data.places, chapterPlaces, std::nullopt,
                            [this](const Place& tapped) { openPlacePage(this, controller_, tapped.id); }, body_);
  column->addWidget(map_, 1);
  column_->addWidget(body_, 1);
}

}  // namespace tarvene
