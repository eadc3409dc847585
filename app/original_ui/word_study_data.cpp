/*
 * Answers how often, in which forms and where a Strong's number occurs, from a Bible's words
 * table, and picks the Bible to ask. The four queries give zero or an empty result for a Bible
 * that is closed or has no words. Database errors are not caught here and reach the caller.
 */
#include "original_ui/word_study_data.h"

#include <algorithm>

#include "core/normalize_original_text.h"

#include "reader/data/bible_version.h"
#include "reader/data/original_text_bible.h"

namespace tarvene {

int countStrongOccurrences(BibleVersion& bible, const QString& strongId) {
  if (!bible.hasWords || !bible.isOpen()) return 0;
  auto st = bible.database.prepare("SELECT count(*) AS n FROM words WHERE strong = ?");
  st.bind(1, strongId);
  return st.step() ? st.integer(0) : 0;
}

// A book without the word has no key at all, rather than a zero.
std::map<int, int> strongCountsByBook(BibleVersion& bible, const QString& strongId) {
  std::map<int, int> counts;
  if (!bible.hasWords || !bible.isOpen()) return counts;
  auto st =
      bible.database.prepare("SELECT book, count(*) AS n FROM words WHERE strong = ? GROUP BY book ORDER BY book");
  st.bind(1, strongId);
  while (st.step()) counts[st.integer(0)] = st.integer(1);
  return counts;
}

std::vector<StrongForm> frequentStrongForms(BibleVersion& bible, const QString& strongId) {
  std::vector<StrongForm> forms;
  if (!bible.hasWords || !bible.isOpen()) return forms;
  // Every written form, read from the index on (strong, surface, morph); the
  // forms that differ only in accents or cantillation are one form, shown as
  // it is written most often.
  auto st = bible.database.prepare(
      "SELECT surface, morph, count(*) AS n FROM words WHERE strong = ? GROUP BY surface, morph");
  st.bind(1, strongId);
  struct Group {
    StrongForm form;
    int shownCount = 0;
  };
  std::map<std::pair<QString, QString>, Group> groups;
  while (st.step()) {
    const QString surface = st.text(0);
    std::optional<QString> morph = st.optText(1);
    // An empty morph and a null one are the same, so both fall into one group.
    if (morph && morph->isEmpty()) morph.reset();
    const int n = st.integer(2);
    // Surfaces with the same key but different morphs stay separate forms.
    Group& g = groups[{originalFormKey(surface), morph.value_or(QString())}];
    g.form.count += n;
    // Rows of 5 and 3 in one group give a count of 8, shown in the spelling that had 5. A tie
    // takes the lesser surface, as the query promises no row order.
    if (n > g.shownCount || (n == g.shownCount && surface < g.form.surface)) {
      g.shownCount = n;
      g.form.surface = surface;
      g.form.morph = std::move(morph);
    }
  }
  forms.reserve(groups.size());
  for (auto& [key, g] : groups) forms.push_back(std::move(g.form));
  std::sort(forms.begin(), forms.end(), [](const StrongForm& a, const StrongForm& b) {
    return a.count != b.count ? a.count > b.count : a.surface < b.surface;
  });
  // Cut only after sorting, so the most frequent forms remain.
  if (forms.size() > size_t(kFrequentForms)) forms.resize(kFrequentForms);
  return forms;
}

// A verse that has the word twice is one hit, and the list stops at kMaxOccurrenceVerses, so its
// size can be below countStrongOccurrences.
std::vector<VerseHit> strongOccurrenceVerses(BibleVersion& bible, const QString& strongId) {
  std::vector<VerseHit> hits;
  if (!bible.hasWords || !bible.isOpen()) return hits;
  auto st = bible.database.prepare(
      "SELECT v.book, v.chapter, v.verse, v.text FROM verses v "
      "JOIN (SELECT DISTINCT book, chapter, verse FROM words WHERE strong = ?) w "
      "ON w.book = v.book AND w.chapter = v.chapter AND w.verse = v.verse "
      "ORDER BY v.id LIMIT ?");
  st.bindAll(strongId, kMaxOccurrenceVerses);
  while (st.step()) hits.push_back({st.integer(0), st.integer(1), st.integer(2), st.text(3)});
  return hits;
}

// "H1254" asks for the Bible of book 1, "G3056" for that of book 40; whatever does not start with
// a capital H goes to 40. The result can be null.
std::shared_ptr<BibleVersion> wordStudyBible(AppController& controller, const QString& strongId) {
  return originalTextBibleForBook(controller, strongId.startsWith(QLatin1Char('H')) ? 1 : 40);
}

}  // namespace tarvene
