/*
 * Finds an English Bible whose words carry Strong's numbers and works out how it renders one
 * number. strongRenderings reads the counted words, groupRenderings merges them under
 * renderingKey, and a group's words go back to renderingVerses to find its verses. Both queries
 * serve two table layouts and give the same shape of result for either. The opened Bible lives in
 * the controller's state, shared by callers, and is closed through the handle registry when module
 * files are about to change.
 */
#include "original_ui/translation_graph.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>

#include "core/app_controller.h"
#include "core/db/compact_columns.h"
#include "modules/module_handles.h"
#include "modules/module_manager.h"
#include "reader/data/bible_version.h"

namespace tarvene {

namespace {

// A null bible can mean "not looked for yet" or "looked for, none found"; resolved tells the two
// apart. registered outlives every reset, so the registry gets its callbacks once.
struct StrongTaggedBibleState {
  std::shared_ptr<BibleVersion> bible;
  bool resolved = false;
  bool registered = false;
};

void forgetStrongTaggedBible(StrongTaggedBibleState& state) {
  // Callers may still hold the shared pointer. They keep the object but find it closed, which is
  // why the query functions test isOpen first.
  if (state.bible) state.bible->close();
  state.bible.reset();
  state.resolved = false;
}

}  // namespace

std::shared_ptr<BibleVersion> englishStrongTaggedBible(AppController& controller) {
  auto& state = controller.state<StrongTaggedBibleState>();
  if (!state.registered) {
    // Module jobs close it before files change and ask again after they did.
    state.registered = true;
    StrongTaggedBibleState* s = &state;
    // The callbacks hold a bare pointer, so the state must stay at its address while the registry
    // can call them. afterChange clears resolved again although closing did so: a call in the
    // middle of the job may have stored an answer from the old files.
    controller.state<ModuleHandleRegistry>().addCached({.name = QStringLiteral("strong-tagged English Bible"),
                                                        .close = [s] { forgetStrongTaggedBible(*s); },
                                                        .afterChange = [s] { s->resolved = false; }});
  }
  if (state.resolved) return state.bible;
  forgetStrongTaggedBible(state);
  // Set before the search, so that finding nothing is remembered too and the modules aren't opened
  // again at each call.
  state.resolved = true;
  if (!controller.moduleManager) return nullptr;
  std::vector<InstalledModule> candidates;
  for (const InstalledModule& module : controller.moduleManager->installedModulesOfKind(QStringLiteral("bible")))
    if (module.id.startsWith(QLatin1String("en-"))) candidates.push_back(module);
  // The partition is stable: en-a, en-kjv, en-b becomes en-kjv, en-a, en-b.
  std::stable_partition(candidates.begin(), candidates.end(),
                        [](const InstalledModule& m) { return m.id == QLatin1String("en-kjv"); });
  for (const InstalledModule& module : candidates) {
    // An entry whose file name fails the check is passed over before a path is made from it.
    if (!ModuleManager::isSafeModuleFile(module.file)) continue;
    auto bible = openBibleModule(controller.moduleManager->moduleFilePath(module));
    if (bible->hasStrongTags) {
      state.bible = std::move(bible);
      return state.bible;
    }
    // An untagged Bible is not kept in the state, so the registry's callback could not close it
    // later.
    bible->close();
  }
  return nullptr;
}

namespace {

// The compact table (a row per number and rendering, its verses packed), or
// the row per tagged word of modules written before it.
bool hasPackedRenderings(BibleVersion& bible) {
  return bible.database.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'strong_words'").step();
}

}  // namespace

std::vector<std::pair<QString, int>> strongRenderings(BibleVersion& bible, const QString& strongId) {
  std::vector<std::pair<QString, int>> renderings;
  if (!bible.hasStrongTags || !bible.isOpen()) return renderings;
  // Either query yields the word and its count in the same two columns, with ties ordered by word
  // so that the result is the same at each call.
  auto st = bible.database.prepare(
      hasPackedRenderings(bible)
          ? "SELECT word, tags FROM strong_words WHERE strong = ? ORDER BY tags DESC, word"
          : "SELECT lower(word) AS w, count(*) AS n FROM strong_tags WHERE strong = ? GROUP BY w ORDER BY n DESC, w");
  st.bind(1, strongId);
  while (st.step()) renderings.emplace_back(st.text(0), st.integer(1));
  return renderings;
}

QString renderingKey(const QString& word) {
  // The lookahead wants a word after the article: "the god" becomes "god", while "the" alone stays
  // as it is.
  static const QRegularExpression article(QStringLiteral("^(the|a|an) (?=\\S)"));
  static const QRegularExpression possessive(QStringLiteral("'s?$"));
  // The tagged text writes its possessives with a typographic apostrophe.
  QString key = word.toLower().trimmed().replace(QChar(0x2019), QLatin1Char('\''));
  key.remove(article);
  // "king's" becomes "king" but "kings'" becomes "kings", so the possessives of singular and
  // plural stay in separate groups.
  if (key.endsWith(QLatin1String("s'")))
    key.chop(1);
  else
    key.remove(possessive);
  // A word made of nothing but a possessive ending, such as "'s", would leave an empty key; it
  // keeps its own spelling instead.
  return key.isEmpty() ? word.toLower() : key;
}

std::vector<RenderingGroup> groupRenderings(const std::vector<std::pair<QString, int>>& renderings) {
  std::vector<RenderingGroup> groups;
  std::map<QString, size_t> byKey;
  for (const auto& [word, count] : renderings) {
    const QString key = renderingKey(word);
    // The map holds positions and not pointers, since the vector may move its groups as it grows.
    // With lord 6, god 5 and the god 2, the third word finds position 1 and raises that group to
    // 7.
    auto [it, added] = byKey.try_emplace(key, groups.size());
    if (added) groups.push_back({key, 0, {}});
    RenderingGroup& group = groups[it->second];
    group.count += count;
    if (!group.words.contains(word)) group.words << word;
  }
  // The input order no longer holds once counts are merged: in that example god, at 7, now goes
  // before lord, at 6.
  std::stable_sort(groups.begin(), groups.end(), [](const RenderingGroup& a, const RenderingGroup& b) {
    return a.count != b.count ? a.count > b.count : a.key < b.key;
  });
  return groups;
}

std::vector<VerseHit> renderingVerses(BibleVersion& bible, const QString& strongId, const QStringList& words) {
  std::vector<VerseHit> hits;
  if (!bible.hasStrongTags || !bible.isOpen() || words.isEmpty()) return hits;
  QStringList marks;
  for (qsizetype i = 0; i < words.size(); ++i) marks << QStringLiteral("?");
  if (hasPackedRenderings(bible)) {
    // The words' verse lists merged; the first verses in the Bible's order read.
    auto lists = bible.database.prepare(
        QStringLiteral("SELECT verses FROM strong_words WHERE strong = ? AND word IN (%1)")
            .arg(marks.join(QStringLiteral(", ")))
            .toStdString());
    int index = 1;
    lists.bind(index++, strongId);
    for (const QString& word : words) lists.bind(index++, word);
    std::vector<int> ids;
    while (lists.step()) {
      // A list that can't be unpacked is left out, and the verses of the other words still count.
      const std::optional<std::vector<int>> verses = db::unpackAscending(lists.blob(0));
      if (verses) ids.insert(ids.end(), verses->begin(), verses->end());
    }
    // A verse can stand in the lists of several words. Sorting brings the equal ids together, as
    // unique removes only neighbours, and the cut comes last so that the limit counts different
    // verses.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.size() > size_t(kMaxRenderingVerses)) ids.resize(size_t(kMaxRenderingVerses));
    auto verse = bible.database.prepare("SELECT book, chapter, verse, text FROM verses WHERE id = ?");
    for (const int id : ids) {
      verse.bind(1, id);
      if (verse.step()) hits.push_back({verse.integer(0), verse.integer(1), verse.integer(2), verse.text(3)});
      // SQLite takes no new binding on a statement that has been stepped until it is reset.
      verse.reset();
    }
    return hits;
  }
  // Only the count of "?" marks varies; every value is bound.
  const QString sql = QStringLiteral(
                          "SELECT v.book, v.chapter, v.verse, v.text FROM verses v "
                          "JOIN (SELECT DISTINCT book, chapter, verse FROM strong_tags WHERE strong = ? "
                          "AND lower(word) IN (%1)) t "
                          "ON t.book = v.book AND t.chapter = v.chapter AND t.verse = v.verse "
                          "ORDER BY v.id LIMIT ?")
                          .arg(marks.join(QStringLiteral(", ")));
  auto st = bible.database.prepare(sql.toStdString());
  int index = 1;
  st.bind(index++, strongId);
  for (const QString& word : words) st.bind(index++, word);
  // The limit is the last mark: with two words the number is 1, the words are 2 and 3, and the
  // limit is 4.
  st.bind(index, kMaxRenderingVerses);
  while (st.step()) hits.push_back({st.integer(0), st.integer(1), st.integer(2), st.text(3)});
  return hits;
}

QString renderingShare(int count, int total) {
  if (total <= 0) return QStringLiteral("0");
  // Widened to 64 bits so that the product can't overflow. 1 of 101 gives 100 < 101 and so "<1", 1
  // of 100 gives "1", and 3 of 200 is 1.5 and rounds to "2". Rounded shares need not add up to
  // 100.
  if (qint64(count) * 100 < total) return QStringLiteral("<1");
  return QString::number(std::llround(double(count) * 100.0 / double(total)));
}

}  // namespace tarvene
