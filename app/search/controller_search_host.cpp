// The program's search host: the reader's book list, references and
// navigation, the module registry's Bibles, and the app's messenger.
#include <QPointer>
#include <exception>

#include "atlas/facts_module.h"
#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/routes.h"
#include "core/ui/print_service.h"
#include "core/ui/snackbar.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_modules.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "search/facts_source.h"
#include "search/search_host.h"
#include "search/search_links.h"
#include "search/search_version.h"
#include "search/topical_index.h"
#include "search/ui/topic_views.h"
#include "speech/speech_controller.h"

namespace tarvene {

namespace {

class ControllerSearchHost final : public SearchHost {
 public:
  explicit ControllerSearchHost(AppController& controller) : controller_(&controller) {}

  // The start panel reads the controller's open index on the event loop.
  std::unique_ptr<SearchTopics> openTopics() override {
    if (!controller_) return nullptr;
    try {
      return searchTopicsOf(openTopicalIndex(*controller_));
    } catch (const std::exception&) {
      // An unreadable index gives the panel no topics; its own screen reports it.
      return nullptr;
    }
  }

  QString topicalIndexFile() override {
    if (!controller_) return {};
    try {
      if (const auto index = openTopicalIndex(*controller_)) return index->database().path();
    } catch (const std::exception&) {
      // An unreadable index gives the search no topics; its own screen reports it.
    }
    return {};
  }

  QString factsModuleFile() override { return controller_ ? tarvene::factsModuleFile(*controller_) : QString(); }

  // The start panel's people and places, only while their atlas pages are
  // part of the build: a row opens one.
  std::unique_ptr<SearchFacts> openFacts() override {
    if (!controller_ || !routeTable().has(QStringLiteral("atlas/person"), *controller_) ||
        !routeTable().has(QStringLiteral("atlas/place"), *controller_))
      return nullptr;
    const auto open = openFactsModule(*controller_);
    // An unreadable module gives the panel no names; the atlas says why.
    return open.ok() ? searchFactsOf(open.value) : nullptr;
  }
  void openPerson(QWidget* context, const QString& id) override { openRecord(context, "atlas/person", id); }
  void openPlace(QWidget* context, const QString& id) override { openRecord(context, "atlas/place", id); }

  std::vector<BibleLabel> installedBibles() override {
    std::vector<BibleLabel> labels;
    if (!controller_) return labels;
    const QString lang = uiLangCode(uiLang());
    for (const InstalledModule& module : installedModulesOfKind(*controller_, QStringLiteral("bible"))) {
      BibleLabel label{module.id, module.id, module.language.value_or(QString())};
      try {
        if (const auto path = bibleFilePath(module.id)) {
          const auto version = SearchVersion::open(*path);
          label.title = version->titleIn(lang);
          if (!version->language.isEmpty()) label.language = version->language;
        }
      } catch (const std::exception&) {
        // A broken file still shows under its id; opening it reports the error.
      }
      labels.push_back(label);
    }
    return labels;
  }

  std::optional<QString> currentBibleId() override {
    if (!controller_) return std::nullopt;
    const auto& version = controller_->state<ReaderState>().currentVersion;
    if (!version) return std::nullopt;
    return version->id;
  }

  std::optional<QString> bibleFilePath(const QString& id) override {
    if (!controller_) return std::nullopt;
    const auto module = installedModule(*controller_, id);
    if (!module || module->type != QLatin1String("bible")) return std::nullopt;
    return installedModuleFile(*controller_, *module);
  }

  QString contentLanguage() override {
    if (controller_) return contentLanguageCode(*controller_);
    return uiLangCode(uiLang());
  }

  std::vector<SearchBook> books() override {
    std::vector<SearchBook> books;
    if (!controller_) return books;
    for (const BookInfo& b : controller_->state<ReaderState>().books) {
      books.push_back({b.id, b.osis, b.name, b.abbreviation});
    }
    return books;
  }

  std::optional<SearchRef> parseVerseRef(const QString& text) override {
    if (!controller_) return std::nullopt;
    const auto ref = tarvene::parseVerseRef(*controller_, text);
    if (!ref) return std::nullopt;
    return SearchRef{ref->book, ref->chapter, ref->verse, ref->verseEnd};
  }

  void openInReader(const std::optional<QString>& bibleId, int book, int chapter, std::optional<int> verse) override {
    if (!controller_) return;
    AppController& c = *controller_;
    // The reader shows the Bible that was searched. A Bible removed since the
    // search leaves the reader's own version open instead of none.
    const bool switchVersion = bibleId && currentBibleId() != bibleId && bibleFilePath(*bibleId);
    if (switchVersion) openBibleVersion(c, *bibleId);
    goToChapter(c, book, chapter, verse);
    if (switchVersion && c.changeHook) c.changeHook();
  }

  std::vector<std::pair<int, int>> recentPlaces() override {
    if (!controller_) return {};
    return tarvene::recentPlaces(*controller_);
  }

  QString languageName(const QString& code) override { return languageDisplayName(code); }

  std::vector<StudyTool> studyTools() override {
    const auto& tools = searchLinks().studyTools;
    if (!controller_ || !tools) return {};
    return tools(*controller_);
  }

  void openTopic(QWidget* context, int topicId) override {
    if (controller_) openTopicPage(context, *controller_, topicId);
  }

  void printTable(QWidget* context, const PrintTableRequest& table) override {
    PrintTable page{table.headers, table.rows, table.description, table.title, table.footer};
    spawn(tarvene::printTable(context, std::move(page)));
  }

 private:
  void openRecord(QWidget* context, const char* route, const QString& id) {
    bool ok = false;
    const int record = id.toInt(&ok);
    if (!controller_ || !ok) return;
    RouteArgs args;
    args.values.insert(QStringLiteral("id"), record);
    routeTable().open(context, QString::fromLatin1(route), *controller_, args);
  }

  QPointer<AppController> controller_;
};

}  // namespace

std::shared_ptr<SearchHost> controllerSearchHost(AppController& controller) {
  return std::make_shared<ControllerSearchHost>(controller);
}

}  // namespace tarvene
