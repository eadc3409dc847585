/*
 * Collects the dictionaries that can be opened now into a flat list of headings and cards, and
 * draws that list as a column of rows. dictionaryListItems makes the list from the routes, the
 * lexicon files and the module registry without touching a widget; rebuild keeps it in items_ and
 * creates the rows. When the controller reports a change, a new list is compared with items_, and
 * the rows are replaced only if the two differ. A click hands the card to openCard, which opens a
 * site in the browser or a route in the program.
 */
#include "dictionaries/dictionary_list_page.h"

#include <QDateTime>
#include <QFileInfo>
#include <map>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/routes.h"
#include "core/ui/list_row.h"
#include "core/ui/print_service.h"
#include "core/ui/theme.h"
#include "core/ui/shown_scroll_area.h"
#include "dictionaries/concise_lexicon_page.h"
#include "dictionaries/dictionary_screen.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "original/concise_lexicon.h"
#include "reader/data/book_list.h"

namespace tarvene {

namespace {

QString listText(const char* text) { return QString::fromUtf8(text); }

// The basic dictionaries of the modern-language courses, opened on their dictionary tab.
constexpr const char* kModernCourseRoute = "learning/modern-course";
// These ids must match the ones the screens are registered under; a card whose id is not found in
// the route table is left out.
constexpr const char* kLexiconRoute = "original/lexicon";
constexpr const char* kTopicalIndexRoute = "search/topical-index";

// The name ends the card's object name, as in "dictionary-card-site-rae", so each site needs its
// own.
struct Site {
  const char* name;
  const char* title;
  const char* address;
};

// The cards appear in this order, all with the same subtitle.
const Site kSites[] = {
    {"prpm", "DBP PRPM · 말레이어 사전", "https://prpm.dbp.gov.my/"},
    {"cambridge-ms", "Cambridge · 영어–말레이어 사전", "https://dictionary.cambridge.org/us/dictionary/english-malaysian/"},
    {"kbbi", "KBBI · 인도네시아어 사전", "https://kbbi.kemdikbud.go.id/"},
    {"cambridge-id", "Cambridge · 영어–인도네시아어 사전",
     "https://dictionary.cambridge.org/dictionary/english-indonesian/"},
    {"rae", "RAE DLE · 스페인어 사전", "https://dle.rae.es/"},
    {"spanishdict", "SpanishDictionary · 스페인어 사전·발음", "https://www.spanishdict.com/"},
};

// Without a module manager the count is 0, so the cards that show it need no check of their own.
size_t installedCount(AppController& app, const char* kind) {
  return app.moduleManager ? app.moduleManager->installedModulesOfKind(QString::fromLatin1(kind)).size() : 0;
}

DictionaryListItem heading(const char* text, int size) {
  DictionaryListItem item;
  item.kind = DictionaryListItem::Kind::heading;
  item.text = listText(text);
  item.headingSize = size;
  return item;
}

// The item keeps the default kind, which is card, and an empty heading text.
DictionaryListItem card(DictionaryListCard c) {
  DictionaryListItem item;
  item.card = std::move(c);
  return item;
}

// The printed lexicon a concise lexicon's data comes from, as its asset names it.
// Read once per file and change: the page is built again after every module job.
std::optional<QString> conciseCredit(const QString& language) {
  // There are three results: nothing when the file is missing, which leaves the card out; an empty
  // title when the file cannot be read, which keeps the card; otherwise the title.
  const QFileInfo file(conciseLexiconAssetPath(language));
  if (!file.exists()) return std::nullopt;
  // Shared by all pages for the life of the program and used without a lock, so calls have to stay
  // on one thread.
  static std::map<QString, std::pair<QDateTime, QString>> read;
  // A file seen for the first time gets an invalid date here, which differs from its real one, so
  // it is read.
  auto& [stamp, title] = read[file.absoluteFilePath()];
  if (stamp != file.lastModified()) {
    // The date is stored before reading, so a file that fails is not read again until it changes.
    stamp = file.lastModified();
    try {
      title = conciseLexiconTitle(file.absoluteFilePath());
    } catch (const std::exception&) {
      title.clear();  // the page itself says that its data cannot be read
    }
  }
  return title;
}

}  // namespace

// A snapshot without side effects on the page. Whatever a card shows is part of the comparison
// with the old list, so a changed count or title is enough to have the page rebuilt.
std::vector<DictionaryListItem> dictionaryListItems(AppController& app) {
  const RouteTable& routes = routeTable();
  const auto has = [&](const char* id) { return routes.has(QString::fromLatin1(id), app); };
  std::vector<DictionaryListItem> items;
  items.push_back(heading("원어·성경·언어 사전을 한곳에서", 22));
  // The concise lexicons show while their data lies beside the program.
  if (has(kConciseLexiconRoute)) {
    if (const auto credit = conciseCredit(QStringLiteral("grc"))) {
      QString subtitle = listText("오프라인 · 한국어·영어 뜻 검색");
      // An empty title means that the data could not be read; the subtitle then goes without its
      // source.
      if (!credit->isEmpty()) subtitle += QStringLiteral(" · ") + *credit + listText(" 기반");
      items.push_back(card({QStringLiteral("dictionary-card-concise-grc"), listText("헬라어 사전"), subtitle,
                            QString::fromLatin1(kConciseLexiconRoute), QStringLiteral("grc"), {}, {}}));
    }
    // Only the presence of the file matters here; the Hebrew card does not show the title.
    if (conciseCredit(QStringLiteral("he"))) {
      items.push_back(card({QStringLiteral("dictionary-card-concise-he"), listText("히브리어·아람어 간략 어휘사전"),
                            listText("오프라인 · 표제어·음역·문법·한국어·영어 간략 뜻"),
                            QString::fromLatin1(kConciseLexiconRoute), QStringLiteral("he"), {}, {}}));
    }
  }
  if (has(kLexiconRoute)) {
    items.push_back(card({QStringLiteral("dictionary-card-lexicon"), listText("스트롱 원어 사전"),
                          listText("기존 한국어·영어 풀이와 성경 용례 · 설치 ") +
                              QString::number(installedCount(app, "lexicon")) + listText("종"),
                          QString::fromLatin1(kLexiconRoute), {}, {}, {}}));
  }
  items.push_back(heading("설치된 성경·언어 사전", 18));
  if (has(kModernCourseRoute)) {
    const std::pair<const char*, const char*> basics[] = {{"ms", "말레이어"}, {"id", "인도네시아어"}, {"es", "스페인어"}};
    // For "ms" the card is named "dictionary-card-basic-ms" and passes language "ms" with tab 1 to
    // the course route.
    for (const auto& [code, name] : basics) {
      items.push_back(card({QStringLiteral("dictionary-card-basic-") + QLatin1String(code),
                            listText(name) + listText(" 기초 사전"), listText("한국어 뜻 · 주제별 검색 · 즐겨찾기 · 기초 과정"),
                            QString::fromLatin1(kModernCourseRoute),
                            {},
                            {{QStringLiteral("language"), QString::fromLatin1(code)}, {QStringLiteral("tab"), 1}},
                            {}}));
    }
  }
  // A missing manager gives an empty list, which leads to the same card as having no dictionary
  // installed.
  const auto dictionaries = app.moduleManager
                                ? app.moduleManager->installedModulesOfKind(QStringLiteral("dictionary"))
                                : std::vector<InstalledModule>{};
  if (has(kDictionaryScreenRoute)) {
    const QString language = contentLanguageCode(app);
    for (const InstalledModule& record : dictionaries) {
      // The id stands in for the title when there is no catalogue or the catalogue does not list
      // the module.
      QString title = record.id;
      if (app.moduleManager->catalogue())
        if (const CatalogueEntry* entry = catalogueEntryById(*app.moduleManager->catalogue(), record.id))
          title = localizedCatalogueTitle(*entry, language);
      items.push_back(card({QStringLiteral("dictionary-card-module-") + record.id, title,
                            listText("오프라인 · 표제어와 뜻풀이 검색"), QString::fromLatin1(kDictionaryScreenRoute), {},
                            {{QStringLiteral("dictionary"), record.id}}, {}}));
    }
    // This card names no dictionary, so DictionaryScreen falls back on the saved one, and without
    // a module it shows its page for getting one.
    if (dictionaries.empty()) {
      items.push_back(card({QStringLiteral("dictionary-card-get"), listText("성경·언어 사전"), listText("설치 가능한 사전 확인"),
                            QString::fromLatin1(kDictionaryScreenRoute), {}, {}, {}}));
    }
  }
  if (has(kTopicalIndexRoute)) {
    items.push_back(card({QStringLiteral("dictionary-card-topics"), listText("주제 성구 사전"),
                          listText("Nave's Topical Bible · 주제별 성경 구절 · 설치 ") +
                              QString::number(installedCount(app, "topics")) + listText("종"),
                          QString::fromLatin1(kTopicalIndexRoute), {}, {}, {}}));
  }
  items.push_back(heading("온라인 사전", 18));
  // A site card has an address and no route; openCard tells the two kinds apart by that.
  for (const Site& site : kSites) {
    items.push_back(card({QStringLiteral("dictionary-card-site-") + QLatin1String(site.name), listText(site.title),
                          listText("온라인 · 인터넷 필요 · 일부 서비스 로그인 필요"), {}, {}, {},
                          QString::fromLatin1(site.address)}));
  }
  // These two stand outside kSites because each has a subtitle of its own.
  items.push_back(card({QStringLiteral("dictionary-card-site-logeion"), listText("Logeion · 그리스어 사전"),
                        listText("시카고대학교 · 인터넷 연결 필요"), {}, {}, {}, QStringLiteral("https://logeion.uchicago.edu/")}));
  items.push_back(card({QStringLiteral("dictionary-card-site-step"), listText("STEP Bible · 원문·사전·형태 검색"),
                        listText("공식 사이트 · 인터넷 연결 필요"), {}, {}, {}, QStringLiteral("https://www.stepbible.org/")}));
  return items;
}

DictionaryListPage::DictionaryListPage(std::shared_ptr<AppController> app, QWidget* parent)
    : QWidget(parent), app_(std::move(app)) {
  setObjectName(QStringLiteral("dictionary-list-page"));
  setAutoFillBackground(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QLabel(listText("사전"), this);
  bar->setObjectName(QStringLiteral("dictionary-list-title"));
  bar->setContentsMargins(20, 14, 20, 6);
  setTextRole(bar, TextRole::titleLarge);
  outer->addWidget(bar);
  auto* scroll = new ShownScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("dictionary-list-body"));
  column_ = new QVBoxLayout(body);
  column_->setContentsMargins(16, 8, 16, 24);
  column_->setSpacing(8);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
  // The counts and module cards follow the registry once a module job is over.
  connect(app_.get(), &AppController::changed, this, guarded([this] {
            // Changes during a job are passed over; the cards are compared again at a change that
            // comes when the job is over.
            if (app_->state<ModuleJobState>().moduleBusy) return;
            // Comparing first keeps the rows as they are when a change has nothing to do with
            // dictionaries.
            if (dictionaryListItems(*app_) != items_) rebuild();
          }));
  rebuild();
}

// Throws away the whole column and builds it again, also for the first filling from the
// constructor.
void DictionaryListPage::rebuild() {
  items_ = dictionaryListItems(*app_);
  // takeAt hands over the layout item, which must be deleted here, while its widget belongs to the
  // body and is removed separately. deleteLater lets a row that is still handling a signal live
  // until control is back in the event loop. Spacings and the stretch have no widget.
  while (QLayoutItem* old = column_->takeAt(0)) {
    if (QWidget* w = old->widget()) w->deleteLater();
    delete old;
  }
  QWidget* body = column_->parentWidget();
  bool first = true;
  for (const DictionaryListItem& item : items_) {
    if (item.kind == DictionaryListItem::Kind::heading) {
      if (!first) column_->addSpacing(16);
      auto* label = new QLabel(item.text, body);
      label->setObjectName(QStringLiteral("dictionary-list-heading"));
      label->setWordWrap(true);
      QFont font = label->font();
      font.setPixelSize(item.headingSize);
      font.setBold(true);
      label->setFont(font);
      column_->addWidget(label);
      // The layout already puts 8 between its widgets, so 12 - 8 = 4 more makes 12 under the first
      // heading.
      if (first) column_->addSpacing(12 - column_->spacing());
      first = false;
      continue;
    }
    auto* row = new ListRow(IconKind::book, item.card.title, item.card.subtitle, body);
    row->setObjectName(item.card.name);
    row->setSurface(ListRow::Surface::card);
    row->setChevron(true);
    // The row keeps its own copy of the card, because the next rebuild replaces items_ and would
    // leave a reference to nothing.
    const DictionaryListCard c = item.card;
    connect(row, &ListRow::clicked, this, guarded([this, c] { openCard(c); }));
    column_->addWidget(row);
  }
  // Takes up the spare height, so that a short list stays at the top.
  column_->addStretch(1);
}

// The site is checked first, since a site card has an empty route. For a route, the text and
// values of the card become the arguments the screen is made from.
void DictionaryListPage::openCard(const DictionaryListCard& card) {
  if (!card.site.isEmpty()) {
    openSiteInBrowser(this, card.site);
    return;
  }
  routeTable().open(this, card.route, app_, {card.routeText, card.routeValues});
}

}  // namespace tarvene
