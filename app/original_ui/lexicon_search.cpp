/*
 * Finds the lexicon entries for a typed text. A number, with or without G or H before it, is
 * looked up by id and nothing else is tried. Other text goes through a LIKE search in the
 * database; if the lexicon has Latin transliterations, a second pass compares them in memory in
 * folded form, adds what the database missed, and sorts both sets into one order.
 */
#include "original_ui/lexicon_search.h"

#include <QRegularExpression>
#include <algorithm>
#include <unordered_set>

#include "modules/ui/page_functions.h"

namespace tarvene {

namespace {

struct Ranked {
  StrongEntry entry;
  bool wordMatch = false;  // the original word or a transliteration matched, not only a definition
  // Sort keys, read from the same database row as the entry.
  QString lang;
  int number = 0;
};

// The folded Latin transliterations of the entries, read once per open file
// (at most many times a real lexicon's 14,000 entries).
const std::vector<std::pair<QString, QString>>& foldedTransliterations(LexiconModule& lexicon) {
  LexiconModule::SearchCache& cache = lexicon.searchCache();
  // A flag, not a test for emptiness, so a lexicon without transliterations is not queried again
  // at each search.
  if (!cache.filled) {
    auto st = lexicon.database().prepare(
        "SELECT id, translit FROM strongs WHERE translit IS NOT NULL LIMIT 200000");
    while (st.step()) cache.transliterations.emplace_back(st.text(0), foldTransliteration(st.text(1)));
    cache.filled = true;
  }
  return cache.transliterations;
}

}  // namespace

QString foldTransliteration(const QString& text) {
  // Form D splits a letter such as ĕ into e and a combining breve, which the loop then drops as a
  // mark.
  const QString decomposed = text.normalized(QString::NormalizationForm_D).toLower();
  QString folded;
  folded.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    const auto category = c.category();
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
        category == QChar::Mark_Enclosing)
      continue;
    // ʼ ʻ ' ’: the breathings and the glottal stops of the transliteration.
    if (c == QChar(0x02BC) || c == QChar(0x02BB) || c == QChar(0x2019) || c == QLatin1Char('\'')) continue;
    folded += c;
  }
  return folded;
}

std::vector<StrongEntry> searchLexicon(LexiconModule& lexicon, const QString& text) {
  std::vector<StrongEntry> entries;
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return entries;
  db::Database& db = lexicon.database();

  // Leading zeros stay out of the captured digits, so "H0430" gives H and 430, while "0" still
  // gives 0. The pattern must match the whole text: "H430a" is searched as words.
  static const QRegularExpression number(QRegularExpression::anchoredPattern(QStringLiteral("([GgHh])?\\s*0*(\\d+)")));
  if (const auto m = number.match(trimmed); m.hasMatch()) {
    const QString digits = m.captured(2);
    QStringList candidates;
    if (m.capturedLength(1) > 0)
      candidates << m.captured(1).toUpper() + digits;
    else
      candidates << QStringLiteral("H") + digits << QStringLiteral("G") + digits;
    auto st = db.prepare("SELECT * FROM strongs WHERE id = ?");
    for (const QString& id : candidates) {
      // A statement must be reset before it can take the next id.
      st.reset();
      st.bind(1, id);
      if (st.step()) entries.push_back(strongEntryFromRow(st));
    }
    // Returned even when empty: an unknown number does not fall through to the text search.
    return entries;
  }

  const QString pattern = likeContainsPattern(trimmed);
  // Matches in the lemma or the Korean transliteration come before those in a definition. The
  // limit applies after the ordering, so definition matches are the first to be left out.
  auto st = db.prepare(
      "SELECT *, (lemma LIKE ?1 ESCAPE '!' OR translit_ko LIKE ?1 ESCAPE '!') AS word_match FROM strongs "
      "WHERE lemma LIKE ?1 ESCAPE '!' OR translit_ko LIKE ?1 ESCAPE '!' OR def_ko LIKE ?1 ESCAPE '!' "
      "OR def_en LIKE ?1 ESCAPE '!' "
      "ORDER BY (lemma LIKE ?1 ESCAPE '!' OR translit_ko LIKE ?1 ESCAPE '!') DESC, lang DESC, number LIMIT ?2");
  st.bind(1, pattern).bind(2, kMaxLexiconResults);
  std::vector<Ranked> ranked;
  std::unordered_set<QString> seen;
  while (st.step()) {
    Ranked r{strongEntryFromRow(st), st.integer("word_match") != 0, st.text("lang"), st.integer("number")};
    seen.insert(r.entry.id);
    ranked.push_back(std::move(r));
  }
  // The Latin transliteration is found beside the Korean one ("agapao" as
  // well as "아가파오"), accents and all left out on both sides.
  if (lexicon.hasTranslit()) {
    const QString folded = foldTransliteration(trimmed);
    std::vector<Ranked> extra;
    if (!folded.isEmpty()) {
      auto byId = db.prepare("SELECT * FROM strongs WHERE id = ?");
      for (const auto& [id, translit] : foldedTransliterations(lexicon)) {
        if (!translit.contains(folded)) continue;
        // New hits wait in extra, so this scan covers only the database's rows, at most
        // kMaxLexiconResults.
        const auto known =
            std::find_if(ranked.begin(), ranked.end(), [&id = id](const Ranked& r) { return r.entry.id == id; });
        if (known != ranked.end()) {
          // An entry found perhaps only by its definition moves up, since its transliteration
          // matches too.
          known->wordMatch = true;
          continue;
        }
        byId.reset();
        byId.bind(1, id);
        if (byId.step()) extra.push_back({strongEntryFromRow(byId), true, byId.text("lang"), byId.integer("number")});
      }
    }
    ranked.insert(ranked.end(), std::make_move_iterator(extra.begin()), std::make_move_iterator(extra.end()));
    // The order of the SQL above, needed again because of the added and promoted entries. A change
    // to one must be made in the other.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
      if (a.wordMatch != b.wordMatch) return a.wordMatch;
      if (a.lang != b.lang) return a.lang > b.lang;
      return a.number < b.number;
    });
    // Cut only after sorting, so added word matches can push out definition matches: 200 rows and
    // 30 extra ones make 230, and the last 30 go.
    if (ranked.size() > size_t(kMaxLexiconResults)) ranked.resize(kMaxLexiconResults);
  }
  for (Ranked& r : ranked) entries.push_back(std::move(r.entry));
  return entries;
}

}  // namespace tarvene
