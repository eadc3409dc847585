/*
 * Reads a library of articles from an SQLite module file and turns article bodies into blocks for
 * display. ArticleLibrary::open checks the module's own details and keeps the connection, on which
 * the free functions run their queries. Rows become Article or ArticleCategory values, and a NULL
 * in a column that must be filled raises a LocalizedError instead of showing a gap. articleBlocks
 * works on the body text alone and needs no database.
 */
#include "study/article_library.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/l10n/localize.h"
#include "modules/ui/page_functions.h"

namespace tarvene {

namespace {

// Categories, and articles of one category, a list shows: a real library has
// 13 articles in its largest category.
constexpr int kMaxListed = 5000;

// Only NULL counts as broken data; an empty text passes.
QString requiredText(db::Statement& st, int column) {
  if (st.isNull(column)) throw LocalizedError(QStringLiteral("서고 자료가 올바르지 않습니다."));
  return st.text(column);
}

// The six list columns: id, category, title, date, url, summary.
Article readArticleRow(db::Statement& st, const QString& body = {}) {
  Article a;
  if (st.isNull(0) || st.isNull(1)) throw LocalizedError(QStringLiteral("서고 자료가 올바르지 않습니다."));
  a.id = st.integer(0);
  a.category = st.integer(1);
  a.title = requiredText(st, 2);
  a.date = requiredText(st, 3);
  a.url = requiredText(st, 4);
  // The summary is the one list column that may be NULL. The body is not read here: list queries
  // do not select it, and articleById passes it in.
  a.summary = st.isNull(5) ? QString() : st.text(5);
  a.body = body;
  return a;
}

}  // namespace

// The module_info table must hold "id" and "title", the title being a JSON object from language
// code to text; "attribution" is optional. The object is returned only when all of this holds,
// otherwise the call throws.
std::unique_ptr<ArticleLibrary> ArticleLibrary::open(const QString& path) {
  auto library = std::make_unique<ArticleLibrary>();
  library->db_ = db::Database::open(path, db::OpenMode::Untrusted);
  std::map<QString, QString> info;
  // The limit bounds what a file with an oversized table can make the map hold.
  auto st = library->db_.prepare("SELECT key, value FROM module_info LIMIT 256");
  while (st.step())
    if (!st.isNull(0) && !st.isNull(1)) info[st.text(0)] = st.text(1);
  const auto id = info.find(QStringLiteral("id"));
  const auto title = info.find(QStringLiteral("title"));
  if (id == info.end() || title == info.end())
    throw LocalizedError(QStringLiteral("서고 파일이 올바르지 않습니다: {0}"), {path});
  const QJsonDocument doc = QJsonDocument::fromJson(title->second.toUtf8());
  if (!doc.isObject()) throw LocalizedError(QStringLiteral("서고 파일이 올바르지 않습니다: {0}"), {path});
  library->id_ = id->second;
  const QJsonObject titles = doc.object();
  // A title that is not a string becomes empty here, and titleIn skips empty ones.
  for (auto it = titles.begin(); it != titles.end(); ++it) library->titles_[it.key()] = it.value().toString();
  if (const auto credit = info.find(QStringLiteral("attribution")); credit != info.end())
    library->attribution_ = credit->second;
  return library;
}

// Tries the asked language, then Korean, then the module id, so there is a text to show even
// without titles. Asking for "fr" where only "ko" and "en" exist gives the Korean title.
QString ArticleLibrary::titleIn(const QString& language) const {
  for (const QString& lang : {language, QStringLiteral("ko")})
    if (const auto it = titles_.find(lang); it != titles_.end() && !it->second.isEmpty()) return it->second;
  return id_;
}

std::vector<ArticleCategory> libraryCategories(ArticleLibrary& library) {
  auto st = library.database().prepare(
      "SELECT c.id, c.parent, c.name, c.lang, (SELECT count(*) FROM articles a WHERE a.category = c.id) AS n "
      "FROM categories c ORDER BY c.sort LIMIT ?");
  st.bind(1, kMaxListed);
  std::vector<ArticleCategory> out;
  while (st.step()) {
    ArticleCategory c;
    if (st.isNull(0)) throw LocalizedError(QStringLiteral("서고 자료가 올바르지 않습니다."));
    c.id = st.integer(0);
    // A NULL parent is valid and leaves the field unset, so a category without a parent can be
    // told from one whose parent has the id 0.
    if (!st.isNull(1)) c.parent = st.integer(1);
    c.name = requiredText(st, 2);
    // The language is checked for presence but not kept.
    requiredText(st, 3);
    c.articleCount = st.integer(4);
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<Article> articlesInCategory(ArticleLibrary& library, int category) {
  // Newest first; the id settles the order of articles with the same date, so the list does not
  // shuffle between calls.
  auto st = library.database().prepare(
      "SELECT id, category, title, date, url, summary FROM articles WHERE category = ? ORDER BY date DESC, id DESC "
      "LIMIT ?");
  st.bindAll(category, kMaxListed);
  std::vector<Article> out;
  while (st.step()) out.push_back(readArticleRow(st));
  return out;
}

std::optional<Article> articleById(ArticleLibrary& library, int id) {
  auto st =
      library.database().prepare("SELECT id, category, title, date, url, summary, body FROM articles WHERE id = ?");
  // An unknown id gives nullopt, whereas a found article with a NULL title or body throws.
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  return readArticleRow(st, requiredText(st, 6));
}

std::vector<Article> searchArticles(ArticleLibrary& library, const QString& text) {
  const QString trimmed = text.trimmed();
  // A blank search returns nothing rather than matching every article.
  if (trimmed.isEmpty()) return {};
  const QString pattern = likeContainsPattern(trimmed);
  // The same pattern is bound three times: for the title, the body and the ordering. There the
  // title comparison yields 1 or 0, so title hits precede articles that match only in the body.
  // ESCAPE '!' makes SQLite take a wildcard after "!" literally.
  auto st = library.database().prepare(
      "SELECT id, category, title, date, url, summary FROM articles WHERE title LIKE ? ESCAPE '!' OR body LIKE ? "
      "ESCAPE '!' ORDER BY (title LIKE ? ESCAPE '!') DESC, date DESC LIMIT ?");
  st.bindAll(pattern, pattern, pattern, kArticleSearchLimit);
  std::vector<Article> out;
  while (st.step()) out.push_back(readArticleRow(st));
  return out;
}

QString articleDateLabel(const QString& date) {
  QString label = date;
  return label.replace(QLatin1Char('-'), QLatin1Char('.'));
}

// Goes line by line and gathers quotation lines until something ends them. "> a", "> b", ">— C",
// "> d" gives a quotation "a", "b" attributed to C and a second one with "d"; the other lines
// become one block each.
std::vector<ArticleBlock> articleBlocks(const QString& body) {
  static const QRegularExpression listMarker(QStringLiteral("^(• |\\d+\\. )"));
  std::vector<ArticleBlock> blocks;
  QStringList quotation;
  std::optional<QString> attribution;
  auto flush = [&] {
    // Called for every ordinary line, so having nothing pending is the usual case. An attribution
    // without quoted lines still yields a block, with empty text.
    if (quotation.isEmpty() && !attribution) return;
    ArticleBlock b;
    b.kind = ArticleBlock::Kind::quotation;
    b.text = quotation.join(QLatin1Char('\n'));
    b.attribution = attribution;
    blocks.push_back(std::move(b));
    quotation.clear();
    attribution.reset();
  };
  for (const QString& line : body.split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral(">\u2014 "))) {
      // Only stored, not emitted, since the block is built by the next flush. A second attribution
      // line directly below replaces the first.
      attribution = line.mid(3);
      continue;
    }
    if (line.startsWith(QStringLiteral("> "))) {
      // An attribution closes the quotation it stands under.
      if (attribution) flush();
      quotation << line.mid(2);
      continue;
    }
    // Any other line, even an empty one, ends the quotation, which must be added before the line's
    // own block to keep the order of the text.
    flush();
    ArticleBlock b;
    // "## x" does not match here, because its second character is "#" and not a blank.
    if (line.startsWith(QStringLiteral("# "))) {
      b.kind = ArticleBlock::Kind::heading;
      b.text = line.mid(2);
    } else if (line.startsWith(QStringLiteral("## "))) {
      b.kind = ArticleBlock::Kind::subheading;
      b.text = line.mid(3);
    } else if (line.startsWith(QStringLiteral("\u2192 "))) {
      b.kind = ArticleBlock::Kind::link;
      const QString rest = line.mid(2);
      // "→ 12 Title" gives target 12 and the text "Title"; "→ 12" has no blank, so "12" serves as
      // both.
      const qsizetype blank = rest.indexOf(QLatin1Char(' '));
      const QString target = blank >= 0 ? rest.left(blank) : rest;
      b.text = blank >= 0 ? rest.mid(blank + 1) : rest;
      bool ok = false;
      const int id = target.toInt(&ok, 10);
      // A target that is not a decimal number, or does not fit an int, leaves the field unset.
      if (ok) b.target = id;
    } else if (const auto m = listMarker.match(line); m.hasMatch()) {
      b.kind = ArticleBlock::Kind::listItem;
      // "12. Milk" gives the marker "12." and the text "Milk"; the blank belongs to the match and
      // is trimmed off.
      b.marker = m.captured(1).trimmed();
      b.text = line.mid(m.capturedEnd());
    } else {
      // No kind is set, so a plain line keeps the default kind of ArticleBlock.
      b.text = line;
    }
    blocks.push_back(std::move(b));
  }
  // A quotation at the very end has no following line to close it and would be lost without this
  // call.
  flush();
  return blocks;
}

}  // namespace tarvene
