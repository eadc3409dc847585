#pragma once
// Article library modules (kind "library", shown as "서고"): articles sorted
// into a tree of categories, each with a date, a source address, an optional
// summary and a body in a small line mark-up, read into blocks here.
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/db/sqlite.h"

namespace tarvene {

struct Article {
  int id = 0;
  int category = 0;
  QString title, date, url;
  QString summary;  // empty when the column is null
  QString body;     // empty unless read by articleById
  bool operator==(const Article&) const = default;
};

struct ArticleCategory {
  int id = 0;
  std::optional<int> parent;  // none for a root
  QString name;
  int articleCount = 0;  // its own articles, not its sub-categories'
  bool operator==(const ArticleCategory&) const = default;
};

class ArticleLibrary {
 public:
  // Opens the file read-only; throws LocalizedError when module_info lacks
  // "id" or "title", or "title" is not a JSON object.
  static std::unique_ptr<ArticleLibrary> open(const QString& path);
  const QString& id() const { return id_; }
  const std::map<QString, QString>& titles() const { return titles_; }
  const std::optional<QString>& attribution() const { return attribution_; }
  // The title in that language, else the "ko" title, else the id.
  QString titleIn(const QString& language) const;
  void close() { db_.close(); }
  bool isOpen() const { return db_.isOpen(); }
  db::Database& database() { return db_; }

 private:
  db::Database db_;
  QString id_;
  std::map<QString, QString> titles_;
  std::optional<QString> attribution_;
};

inline constexpr int kArticleSearchLimit = 200;

// In the categories' sort order.
std::vector<ArticleCategory> libraryCategories(ArticleLibrary& library);
// Without bodies, newest first (then higher id first).
std::vector<Article> articlesInCategory(ArticleLibrary& library, int category);
std::optional<Article> articleById(ArticleLibrary& library, int id);
// Titles and bodies containing the trimmed text (LIKE, "!" escaping): title
// matches first, newest first within each group, at most 200; nothing and no
// query for a blank text.
std::vector<Article> searchArticles(ArticleLibrary& library, const QString& text);

// "2024-05-01" as "2024.05.01".
QString articleDateLabel(const QString& date);

// One block of an article body.
struct ArticleBlock {
  enum class Kind { heading, subheading, quotation, link, listItem, paragraph };
  Kind kind = Kind::paragraph;
  QString text;                        // heading, link caption, list item, paragraph; quotation lines joined by "\n"
  std::optional<QString> attribution;  // quotation: the line under it
  std::optional<int> target;           // link: the article it leads to
  QString marker;                      // list item: "•" or "12."
  bool operator==(const ArticleBlock&) const = default;
};

// The body's lines as blocks: "# " heading, "## " subheading, "> " quotation
// lines gathered with an optional ">— " attribution, "→ id caption" links,
// "• " and "12. " list items, and every other line (empty ones too) a paragraph.
std::vector<ArticleBlock> articleBlocks(const QString& body);

}  // namespace tarvene
