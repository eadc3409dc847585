// The program's search host: the reader's book list, references and
// navigation, the module registry's Bibles, and the app's messenger.
#include <QPointer>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/snackbar.h"
#include "search/search_host.h"
#include "search/search_version.h"
#include "speech/speech_controller.h"

#ifdef TARVENE_SEARCH_WITH_READER
#include "reader/data/book_list.h"
#include "reader/data/navigation.h"
#include "reader/data/reader_modules.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#define TARVENE_SEARCH_HAS_READER 1
#endif

namespace tarvene {

namespace {

class ControllerSearchHost final : public SearchHost {
 public:
  explicit ControllerSearchHost(AppController& controller) : controller_(&controller) {}

  std::vector<BibleLabel> installedBibles() override {
    std::vector<BibleLabel> labels;
#ifdef TARVENE_SEARCH_HAS_READER
    if (!controller_) return labels;
    const QString lang = uiLangCode(uiLang());
    for (const InstalledModule& module : installedModulesOfKind(*controller_, QStringLiteral("bible"))) {
      BibleLabel label{module.id, module.id, module.language.value_or(QString())};
      if (const auto path = bibleFilePath(module.id)) {
        try {
          const auto version = SearchVersion::open(*path);
          label.title = version->titleIn(lang);
          if (!version->language.isEmpty()) label.language = version->language;
        } catch (const std::exception&) {
          // A broken file still shows under its id; opening it reports the error.
        }
      }
      labels.push_back(label);
    }
#endif
    return labels;
  }

  std::optional<QString> currentBibleId() override {
#ifdef TARVENE_SEARCH_HAS_READER
    if (controller_) {
      const auto& version = controller_->state<ReaderState>().currentVersion;
      if (version) return version->id;
    }
#endif
    return std::nullopt;
  }

  std::optional<QString> bibleFilePath(const QString& id) override {
#ifdef TARVENE_SEARCH_HAS_READER
    if (!controller_) return std::nullopt;
    const auto module = installedModule(*controller_, id);
    if (!module || module->type != QLatin1String("bible")) return std::nullopt;
    return installedModuleFile(*controller_, *module);
#else
    Q_UNUSED(id);
    return std::nullopt;
#endif
  }

  QString contentLanguage() override {
#ifdef TARVENE_SEARCH_HAS_READER
    if (controller_) return contentLanguageCode(*controller_);
#endif
    return uiLangCode(uiLang());
  }

  std::vector<SearchBook> books() override {
    std::vector<SearchBook> books;
#ifdef TARVENE_SEARCH_HAS_READER
    if (!controller_) return books;
    for (const BookInfo& b : controller_->state<ReaderState>().books) {
      books.push_back({b.id, b.osis, b.name, b.abbreviation});
    }
#endif
    return books;
  }

  std::optional<SearchRef> parseVerseRef(const QString& text) override {
#ifdef TARVENE_SEARCH_HAS_READER
    if (!controller_) return std::nullopt;
    if (const auto ref = tarvene::parseVerseRef(*controller_, text)) {
      return SearchRef{ref->book, ref->chapter, ref->verse, ref->verseEnd};
    }
#else
    Q_UNUSED(text);
#endif
    return std::nullopt;
  }

  void openInReader(const std::optional<QString>& bibleId, int book, int chapter,
                    std::optional<int> verse) override {
#ifdef TARVENE_SEARCH_HAS_READER
    if (!controller_) return;
    const auto current = currentBibleId();
    if (bibleId && current != bibleId) {
      // The reader shows the Bible that was searched.
      openBibleVersion(*controller_, *bibleId);
      controller_->changeHook();
    }
    goToChapter(*controller_, book, chapter, verse);
#else
    Q_UNUSED(bibleId);
    Q_UNUSED(book);
    Q_UNUSED(chapter);
    Q_UNUSED(verse);
#endif
  }

  std::vector<std::pair<int, int>> recentPlaces() override {
#ifdef TARVENE_SEARCH_HAS_READER
    if (controller_) return tarvene::recentPlaces(*controller_);
#endif
    return {};
  }

  QString languageName(const QString& code) override { return languageDisplayName(code); }

  void printTable(QWidget*, const PrintTableRequest&) override {
    // The print service is not part of this build yet.
    appMessenger().show(localize("인쇄 화면을 열지 못했습니다: {0}", {localize("인쇄 서비스를 쓸 수 없습니다.")}));
  }

 private:
  QPointer<AppController> controller_;
};

}  // namespace

std::shared_ptr<SearchHost> controllerSearchHost(AppController& controller) {
  return std::make_shared<ControllerSearchHost>(controller);
}

}  // namespace tarvene
