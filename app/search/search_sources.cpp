#include "search/search_sources.h"

namespace tarvene {

QString likeContainsPattern(const QString& text, QChar escape) {
  QString escaped = text;
  escaped.replace(escape, QString(2, escape));  // the escape first, so the ones added below stay single
  escaped.replace(QLatin1Char('%'), QString(escape) + QLatin1Char('%'));
  escaped.replace(QLatin1Char('_'), QString(escape) + QLatin1Char('_'));
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// A topic without a Korean name compares as NULL, not false; coalesce keeps
// it in its group instead of sorting it below every other topic.
std::vector<Topic> searchTopics(db::Database& index, const QString& text, int limit) {
  const QString t = text.trimmed();
  const QString contains = likeContainsPattern(t);
  auto st = index.prepare(
      "SELECT * FROM topics WHERE name_ko LIKE ?1 ESCAPE '!' OR name LIKE ?1 ESCAPE '!' "
      "ORDER BY coalesce(name_ko = ?2 OR name = ?2 COLLATE NOCASE, 0) DESC, "
      "coalesce(name_ko LIKE ?3 ESCAPE '!' OR name LIKE ?3 ESCAPE '!', 0) DESC, size DESC LIMIT ?4");
  st.bindAll(contains, t, contains.mid(1), limit);
  std::vector<Topic> topics;
  while (st.step()) {
    topics.push_back({st.integer("id"), st.text("name"), st.optText("name_ko"), st.integer("size")});
  }
  return topics;
}

std::vector<Topic> TopicalIndexSearch::searchTopics(const QString& text, int limit) {
  return tarvene::searchTopics(index_, text, limit);
}

std::vector<TopicRef> TopicalIndexSearch::topicRefs(int topicId) {
  auto st = index_.prepare(
      "SELECT r.book, r.chapter, r.verse, r.end_chapter, r.end_verse FROM lines l "
      "JOIN refs r ON r.line = l.id WHERE l.topic = ? ORDER BY l.rank, l.id, r.ord");
  st.bind(1, topicId);
  std::vector<TopicRef> refs;
  while (st.step()) {
    refs.push_back({st.integer(0), st.integer(1), st.integer(2), st.integer(3), st.integer(4)});
  }
  return refs;
}

}  // namespace tarvene
