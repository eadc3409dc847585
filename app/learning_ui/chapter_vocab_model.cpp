/*
 * Works out, without a window, which of a chapter's words and idioms are shown, which chapter lies
 * before or after, and what the printed table holds. The word filter and the star text both go
 * through levelStarCount, so they agree on how levels are grouped. The chapter steps rely on book
 * ids that run from 1 without gaps.
 */
#include "learning_ui/chapter_vocab_model.h"

#include <algorithm>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "reader/data/book_list.h"
#include "reader/reader_state.h"

namespace tarvene {

std::optional<int> levelStarCount(const std::optional<QString>& level) {
  if (!level) return std::nullopt;
  if (*level == QStringLiteral("기초") || *level == QStringLiteral("중급")) return 1;
  if (*level == QStringLiteral("고급")) return 2;
  if (*level == QStringLiteral("심화")) return 3;
  return std::nullopt;
}

QString levelStars(const std::optional<QString>& level) {
  const auto stars = levelStarCount(level);
  return stars ? QString(*stars, QChar(0x2605)) : QString();
}

QColor vocabLevelColor(const QString& level) {
  if (level == QStringLiteral("기초")) return QColor(0x00, 0x7A, 0xFF);
  if (level == QStringLiteral("중급")) return QColor(0x34, 0xC7, 0x59);
  if (level == QStringLiteral("고급")) return QColor(0xFF, 0x95, 0x00);
  return QColor(0xAF, 0x52, 0xDE);
}

std::vector<ChapterVocabItem> shownVocabWords(const std::vector<ChapterVocabItem>& items, const StarLevels& levels) {
  const auto chosen = [&levels](int level) { return std::find(levels.begin(), levels.end(), level) != levels.end(); };
  // Words without a star level pass only while the filter is fully open. With levels {1, 3} a "중급"
  // word stays, while a "고급" word and one without a level are dropped; with no level chosen
  // nothing passes.
  const bool all = chosen(1) && chosen(2) && chosen(3);
  std::vector<ChapterVocabItem> out;
  for (const ChapterVocabItem& item : items) {
    if (item.kind != QLatin1String("w")) continue;
    const auto stars = levelStarCount(item.level);
    if (stars ? chosen(*stars) : all) out.push_back(item);
  }
  return out;
}

std::vector<ChapterVocabItem> shownVocabIdioms(const std::vector<ChapterVocabItem>& items) {
  std::vector<ChapterVocabItem> out;
  for (const ChapterVocabItem& item : items)
    if (item.kind != QLatin1String("w")) out.push_back(item);
  return out;
}

namespace {

// A book missing from the list and one listed with no chapters both count one, so a step back
// never lands on chapter 0.
int chaptersOfBook(const std::vector<BookInfo>& books, int book) {
  for (const BookInfo& info : books)
    if (info.id == book) return std::max(1, info.chapters);
  return 1;
}

bool listHasBook(const std::vector<BookInfo>& books, int book) {
  return std::any_of(books.begin(), books.end(), [book](const BookInfo& info) { return info.id == book; });
}

}  // namespace

std::optional<VocabChapter> previousVocabChapter(const std::vector<BookInfo>& books, int book, int chapter) {
  if (chapter > 1) return VocabChapter{book, chapter - 1};
  // The step back lands on the last chapter of the book before: from book 2 chapter 1, with 50
  // chapters in book 1, it gives book 1 chapter 50.
  if (book > 1 && listHasBook(books, book - 1)) return VocabChapter{book - 1, chaptersOfBook(books, book - 1)};
  return std::nullopt;
}

std::optional<VocabChapter> nextVocabChapter(const std::vector<BookInfo>& books, int book, int chapter) {
  if (chapter < chaptersOfBook(books, book)) return VocabChapter{book, chapter + 1};
  // The size of the list serves as the number of the last book: with 66 books, the last chapter of
  // book 65 leads to book 66 chapter 1, and the last chapter of book 66 leads nowhere.
  if (book < static_cast<int>(books.size())) return VocabChapter{book + 1, 1};
  return std::nullopt;
}

QString vocabPageTitle(AppController& controller, const VocabModule& module) {
  if (auto title = vocabModuleTitle(module, contentLanguageCode(controller)); title && !title->isEmpty()) return *title;
  return localize("성경 단어장");
}

QString vocabBookName(AppController& controller, int book) {
  if (const auto info = bookInfo(controller, book); info && !info->name.isEmpty()) return info->name;
  return QString::number(book);
}

PrintTable extractedWordsTable(const QString& moduleTitle, const QString& bookName, int chapter,
                               const StarLevels& levels, const std::vector<ChapterVocabItem>& picked, bool printMeaning,
                               const std::optional<QString>& attribution) {
  PrintTable table;
  table.title = localize("성경 단어장");
  QStringList stars;
  for (int level : levels) stars << QString(level, QChar(0x2605));
  table.description = moduleTitle + QStringLiteral(" · ") + bookName + QLatin1Char(' ') + QString::number(chapter) +
                      QStringLiteral(" · ") + stars.join(QStringLiteral(" / "));
  table.headers << localize("단어");
  // Headers and rows must grow by the same condition: three columns with meanings, one without. A
  // missing pronunciation becomes an empty cell below, which keeps the meaning in the third
  // column.
  if (printMeaning) table.headers << localize("발음") << localize("뜻");
  for (const ChapterVocabItem& item : picked) {
    QStringList row{item.term};
    if (printMeaning) row << item.ipa.value_or(QString()) << item.ko;
    table.rows.push_back(row);
  }
  table.footer = attribution.value_or(QString());
  return table;
}

}  // namespace tarvene
