#include "search/topical_index.h"

#include <sqlite3.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "modules/module_handles.h"
#include "reader/data/reader_modules.h"

namespace tarvene {

namespace {

// The controller's field: the one open index, and whether the module jobs
// already know to close it.
struct TopicalIndexState {
  std::shared_ptr<TopicalIndex> index;
  bool registered = false;
};

// The connection closes even while a caller still holds the handle, so a
// module job never replaces a file that is open.
void closeIndex(TopicalIndexState& state) {
  if (state.index) state.index->database().close();
  state.index.reset();
}

// A row is malformed when a column has another type than the module format
// gives it; the argument says which column, for the log and the inline notice.
struct BadRow : LocalizedError {
  explicit BadRow(const QString& what)
      : LocalizedError(QStringLiteral("주제 성구 사전의 이 항목을 읽을 수 없습니다 ({0})."), {what}) {}
};

// What a real index needs, several times over (its largest topic has 2,779
// lines, its largest line 642 references and a "see" list of 21 characters): a
// file past them is refused there rather than read into memory whole.
constexpr int kMaxTopicLines = 20000;
constexpr int kMaxLineRefs = 10000;
constexpr qsizetype kMaxSeeText = 4096;

bool isType(db::Statement& st, int column, int type) { return sqlite3_column_type(st.handle(), column) == type; }

int requireInt(db::Statement& st, const char* name) {
  const int c = st.columnIndex(name);
  if (c < 0 || !isType(st, c, SQLITE_INTEGER))
    throw BadRow(QStringLiteral("%1 is not an integer").arg(QLatin1String(name)));
  return st.integer(c);
}

QString requireText(db::Statement& st, const char* name) {
  const int c = st.columnIndex(name);
  if (c < 0 || !isType(st, c, SQLITE_TEXT)) throw BadRow(QStringLiteral("%1 is not text").arg(QLatin1String(name)));
  return st.text(c);
}

std::optional<QString> optionalText(db::Statement& st, const char* name) {
  const int c = st.columnIndex(name);
  if (c < 0 || isType(st, c, SQLITE_NULL)) return std::nullopt;
  if (!isType(st, c, SQLITE_TEXT)) throw BadRow(QStringLiteral("%1 is not text").arg(QLatin1String(name)));
  return st.text(c);
}

std::vector<int> seeList(db::Statement& st) {
  const auto text = optionalText(st, "see");
  if (!text) return {};
  if (text->size() > kMaxSeeText) throw BadRow(QStringLiteral("see is too long"));
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray())
    throw BadRow(QStringLiteral("see is not a JSON array"));
  std::vector<int> ids;
  for (const QJsonValue& v : doc.array()) {
    const double d = v.toDouble(-0.5);
    if (!v.isDouble() || d != static_cast<double>(static_cast<int>(d))) {
      throw BadRow(QStringLiteral("see holds a value that is not an integer"));
    }
    ids.push_back(static_cast<int>(d));
  }
  return ids;
}

// topic names under t_name … when the statement renames them.
// nameZh: an index written before topics had Chinese names has no such column.
Topic topicOf(db::Statement& st, const char* id, const char* name, const char* nameKo, const char* size,
              const char* nameZh) {
  Topic t;
  t.id = requireInt(st, id);
  t.name = requireText(st, name);
  t.nameKo = optionalText(st, nameKo);
  t.size = requireInt(st, size);
  t.nameZh = optionalText(st, nameZh);
  return t;
}

TopicLine lineOf(TopicalIndex& index, db::Statement& st) {
  TopicLine line;
  try {
    const int64_t id = requireInt(st, "id");
    requireInt(st, "topic");
    line.depth = requireInt(st, "depth");
    line.text = requireText(st, "text");
    line.textKo = optionalText(st, "text_ko");
    line.see = seeList(st);
    line.refs = lineRefs(index, id);
  } catch (const BadRow& bad) {
    line = TopicLine{};
    line.error = bad.text();
  }
  return line;
}

}  // namespace

std::shared_ptr<TopicalIndex> TopicalIndex::open(const QString& path) {
  auto index = std::shared_ptr<TopicalIndex>(new TopicalIndex);
  index->db_ = db::Database::open(path, db::OpenMode::Untrusted);
  auto st = index->db_.prepare("SELECT value FROM module_info WHERE key = 'id'");
  if (!st.step() || !isType(st, 0, SQLITE_TEXT)) {
    throw LocalizedError(QStringLiteral("주제 성구 사전 파일이 올바르지 않습니다: {0}"), {path});
  }
  index->id_ = st.text(0);
  auto zh = index->db_.prepare("SELECT 1 FROM pragma_table_info('topics') WHERE name = 'name_zh'");
  index->hasChineseNames_ = zh.step();
  return index;
}

std::shared_ptr<TopicalIndex> openTopicalIndex(AppController& controller) {
  auto& state = controller.state<TopicalIndexState>();
  if (!state.registered) {
    // A module job closes the index before it replaces or removes the file;
    // the next use opens whatever is installed then.
    AppController* c = &controller;
    controller.state<ModuleHandleRegistry>().addCached({.name = QStringLiteral("topical index"),
                                                        .close = [c] { closeIndex(c->state<TopicalIndexState>()); },
                                                        .afterChange = {}});
    state.registered = true;
  }
  const std::vector<InstalledModule> installed = installedModulesOfKind(controller, QStringLiteral("topics"));
  if (installed.empty()) {
    closeIndex(state);
    return nullptr;
  }
  if (state.index && state.index->id() == installed.front().id) return state.index;
  closeIndex(state);
  state.index = TopicalIndex::open(installedModuleFile(controller, installed.front()));
  return state.index;
}

std::optional<Topic> topicById(TopicalIndex& index, int topicId) {
  auto st = index.database().prepare("SELECT * FROM topics WHERE id = ?");
  st.bind(1, topicId);
  if (!st.step()) return std::nullopt;
  try {
    return topicOf(st, "id", "name", "name_ko", "size", "name_zh");
  } catch (const BadRow&) {
    return std::nullopt;
  }
}

std::vector<TopicLine> topicLines(TopicalIndex& index, int topicId) {
  auto st = index.database().prepare("SELECT * FROM lines WHERE topic = ? ORDER BY rank LIMIT ?");
  st.bindAll(topicId, kMaxTopicLines + 1);
  std::vector<TopicLine> lines;
  while (st.step()) {
    if (lines.size() == kMaxTopicLines) {
      // The lines read so far show; the last says the rest is left out.
      TopicLine rest;
      rest.error = localize("이 주제는 항목이 너무 많아 앞의 {0}개만 보여 줍니다.", {QString::number(kMaxTopicLines)});
      lines.push_back(std::move(rest));
      break;
    }
    lines.push_back(lineOf(index, st));
  }
  return lines;
}

std::vector<TopicRef> lineRefs(TopicalIndex& index, int64_t lineId) {
  auto st = index.database().prepare(
      "SELECT book, chapter, verse, end_chapter, end_verse FROM refs WHERE line = ? ORDER BY ord LIMIT ?");
  st.bindAll(lineId, kMaxLineRefs + 1);
  std::vector<TopicRef> refs;
  while (st.step()) {
    if (refs.size() == kMaxLineRefs) throw BadRow(QStringLiteral("more than %1 references").arg(kMaxLineRefs));
    for (int c = 0; c < 5; ++c) {
      if (!isType(st, c, SQLITE_INTEGER)) throw BadRow(QStringLiteral("a reference is not made of integers"));
    }
    refs.push_back({st.integer(0), st.integer(1), st.integer(2), st.integer(3), st.integer(4)});
  }
  return refs;
}

std::vector<VerseTopicHit> topicsOfVerse(TopicalIndex& index, int book, int chapter, int verse) {
  auto st = index.database().prepare(
      std::string("SELECT DISTINCT l.*, t.name AS t_name, t.name_ko AS t_name_ko, t.size AS t_size,") +
      (index.hasChineseNames() ? " t.name_zh AS t_name_zh,\n" : "\n") +
      "       (r.verse = ?3 AND r.end_chapter = ?2 AND r.end_verse = ?3) AS exact,\n"
      "       (r.end_chapter - r.chapter) * 200 + (r.end_verse - r.verse) AS span\n"
      "FROM refs r JOIN lines l ON l.id = r.line JOIN topics t ON t.id = l.topic\n"
      "WHERE r.book = ?1 AND r.chapter <= ?2 AND r.end_chapter >= ?2\n"
      "  AND (r.chapter < ?2 OR r.verse <= ?3)\n"
      "  AND (r.end_chapter > ?2 OR r.end_verse >= ?3 OR r.end_verse = 0)\n"
      "ORDER BY exact DESC, r.verse = 0, span, t.size DESC LIMIT ?4");
  st.bindAll(book, chapter, verse, 120);
  std::vector<VerseTopicHit> hits;
  std::vector<int64_t> taken;
  while (hits.size() < 60 && st.step()) {
    const int idColumn = st.columnIndex("id");
    const int64_t lineId = idColumn >= 0 ? st.int64(idColumn) : 0;
    if (std::find(taken.begin(), taken.end(), lineId) != taken.end()) continue;
    taken.push_back(lineId);
    VerseTopicHit hit;
    try {
      hit.topic = topicOf(st, "topic", "t_name", "t_name_ko", "t_size", "t_name_zh");
    } catch (const BadRow&) {
      continue;  // a topic that cannot be named cannot be listed
    }
    hit.line = lineOf(index, st);
    hits.push_back(std::move(hit));
  }
  return hits;
}

// A topic without a Korean or Chinese name compares as NULL, not false;
// coalesce keeps it in its group instead of sorting it below every other topic.
std::vector<Topic> searchTopics(TopicalIndex& index, const QString& text, int limit) {
  const QString t = text.trimmed();
  const QString contains = likeContainsPattern(t);
  const bool zh = index.hasChineseNames();
  auto st = index.database().prepare(
      std::string("SELECT * FROM topics WHERE name_ko LIKE ?1 ESCAPE '!' OR name LIKE ?1 ESCAPE '!' ") +
      (zh ? "OR name_zh LIKE ?1 ESCAPE '!' " : "") + "ORDER BY coalesce(name_ko = ?2 OR name = ?2 COLLATE NOCASE" +
      (zh ? " OR name_zh = ?2" : "") + ", 0) DESC, coalesce(name_ko LIKE ?3 ESCAPE '!' OR name LIKE ?3 ESCAPE '!'" +
      (zh ? " OR name_zh LIKE ?3 ESCAPE '!'" : "") + ", 0) DESC, size DESC LIMIT ?4");
  st.bindAll(contains, t, contains.mid(1), limit);
  std::vector<Topic> topics;
  while (st.step()) {
    try {
      topics.push_back(topicOf(st, "id", "name", "name_ko", "size", "name_zh"));
    } catch (const BadRow&) {
      // the other topics still list
    }
  }
  return topics;
}

bool refContainsVerse(const TopicRef& ref, int book, int chapter, int verse) {
  return ref.book == book && ref.chapter <= chapter && chapter <= ref.endChapter &&
         (chapter > ref.chapter || verse >= ref.verse) &&
         (chapter < ref.endChapter || ref.endVerse == 0 || verse <= ref.endVerse);
}

QString refRangeLabel(const TopicRef& ref) {
  const QString c = QString::number(ref.chapter);
  const QString ec = QString::number(ref.endChapter);
  if (ref.verse == 0) return ref.endChapter == ref.chapter ? c : c + QLatin1Char('-') + ec;
  const QString start = c + QLatin1Char(':') + QString::number(ref.verse);
  if (ref.endVerse == 0) {
    // Up to the end of the last chapter: the module does not say which verse that is.
    const QString end = localizeIn(QStringLiteral("verse-range"), QStringLiteral("끝"));
    return ref.endChapter == ref.chapter ? start + QLatin1Char('-') + end
                                         : start + QLatin1Char('-') + ec + QLatin1Char(':') + end;
  }
  if (ref.endChapter == ref.chapter) {
    return ref.endVerse == ref.verse ? start : start + QLatin1Char('-') + QString::number(ref.endVerse);
  }
  return start + QLatin1Char('-') + ec + QLatin1Char(':') + QString::number(ref.endVerse);
}

namespace {

class TopicalIndexTopics final : public SearchTopics {
 public:
  explicit TopicalIndexTopics(std::shared_ptr<TopicalIndex> index) : index_(std::move(index)) {}
  std::vector<Topic> searchTopics(const QString& text, int limit) override {
    return tarvene::searchTopics(*index_, text, limit);
  }
  std::vector<TopicRef> topicRefs(int topicId) override {
    std::vector<TopicRef> refs;
    for (const TopicLine& line : topicLines(*index_, topicId))
      refs.insert(refs.end(), line.refs.begin(), line.refs.end());
    return refs;
  }

 private:
  std::shared_ptr<TopicalIndex> index_;
};

}  // namespace

std::unique_ptr<SearchTopics> searchTopicsOf(std::shared_ptr<TopicalIndex> index) {
  if (!index) return nullptr;
  return std::make_unique<TopicalIndexTopics>(std::move(index));
}

}  // namespace tarvene
