#pragma once
// What the chapter vocabulary page computes from a chapter's items without a
// window: the star levels and their filter, the steps to the chapter before
// and after, the module's title and the printed word table.
#include <QColor>
#include <QString>
#include <optional>
#include <vector>

#include "core/ui/print_service.h"
#include "learning/vocab_module.h"
#include "reader/data/core_module.h"

namespace tarvene {

class AppController;

// "기초" and "중급" are ★, "고급" ★★, "심화" ★★★; any other level, or none, has no star level.
std::optional<int> levelStarCount(const std::optional<QString>& level);
// "★" repeated for the item's star level; empty without one.
QString levelStars(const std::optional<QString>& level);
// The level chip's colour: "기초" blue, "중급" green, "고급" orange, any other purple.
QColor vocabLevelColor(const QString& level);

// The star levels chosen, in the order they were chosen (initially 1, 2, 3).
using StarLevels = std::vector<int>;
// The words (kind "w") the levels let through: one with a star level while its
// level is chosen, one without only while all three are.
std::vector<ChapterVocabItem> shownVocabWords(const std::vector<ChapterVocabItem>& items, const StarLevels& levels);
// Every item that is not a word; idioms have no level filter.
std::vector<ChapterVocabItem> shownVocabIdioms(const std::vector<ChapterVocabItem>& items);

struct VocabChapter {
  int book = 0;
  int chapter = 0;
  bool operator==(const VocabChapter&) const = default;
};
// The chapter before and after, across books; a book missing from the list
// counts one chapter. None at the Bible's first and last chapter.
std::optional<VocabChapter> previousVocabChapter(const std::vector<BookInfo>& books, int book, int chapter);
std::optional<VocabChapter> nextVocabChapter(const std::vector<BookInfo>& books, int book, int chapter);

// The module's title in the content language, else Korean, else "성경 단어장".
QString vocabPageTitle(AppController& controller, const VocabModule& module);
// The book's name from the book list, else its number.
QString vocabBookName(AppController& controller, int book);

// The printed list: the words picked, with their pronunciation and meaning
// when those are printed too; the description names the module, the chapter
// and the chosen star levels.
PrintTable extractedWordsTable(const QString& moduleTitle, const QString& bookName, int chapter,
                               const StarLevels& levels, const std::vector<ChapterVocabItem>& picked, bool printMeaning,
                               const std::optional<QString>& attribution);

}  // namespace tarvene
