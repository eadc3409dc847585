#include "reader/ui/reader_screens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "notes/note_links.h"
#include "original/original_links.h"
#include "reader/bookpage/book_page_view.h"
#include "reader/ui/reader_host.h"
#include "reader/ui/reader_icons.h"
#include "reader/views/version_compare_page.h"
#include "search/search_links.h"
#include "speech/speech_controller.h"
#include "study/study_links.h"

namespace tarvene {

// These pages hold nothing typed: each is made again when the UI language changes.

QWidget* makeVersionComparePage(AppController& controller, int book, int chapter, std::vector<int> verses) {
  return retranslatedPage([&controller, book, chapter, verses]() -> QWidget* {
    return new VersionComparePage(controller, book, chapter, verses);
  });
}

QWidget* makeBookPageView(AppController& controller) {
  return retranslatedPage([&controller]() -> QWidget* { return new BookPageView(controller); });
}

QWidget* makeCommentaryPage(AppController& controller) {
  return retranslatedPage([&controller] {
    if (const auto& pane = studyLinks().commentaryPane)
      if (QWidget* page = pane(controller)) return page;
    return placeholderScreen(localize("주석"));
  });
}

QWidget* makeSearchPage(AppController& controller, const QString& query) {
  return retranslatedPage([&controller, query] {
    if (const auto& search = searchLinks().searchPage)
      if (QWidget* page = search(controller, query)) return page;
    return placeholderScreen(localize("검색"));
  });
}

QWidget* makeVerseWordSheet(AppController& controller, int book, int chapter, int verse) {
  return retranslatedPage([&controller, book, chapter, verse] {
    if (const auto& sheet = originalLinks().verseWordSheet)
      if (QWidget* page = sheet(controller, book, chapter, verse)) return page;
    return placeholderScreen(localize("원어"));
  });
}

QWidget* makeChapterMapView(AppController& controller) {
  return retranslatedPage([&controller] {
    if (const auto& map = studyLinks().chapterMapView)
      if (QWidget* page = map(controller)) return page;
    return placeholderScreen(localize("이 장 지도"));
  });
}

QWidget* makeNoteEditorPage(AppController& controller, const Note& note) {
  if (const auto& editor = noteLinks().noteEditorPage)
    if (QWidget* page = editor(controller, note)) return page;
  return placeholderScreen(noteDisplayTitle(note));
}

QWidget* makeStudyPane(AppController& controller, std::function<void()> onClose) {
  const auto& pane = studyLinks().studyPane;
  return pane ? pane(controller, std::move(onClose)) : nullptr;
}

namespace {

QWidget* studyPanePage(AppController& controller) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("study-pane-page"));
  page->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  QPointer<QWidget> self(page);
  if (QWidget* pane = makeStudyPane(controller, [self] {
        if (self) closePage(self);
      }))
    column->addWidget(pane);
  return page;
}

}  // namespace

QWidget* makeStudyPanePage(AppController& controller) {
  return retranslatedPage([&controller] { return studyPanePage(controller); });
}

void openListenDialog(QWidget* context, AppController& controller) {
  if (speechController(controller).current) {
    stopListening(controller);
    return;
  }
  openPage(context, placeholderScreen(localize("소리 내어 읽기")));
}

}  // namespace tarvene
