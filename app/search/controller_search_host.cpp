// The program's search host: the reader's book list, references and
// navigation, the module registry's Bibles, and the app's messenger.
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <exception>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/ui/print_service.h"
#include "core/l10n/localize.h"
#include "core/ui/snackbar.h"
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_modules.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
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
  explicit ControllerSearchHost(AppController& controller) : controller_(&controller) { rememberTopicsFile(); }

  // The search asks on its worker, the start panel on the event loop. Only the
  // event loop may read the registry and the controller's index, so the worker
  // opens a connection of its own on the file the event loop last saw; the
  // start panel reads the controller's index itself.
  std::unique_ptr<SearchTopics> openTopics() override {
    if (controller_ && QThread::currentThread() == controller_->thread()) {
      rememberTopicsFile();
      std::shared_ptr<TopicalIndex> index;
      try {
        index = openTopicalIndex(*controller_);
      } catch (const std::exception&) {
        // An unreadable index gives the panel no topics; its own screen reports it.
      }
      if (!index) return nullptr;
      return std::make_unique<TopicalIndexFile>(std::move(index));
    }
    QString path;
    {
      QMutexLocker lock(&topicsMutex_);
      path = topicsFile_;
    }
    if (path.isEmpty()) return nullptr;
    return std::make_unique<TopicalIndexFile>(TopicalIndex::open(path));
  }


  std::vector<BibleLabel> installedBibles() override {
    std::vector<BibleLabel> labels;
    if (!controller_) return labels;
    rememberTopicsFile();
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

  void openInReader(const std::optional<QString>& bibleId, int book, int chapter,
                    std::optional<int> verse) override {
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
  class TopicalIndexFile final : public SearchTopics {
   public:
    explicit TopicalIndexFile(std::shared_ptr<TopicalIndex> index) : index_(std::move(index)) {}
    std::vector<Topic> searchTopics(const QString& text, int limit) override {
      return tarvene::searchTopics(*index_, text, limit);
    }
    std::vector<TopicRef> topicRefs(int topicId) override {
      std::vector<TopicRef> refs;
      for (const TopicLine& line : topicLines(*index_, topicId)) refs.insert(refs.end(), line.refs.begin(), line.refs.end());
      return refs;
    }

   private:
    std::shared_ptr<TopicalIndex> index_;
  };

  void rememberTopicsFile() {
    QString path;
    try {
      if (controller_) {
        if (const auto index = openTopicalIndex(*controller_)) path = index->database().path();
      }
    } catch (const std::exception&) {
      // An unreadable index gives the search no topics; its own screen reports it.
    }
    QMutexLocker lock(&topicsMutex_);
    topicsFile_ = path;
  }

  QPointer<AppController> controller_;
  QMutex topicsMutex_;
  QString topicsFile_;
};

}  // namespace

std::shared_ptr<SearchHost> controllerSearchHost(AppController& controller) {
  return std::make_shared<ControllerSearchHost>(controller);
}

}  // namespace tarvene
