/*
 * Keeps the core module, its book list and the index of book names in the controller's
 * ReaderState, and answers lookups from them. Opening the module or reloading the list fills the
 * books in the content language; the name index is built by the first lookup that needs it and
 * dropped at both of those points. Parsing and finding references pass that index and the chapter
 * counts on to the overloads that take them as arguments.
 */
#include "reader/data/book_list.h"

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "reader/reader_state.h"

namespace tarvene {

namespace {
const QString kCoreId = QStringLiteral("core");
}

void dropBookNameCaches(AppController& controller) { controller.state<ReaderState>().bookNameIndex.reset(); }

// The old module is closed and forgotten before the new one is looked up, so a missing record or a
// failed open leaves no module, while the previous books stay in place.
void openCoreModule(AppController& controller) {
  auto& state = controller.state<ReaderState>();
  if (state.coreModule) state.coreModule->close();
  state.coreModule.reset();
  dropBookNameCaches(controller);

  const auto record = installedModule(controller, kCoreId);
  if (!record) return;
  auto core = CoreModule::open(installedModuleFile(controller, *record));
  state.coreModule = core;
  // The languages must be stored before the list is read: contentLanguageCode looks for "zh" among
  // them and would otherwise judge by the previous module's set.
  state.coreBookLanguages = core->readBookLanguages();
  state.books = core->readBookList(contentLanguageCode(controller));
}

void reloadBookList(AppController& controller) {
  auto& state = controller.state<ReaderState>();
  dropBookNameCaches(controller);
  if (state.coreModule) state.books = state.coreModule->readBookList(contentLanguageCode(controller));
}

QString contentLanguageCode(AppController& controller) {
  switch (uiLang()) {
    case UiLang::ko: return QStringLiteral("ko");
    case UiLang::zh:
      if (controller.state<ReaderState>().coreBookLanguages.contains(QStringLiteral("zh"))) return QStringLiteral("zh");
      break;
    case UiLang::en: break;
  }
  return QStringLiteral("en");
}

std::optional<BookInfo> bookInfo(AppController& controller, int book) {
  for (const BookInfo& info : controller.state<ReaderState>().books) {
    if (info.id == book) return info;
  }
  return std::nullopt;
}

std::optional<BookInfo> currentBookInfo(AppController& controller) {
  return bookInfo(controller, controller.state<ReaderState>().book);
}

std::vector<InstalledModule> installedFontModules(AppController& controller) {
  return installedModulesOfKind(controller, QStringLiteral("font"));
}

const BookNameIndex& bookNameIndex(AppController& controller) {
  auto& state = controller.state<ReaderState>();
  if (!state.bookNameIndex) {
    BookNameIndex index;
    if (state.coreModule) {
      // Later merges win for a name that two languages share, so the content language goes last.
      // When it is "en" or "ko", its second merge adds no entries but makes its numbers win again.
      for (const QString& lang : {QStringLiteral("en"), QStringLiteral("ko"), contentLanguageCode(controller)}) {
        index.merge(state.coreModule->bookNamesForLanguage(lang));
      }
    }
    state.bookNameIndex = std::move(index);
  }
  return *state.bookNameIndex;
}

ChapterCounts chapterCounts(AppController& controller) {
  ChapterCounts counts;
  for (const BookInfo& info : controller.state<ReaderState>().books) counts[info.id] = info.chapters;
  return counts;
}

std::optional<VerseRef> parseVerseRef(AppController& controller, const QString& text) {
  return parseVerseRef(text, bookNameIndex(controller), chapterCounts(controller));
}

std::vector<FoundVerseRef> findVerseRefsInText(AppController& controller, const QString& text) {
  return findVerseRefsInText(text, bookNameIndex(controller), chapterCounts(controller));
}

QString verseRefLabel(AppController& controller, int book, int chapter, int verse) {
  const auto info = bookInfo(controller, book);
  return (info ? info->name : QString::number(book)) + QLatin1Char(' ') + QString::number(chapter) + QLatin1Char(':') +
         QString::number(verse);
}

}  // namespace tarvene
