#pragma once
// The core module on the controller: the book list in the content language,
// the book-name index and the references and labels built on them.
#include <QString>
#include <optional>
#include <vector>

#include "reader/data/core_module.h"
#include "reader/data/reader_modules.h"
#include "reader/data/verse_ref.h"

namespace tarvene {

class AppController;

// (Re)opens the installed "core" module and reads its languages and book list.
// Without one, nothing is opened and the book list stays as it was.
void openCoreModule(AppController& controller);
// Drops the name caches and re-reads the book list in the content language
// (after the UI language changed); does not notify.
void reloadBookList(AppController& controller);
// Drops the caches built from book names.
void dropBookNameCaches(AppController& controller);

// "ko", "zh" (only when the core module has Chinese names) or "en".
QString contentLanguageCode(AppController& controller);
std::optional<BookInfo> currentBookInfo(AppController& controller);
std::optional<BookInfo> bookInfo(AppController& controller, int book);
std::vector<InstalledModule> installedFontModules(AppController& controller);

// Names in English, Korean and the content language, built on first use.
const BookNameIndex& bookNameIndex(AppController& controller);
ChapterCounts chapterCounts(AppController& controller);
std::optional<VerseRef> parseVerseRef(AppController& controller, const QString& text);
std::vector<FoundVerseRef> findVerseRefsInText(AppController& controller, const QString& text);
// "<book name> <chapter>:<verse>", the book number standing in for a book the
// list lacks.
QString verseRefLabel(AppController& controller, int book, int chapter, int verse);

}  // namespace tarvene
