#include "home/study_tools.h"

#include <QToolButton>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/flow_layout.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "home/home_frame.h"
#include "home/home_links.h"
#include "home/screen_sets_sheet.h"
#include "modules/module_catalogue.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "notes/note_links.h"
#include "reader/data/original_text_bible.h"
#include "reader/reader_state.h"
#include "reader/views/version_compare_page.h"

namespace tarvene {

namespace {

bool hasDestination(HomeDestination destination) {
  const auto& factories = destinationFactories();
  const auto it = factories.find(destination);
  return it != factories.end() && it->second;
}

std::vector<InstalledModule> modulesOfKind(AppController& controller, const char* kind) {
  if (!controller.moduleManager) return {};
  return controller.moduleManager->installedModulesOfKind(QString::fromLatin1(kind));
}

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
  const StudyScreenLinks& screens = studyScreenLinks();
  AppController* c = &controller;
  std::vector<StudyToolEntry> out;
  auto add = [&out](const char* key, HomeIcon icon, const char* title, const char* subtitle,
                    std::function<void(QWidget*)> action) {
    out.push_back({QString::fromLatin1(key), icon, localize(title), localize(subtitle), std::move(action)});
  };
  auto destination = [](HomeDestination d) { return [d](QWidget* context) { pushDestination(context, d); }; };

  if (screens.openAtlas)
    add("study-tool-atlas", HomeIcon::people, "인물·지명·연표", "사람·장소·사건과 가족 관계, 나오는 절",
        [c](QWidget* w) { studyScreenLinks().openAtlas(w, *c, 0); });
  if (hasDestination(HomeDestination::topicalIndex))
    add("study-tool-topics", HomeIcon::tag, "주제 성구 사전", "믿음·기도·아브라함 같은 주제로 모은 말씀 (Lumo)",
        destination(HomeDestination::topicalIndex));
  if (screens.openAtlas)
    add("study-tool-map", HomeIcon::globe, "성경 지도", "인터넷 없이 보는 지도, 지명을 누르면 자세히",
        [c](QWidget* w) { studyScreenLinks().openAtlas(w, *c, 3); });
  // The current verse across the installed versions: the flashed verse, else the chapter's first.
  add("study-tool-compare", HomeIcon::swapArrows, "역본 비교", "지금 절을 받아 둔 모든 역본으로", [c](QWidget* w) {
    const auto& reader = c->state<ReaderState>();
    pushPage(w, new VersionComparePage(*c, reader.book, reader.chapter, {reader.flashVerse.value_or(1)}));
  });
  const bool grammar = originalTextBibleForBook(controller, 1) || originalTextBibleForBook(controller, 40);
  if (grammar && hasDestination(HomeDestination::grammarSearch))
    add("study-tool-grammar", HomeIcon::searchDocument, "원어 문법 검색", "부정과거 명령법, 히필 완료처럼 형태로 찾기",
        destination(HomeDestination::grammarSearch));
  if (!modulesOfKind(controller, "lexicon").empty() && hasDestination(HomeDestination::originalLexicon))
    add("study-tool-lexicon", HomeIcon::globe, "원어 사전", "스트롱 번호·원어·뜻으로 찾기",
        destination(HomeDestination::originalLexicon));
  if (!modulesOfKind(controller, "dictionary").empty() && hasDestination(HomeDestination::dictionary))
    add("study-tool-dictionary", HomeIcon::abc, "사전", "성경 사전·영한 사전",
        destination(HomeDestination::dictionary));
  if (screens.openArticleLibrary) {
    for (const InstalledModule& module : modulesOfKind(controller, "library")) {
      const QString id = module.id;
      out.push_back({QStringLiteral("study-tool-library-") + id, HomeIcon::book,
                     moduleEntryTitle(controller, id, "서고"),
                     localize("분류·제목별로 모은 글, 글 속 성경 구절을 눌러 보기"),
                     [c, id](QWidget* w) { studyScreenLinks().openArticleLibrary(w, *c, id); }});
    }
  }
  if (screens.openChapterVocabulary) {
    for (const InstalledModule& module : modulesOfKind(controller, "vocab")) {
      const QString id = module.id;
      const CatalogueEntry* entry = catalogueEntry(controller, id);
      const bool chinese = entry && entry->language == QLatin1String("zh");
      out.push_back({QStringLiteral("study-tool-vocab-") + id, HomeIcon::abc,
                     moduleEntryTitle(controller, id, "성경 단어장"),
                     chinese ? localize("화합본 장마다 중요한 단어·성어, 병음, 문제 풀기")
                             : localize("BSB 장마다 중요한 단어·숙어, 예문, 문제 풀기"),
                     [c, id](QWidget* w) { studyScreenLinks().openChapterVocabulary(w, *c, id, 0); }});
    }
  }
  if (sectionPageFactories().contains(Section::language) && sectionPageFactories().at(Section::language))
    add("study-tool-language", HomeIcon::bubbles, "언어 학습",
        "성경으로 배우는 영어·중국어: 장별 단어장, 낱말 카드, 빈칸 채우기", [c](QWidget* w) {
          popToFirstPage(w);
          setSection(*c, Section::language);
        });
  if (hasDestination(HomeDestination::bookPage))
    add("study-tool-book-page", HomeIcon::book, "책 모양으로 보기", "2단 성경, 책장 넘기기, 손글씨",
        destination(HomeDestination::bookPage));
  if (screens.startListening)
    add("study-tool-listen", HomeIcon::headphones, "소리 내어 읽기", "지금 장을 읽어 주고 다음 장으로",
        [c](QWidget* w) {
          setSection(*c, Section::bible);
          studyScreenLinks().startListening(w, *c);
        });
  // The frame always has a new-note destination; the editor behind it may still be missing.
  if (hasDestination(HomeDestination::newNote) && noteLinks().noteEditorPage)
    add("study-tool-sermon", HomeIcon::speaker, "설교 준비", "노트를 슬라이드로, 구절 채운 원고로",
        destination(HomeDestination::newNote));
  if (screens.openPlans && !modulesOfKind(controller, "plan").empty())
    add("study-tool-plans", HomeIcon::calendar, "읽기표", "오늘 읽을 곳과 진도",
        [c](QWidget* w) { studyScreenLinks().openPlans(w, *c); });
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
    chip->setObjectName(entry.key);
    chip->setAutoRaise(true);
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    chip->setIcon(homeIcon(entry.icon, false, theme.scheme.primary, 18));
    chip->setIconSize(QSize(18, 18));
    chip->setText(QString(entry.title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    chip->setToolTip(entry.subtitle);
    chip->setCursor(Qt::PointingHandCursor);
    connect(chip, &QToolButton::clicked, chip, guarded([chip, action = std::move(entry.action)] {
              if (action) action(chip);
            }));
    flow->addWidget(chip);
  }
}

}  // namespace tarvene
