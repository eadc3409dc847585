#include "study/study_setup.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/routes.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"
#include "atlas/facts_module.h"
#include "study/study_links.h"
#include "study/ui/article_library_page.h"
#include "study/ui/chapter_summaries.h"
#include "study/ui/commentary_pane.h"
#include "study/ui/verse_people_panel.h"
#include "study/ui/verse_study_pane.h"

namespace tarvene {

void linkStudy(AppComposition&) {
  // The pane beside the reader's text, embedded by the reader (its own close
  // action hides it there).
  routeTable().add({QStringLiteral("study/side-pane"),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                      return new VerseStudyPane(*c, {});
                    },
                    {}});
  // The pane alone on a page of its own, closed by the pane's close action.
  routeTable().add({QStringLiteral("study/pane"),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs&) -> QWidget* {
                      auto* page = new QWidget;
                      page->setObjectName(QStringLiteral("study-pane-page"));
                      page->setAutoFillBackground(true);
                      auto* column = new QVBoxLayout(page);
                      column->setContentsMargins(0, 0, 0, 0);
                      QPointer<QWidget> self(page);
                      // Made in its page: moved there afterwards, the pane would be styled twice.
                      column->addWidget(new VerseStudyPane(
                          *c,
                          [self] {
                            if (self) closePage(self);
                          },
                          page));
                      return page;
                    },
                    {}});
  // The reader's chapter in the chosen commentary (value "verse": opened at that verse's notes).
  routeTable().add({QStringLiteral("commentary/pane"),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs& args) -> QWidget* {
                      const QVariant verse = args.values.value(QStringLiteral("verse"));
                      return new CommentaryPane(c, verse.isValid() ? std::optional<int>(verse.toInt()) : std::nullopt);
                    },
                    {}});
  // A book's chapter summaries (value "book", else the reader's book).
  routeTable().add({QStringLiteral("study/chapter-summaries"),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs& args) -> QWidget* {
                      const int book =
                          args.values.value(QStringLiteral("book"), c->state<ReaderState>().book).toInt();
                      return new ChapterSummarySheet(c, book);
                    },
                    {}});
  studyLinks().chapterSummaryTile = [](AppController& controller, int book, int chapter) {
    return chapterSummaryTileFor(controller, book, chapter);
  };
  // The article library; the text names the library to open first.
  routeTable().add({QStringLiteral("articles/library"),
                    [](const std::shared_ptr<AppController>& c, const RouteArgs& args) -> QWidget* {
                      return new ArticleLibraryPage(c, args.text.isEmpty() ? std::nullopt
                                                                           : std::optional<QString>(args.text));
                    },
                    {}});
  // Whether the people-and-places sections have data to show, and the panel
  // that shows them (the chapter map is a screen of the atlas).
  studyLinks().hasFactsModule = [](AppController& controller) { return hasFactsModule(controller); };
  studyLinks().versePeoplePanel = makeVersePeoplePanel;
}

}  // namespace tarvene
