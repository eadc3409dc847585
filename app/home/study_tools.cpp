/*
 * Builds the list of study shortcuts and draws it as a wrapping row of chips. studyToolEntries
 * adds a shortcut when its route, installed module or action is present, and stores with it a
 * function that opens the screen later; StudyToolLinks moves those functions into its chips'
 * clicks. The stored functions hold a plain pointer to the controller, so the controller must
 * outlive the entries and chips made from it.
 */
#include "home/study_tools.h"

#include <QToolButton>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/flow_layout.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "home/home_frame.h"
#include "core/app_actions.h"
#include "core/routes.h"
#include "home/screen_sets_sheet.h"
#include "modules/module_catalogue.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "notes/note_links.h"
#include "reader/data/original_text_bible.h"
#include "reader/reader_state.h"

namespace tarvene {

namespace {

// Without a module manager the list is empty, so entries that depend on an installed module simply
// drop out.
std::vector<InstalledModule> modulesOfKind(AppController& controller, const char* kind) {
  if (!controller.moduleManager) return {};
  return controller.moduleManager->installedModulesOfKind(QString::fromLatin1(kind));
}

// Null stands for no manager, no loaded catalogue or an id the catalogue lacks, so callers test
// the result before reading it.
const CatalogueEntry* catalogueEntry(AppController& controller, const QString& id) {
  if (!controller.moduleManager || !controller.moduleManager->catalogue()) return nullptr;
  return catalogueEntryById(*controller.moduleManager->catalogue(), id);
}

// The catalogue's title in the content language, else the table's fallback.
QString moduleEntryTitle(AppController& controller, const QString& id, const char* fallback) {
  if (const CatalogueEntry* entry = catalogueEntry(controller, id))
    return localizedCatalogueTitle(*entry, titleLanguageOf(controller));
  return localize(fallback);
}

}  // namespace

std::vector<StudyToolEntry> studyToolEntries(AppController& controller) {
  const RouteTable& routes = routeTable();
  // Capturing by reference works here because this lambda is used only while the list is built.
  // The stored actions run after this function has returned, so they capture the pointer c by
  // value instead.
  const auto has = [&routes, &controller](const char* id) { return routes.has(QString::fromLatin1(id), controller); };
  AppController* c = &controller;
  std::vector<StudyToolEntry> out;
  // Titles and subtitles are localised here, when the entry is made. A list kept across a change
  // of language keeps its old texts until it is built again.
  auto add = [&out](const char* key, HomeIcon icon, const char* title, const char* subtitle,
                    std::function<void(QWidget*)> action) {
    out.push_back({QString::fromLatin1(key), icon, localize(title), localize(subtitle), std::move(action)});
  };
  // Only prepares an action: the id and arguments are copied into it, and the route is looked up
  // in the table when the user clicks.
  auto open = [c](const char* id, RouteArgs args = {}) {
    return [c, id = QString::fromLatin1(id), args](QWidget* context) { routeTable().open(context, id, *c, args); };
  };

  // The atlas opens on its people tab (0) or its map (3).
  if (has("atlas/hub"))
    add("study-tool-atlas", HomeIcon::people, "인물·지명·연표", "사람·장소·사건과 가족 관계, 나오는 절",
        open("atlas/hub", {{}, {{QStringLiteral("tab"), 0}}}));
  if (has("search/topical-index"))
    add("study-tool-topics", HomeIcon::tag, "주제 성구 사전", "믿음·기도·아브라함 같은 주제로 모은 말씀 (Lumo)",
        open("search/topical-index"));
  if (has("atlas/hub"))
    add("study-tool-map", HomeIcon::globe, "성경 지도", "인터넷 없이 보는 지도, 지명을 누르면 자세히",
        open("atlas/hub", {{}, {{QStringLiteral("tab"), 3}}}));
  // The current verse across the installed versions: the flashed verse, else the chapter's first.
  if (has("reader/version-compare"))
    add("study-tool-compare", HomeIcon::swapArrows, "역본 비교", "지금 절을 받아 둔 모든 역본으로", [c](QWidget* w) {
      // The position is read at the click, not when the list is built, so the user may have moved
      // on in between. With flashVerse 16 the route gets the verses [16]; with none flashed it
      // gets [1].
      const auto& reader = c->state<ReaderState>();
      const QVariantMap values{{QStringLiteral("book"), reader.book},
                               {QStringLiteral("chapter"), reader.chapter},
                               {QStringLiteral("verses"), QVariantList{reader.flashVerse.value_or(1)}}};
      routeTable().open(w, QStringLiteral("reader/version-compare"), *c, {{}, values});
    });
  // One original-text Bible is enough: the entry appears when either book 1 or book 40 has one.
  const bool grammar = originalTextBibleForBook(controller, 1) || originalTextBibleForBook(controller, 40);
  if (grammar && has("original/grammar-search"))
    add("study-tool-grammar", HomeIcon::searchDocument, "원어 문법 검색", "부정과거 명령법, 히필 완료처럼 형태로 찾기",
        open("original/grammar-search"));
  // Needs both an installed lexicon and the screen's route. Several lexicons still give one entry,
  // unlike the library and vocabulary loops below, which add one per module.
  if (!modulesOfKind(controller, "lexicon").empty() && has("original/lexicon"))
    add("study-tool-lexicon", HomeIcon::globe, "원어 사전", "스트롱 번호·원어·뜻으로 찾기", open("original/lexicon"));
  if (!modulesOfKind(controller, "dictionary").empty() && has("dictionary/screen"))
    add("study-tool-dictionary", HomeIcon::abc, "사전", "성경 사전·영한 사전", open("dictionary/screen"));
  // A module's own screen takes its id as the route's text.
  if (has("articles/library")) {
    for (const InstalledModule& module : modulesOfKind(controller, "library")) {
      // Copied because the list being looped over is a temporary that ends with the loop, while
      // the action needs the id at the click. The id also keeps the keys apart: modules "a" and
      // "b" give "study-tool-library-a" and "study-tool-library-b".
      const QString id = module.id;
      out.push_back({QStringLiteral("study-tool-library-") + id, HomeIcon::book,
                     moduleEntryTitle(controller, id, "서고"),
                     localize("분류·제목별로 모은 글, 글 속 성경 구절을 눌러 보기"),
                     [c, id](QWidget* w) { routeTable().open(w, QStringLiteral("articles/library"), *c, {id, {}}); }});
    }
  }
  if (has("learning/chapter-vocabulary")) {
    for (const InstalledModule& module : modulesOfKind(controller, "vocab")) {
      const QString id = module.id;
      const CatalogueEntry* entry = catalogueEntry(controller, id);
      // A module without a catalogue entry counts as not Chinese and gets the BSB subtitle.
      const bool chinese = entry && entry->language == QLatin1String("zh");
      out.push_back({QStringLiteral("study-tool-vocab-") + id, HomeIcon::abc,
                     moduleEntryTitle(controller, id, "성경 단어장"),
                     chinese ? localize("화합본 장마다 중요한 단어·성어, 병음, 문제 풀기")
                             : localize("BSB 장마다 중요한 단어·숙어, 예문, 문제 풀기"),
                     [c, id](QWidget* w) {
                       routeTable().open(w, QStringLiteral("learning/chapter-vocabulary"), *c,
                                         {id, {{QStringLiteral("start"), 0}}});
                     }});
    }
  }
  if (routes.has(sectionRoute(Section::language), controller))
    add("study-tool-language", HomeIcon::bubbles, "언어 학습",
        "성경으로 배우는 영어·중국어: 장별 단어장, 낱말 카드, 빈칸 채우기", [c](QWidget* w) {
          // Pushed pages are popped first, as they would otherwise still cover the section being
          // switched to. setSection works from the controller, so it does not need the page that
          // held the clicked widget.
          popToFirstPage(w);
          setSection(*c, Section::language);
        });
  if (has("reader/book-page"))
    add("study-tool-book-page", HomeIcon::book, "책 모양으로 보기", "2단 성경, 책장 넘기기, 손글씨",
        open("reader/book-page"));
  // Reading aloud is the action's: offered only while it can read.
  if (const AppAction* listen = actionTable().find(QStringLiteral("action-listen"));
      listen && listen->trigger && (!listen->available || listen->available(controller)))
    add("study-tool-listen", HomeIcon::headphones, "소리 내어 읽기", "지금 장을 읽어 주고 다음 장으로",
        [c](QWidget* w) {
          // The Bible section is chosen before reading starts. The action is found again by its
          // name, so the pointer `listen` is not kept beyond the building of the list.
          setSection(*c, Section::bible);
          actionTable().trigger(QStringLiteral("action-listen"), w, sharedControllerOf(*c));
        });
  if (has("notes/editor"))
    add("study-tool-sermon", HomeIcon::speaker, "설교 준비", "노트를 슬라이드로, 구절 채운 원고로",
        open("notes/editor"));
  if (has("plans/pane") && !modulesOfKind(controller, "plan").empty())
    add("study-tool-plans", HomeIcon::calendar, "읽기표", "오늘 읽을 곳과 진도", open("plans/pane"));
  // Added without a condition, so the list is never empty. The action returns nothing, so spawn
  // starts the sheet's coroutine and the click does not wait for it.
  add("study-tool-screen-sets", HomeIcon::grid, "화면 묶음", "자주 쓰는 역본·나란히 보기를 저장",
      [c](QWidget* w) { spawn(showScreenSetsSheet(w, *c)); });
  return out;
}

StudyToolLinks::StudyToolLinks(AppController& controller, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("study-tool-links"));
  auto* flow = new FlowLayout(this, 8, 8);
  flow->setContentsMargins(0, 0, 0, 0);
  const auto& theme = currentTheme();
  for (StudyToolEntry& entry : studyToolEntries(controller)) {
    auto* chip = new QToolButton(this);
    // The entry's key becomes the object name, which is why keys have to differ within one list.
    chip->setObjectName(entry.key);
    chip->setAutoRaise(true);
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    chip->setIcon(homeIcon(entry.icon, false, theme.scheme.primary, 18));
    chip->setIconSize(QSize(18, 18));
    // Qt reads a single & in a button's text as a shortcut marker and hides it. A title "Q & A" is
    // set as "Q && A" and drawn as "Q & A". The replacement works on a copy, leaving the entry's
    // title as it was.
    chip->setText(QString(entry.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    chip->setToolTip(entry.subtitle);
    chip->setCursor(Qt::PointingHandCursor);
    // The action is moved out because the entry ends with the loop. The chip is both the
    // connection's context and the widget handed to the action, so the connection ends when the
    // chip is destroyed.
    connect(chip, &QToolButton::clicked, chip, guarded([chip, action = std::move(entry.action)] {
              if (action) action(chip);
            }));
    flow->addWidget(chip);
  }
}

}  // namespace tarvene
