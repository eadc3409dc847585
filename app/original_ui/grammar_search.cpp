/*
 * Turns the grammar choices for Greek or Hebrew into a GLOB pattern over morphology codes and
 * finds the matching words, grouped by verse. The selection decides which selectors are shown, and
 * the pattern builders ask the same functions, so a hidden choice has no effect. A search without
 * number or lemma first tries the packed places of each code; otherwise, or when those are no use,
 * it reads the words table. Both routes count all matching words but stop collecting verses at the
 * limit.
 */
#include "original_ui/grammar_search.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>

#include "core/db/compact_columns.h"
#include "core/db/sqlite.h"
#include "core/l10n/localize.h"
#include "reader/data/bible_version.h"

namespace tarvene {

namespace {

using namespace morphology;

// A key that was not chosen gives an empty string, which the pattern builders treat as an open
// field.
QString chosen(const GrammarSelection& selection, const char* key) {
  const auto it = selection.find(QString::fromLatin1(key));
  return it == selection.end() ? QString() : it->second;
}

// The two verb types that take state instead of person. The Hebrew selectors and the pattern both
// ask this and have to agree: a field put in the pattern but not shown would read as open.
bool isParticiple(const QString& type) { return type == QLatin1String("r") || type == QLatin1String("s"); }

// The keys of the selectors shown, for reading the selection.
QSet<QString> shownKeys(const std::vector<GrammarSelector>& selectors) {
  QSet<QString> keys;
  for (const GrammarSelector& s : selectors) keys.insert(s.key);
  return keys;
}

QString shownChoice(const GrammarSelection& selection, const QSet<QString>& shown, const char* key) {
  return shown.contains(QString::fromLatin1(key)) ? chosen(selection, key) : QString();
}

}  // namespace

// With no part of speech chosen, or with a verb, the full set is offered; "N-" leaves pos, case,
// gender and number. A selector points at its option table and does not copy it, so the table has
// to outlive the selector.
std::vector<GrammarSelector> greekGrammarSelectors(const GrammarSelection& selection) {
  const QString pos = chosen(selection, "pos");
  std::vector<GrammarSelector> selectors{{QStringLiteral("pos"), "품사", &greekPartsOfSpeech()}};
  if (pos.isEmpty() || pos == QLatin1String("V-")) {
    selectors.push_back({QStringLiteral("tense"), "시제", &greekTenses()});
    selectors.push_back({QStringLiteral("voice"), "태", &greekVoices()});
    selectors.push_back({QStringLiteral("mood"), "법", &greekMoods()});
    selectors.push_back({QStringLiteral("person"), "인칭", &personNames()});
  }
  // The empty string stands for no choice, so an open search offers case and gender too.
  static const QSet<QString> declined{QString(),
                                      QStringLiteral("V-"),
                                      QStringLiteral("N-"),
                                      QStringLiteral("A-"),
                                      QStringLiteral("RA"),
                                      QStringLiteral("RD"),
                                      QStringLiteral("RI"),
                                      QStringLiteral("RP"),
                                      QStringLiteral("RR")};
  if (declined.contains(pos)) {
    selectors.push_back({QStringLiteral("case"), "격", &greekCases()});
    selectors.push_back({QStringLiteral("gender"), "성", &greekGenders()});
  }
  selectors.push_back({QStringLiteral("number"), "수", &greekNumbers()});
  return selectors;
}

// The type counts only for a verb, so one kept from before is ignored once a noun is chosen. A
// verb of type "r" or "s" gets state and any other verb gets person, while nouns and adjectives
// always get state. Other parts of speech show the pos selector alone.
std::vector<GrammarSelector> hebrewGrammarSelectors(const GrammarSelection& selection) {
  const QString pos = chosen(selection, "pos");
  const QString type = chosen(selection, "type");
  std::vector<GrammarSelector> selectors{{QStringLiteral("pos"), "품사", &hebrewSearchPartsOfSpeech(), false}};
  const bool verb = pos == QLatin1String("V");
  if (verb) {
    selectors.push_back({QStringLiteral("stem"), "어간", &hebrewStems()});
    selectors.push_back({QStringLiteral("type"), "형태", &hebrewVerbForms()});
    if (!isParticiple(type)) selectors.push_back({QStringLiteral("person"), "인칭", &personNames()});
  }
  if (verb || pos == QLatin1String("N") || pos == QLatin1String("A")) {
    selectors.push_back({QStringLiteral("gender"), "성", &hebrewSearchGenders()});
    selectors.push_back({QStringLiteral("number"), "수", &hebrewNumberNames()});
    if (!verb || isParticiple(type)) selectors.push_back({QStringLiteral("state"), "상태", &hebrewStateNames()});
  }
  return selectors;
}

QString grammarSelectorLabel(const GrammarSelector& selector) {
  const QString label = QString::fromUtf8(selector.label);
  // "수" (number) and "태" (voice) are also everyday words: their grammar sense has its own entry.
  if (label == QStringLiteral("수")) return localizeIn(QStringLiteral("grammar"), QStringLiteral("수"));
  if (label == QStringLiteral("태")) return localizeIn(QStringLiteral("grammar"), QStringLiteral("태"));
  // The table holds functions, not translated strings: it is built once, yet each call gives the
  // label in the language set at that moment. A label not listed comes back in Korean.
  static const std::vector<std::pair<QString, QString (*)()>> labels{{QStringLiteral("품사"), [] { return localize("품사"); }},
                                                                     {QStringLiteral("시제"), [] { return localize("시제"); }},
                                                                     {QStringLiteral("법"), [] { return localize("법"); }},
                                                                     {QStringLiteral("인칭"), [] { return localize("인칭"); }},
                                                                     {QStringLiteral("격"), [] { return localize("격"); }},
                                                                     {QStringLiteral("성"), [] { return localize("성"); }},
                                                                     {QStringLiteral("어간"), [] { return localize("어간"); }},
                                                                     {QStringLiteral("형태"), [] { return localize("형태"); }},
                                                                     {QStringLiteral("상태"), [] { return localize("상태"); }}};
  for (const auto& [korean, translated] : labels)
    if (korean == label) return translated();
  return label;
}

QString greekGrammarPattern(const GrammarSelection& selection) {
  const QSet<QString> shown = shownKeys(greekGrammarSelectors(selection));
  const auto letter = [&](const char* key) {
    const QString value = shownChoice(selection, shown, key);
    return value.isEmpty() ? QStringLiteral("?") : value;
  };
  const QString pos = shownChoice(selection, shown, "pos");
  return (pos.isEmpty() ? QStringLiteral("??") : pos) + QLatin1Char(' ') + letter("person") + letter("tense") +
         letter("voice") + letter("mood") + letter("case") + letter("number") + letter("gender") + QStringLiteral("?");
}

QString hebrewGrammarPattern(const GrammarSelection& selection) {
  const QSet<QString> shown = shownKeys(hebrewGrammarSelectors(selection));
  const QString pos = chosen(selection, "pos");
  const auto field = [&](const char* key) { return shownChoice(selection, shown, key); };
  QStringList fields;
  if (pos == QLatin1String("V")) {
    fields << field("stem") << field("type");
    // The columns after the type differ: a participle has no person, so its gender stands one
    // place earlier.
    if (isParticiple(field("type")))
      fields << field("gender") << field("number") << field("state");
    else
      fields << field("person") << field("gender") << field("number");
  } else if (pos == QLatin1String("N") || pos == QLatin1String("A")) {
    fields << QString() << field("gender") << field("number") << field("state");  // the sub-letter stays open
  }
  while (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
  for (QString& f : fields)
    if (f.isEmpty()) f = QStringLiteral("?");
  // The bracket takes one character, H, A or a slash, so the wanted segment may also follow a
  // prefix: in HTd/Ncmpa the slash before N fits it.
  return QStringLiteral("*[HA/]") + pos + fields.join(QString()) + QStringLiteral("*");
}

// At most one field of the result is set, and blank input sets none. The whole text must match to
// count as a number: "g 0025" becomes G25, while "G25a" is taken as a Greek lemma.
GrammarWord parseGrammarWord(const QString& text, bool greek) {
  static const QRegularExpression number(QRegularExpression::anchoredPattern(QStringLiteral("([GgHh])\\s*0*(\\d+)")));
  GrammarWord word;
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return word;
  if (const auto m = number.match(trimmed); m.hasMatch()) {
    const QString letter = m.captured(1).toUpper();
    const QString digits = m.captured(2);  // "0*" leaves at least one digit: G0 stays G0
    if (greek && letter != QLatin1String("G")) {
      word.error = GrammarWordError::greekNeedsG;
    } else if (!greek && letter != QLatin1String("H")) {
      word.error = GrammarWordError::hebrewNeedsH;
    } else {
      word.strong = letter + digits;
    }
    return word;
  }
  if (!greek) {
    word.error = GrammarWordError::hebrewLemma;
    return word;
  }
  // The query compares lemmas with =, where a letter with a separate accent mark differs from the
  // composed letter, so the input is composed first.
  word.lemma = trimmed.normalized(QString::NormalizationForm_C);
  return word;
}

QString grammarWordErrorText(GrammarWordError error) {
  switch (error) {
    case GrammarWordError::greekNeedsG: return localize("신약은 G 번호로 찾습니다 (예: G25)");
    case GrammarWordError::hebrewNeedsH: return localize("구약은 H 번호로 찾습니다 (예: H430)");
    case GrammarWordError::hebrewLemma:
      return localize("구약은 원형 대신 H 번호로 찾습니다 (원어 사전에서 번호를 찾을 수 있습니다)");
  }
  return {};
}

// Adds up the words of the number by the part-of-speech letter of their codes and picks the
// largest sum among the letters the selector offers. "V" stays when the Bible has no words, the
// number has none, or none of its letters is offered.
QString startingHebrewPartOfSpeech(BibleVersion& bible, const QString& strongId) {
  if (!bible.hasWords || !bible.isOpen()) return QStringLiteral("V");
  auto st = bible.database.prepare("SELECT morph, count(*) AS n FROM words WHERE strong = ? GROUP BY morph");
  st.bind(1, strongId);
  std::map<QString, int> byPartOfSpeech;
  while (st.step()) {
    const QString code = st.text(0);
    // The numbered word is the last segment that is no suffix ("HTd/Ncmpa", "HNcmpc/Sp1cs": a noun).
    const QStringList segments = code.mid(1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
      if (it->startsWith(QLatin1Char('S'))) continue;
      // Several codes share a letter, so their counts add up: 30 words of Ncmsa and 12 of Ncmpa
      // make 42 for N.
      byPartOfSpeech[it->left(1)] += st.integer(1);
      break;
    }
  }
  QString best = QStringLiteral("V");
  int most = 0;
  for (const auto& [pos, count] : byPartOfSpeech) {
    const bool offered = std::any_of(hebrewSearchPartsOfSpeech().begin(), hebrewSearchPartsOfSpeech().end(),
                                     [&pos = pos](const auto& entry) { return entry.first == pos; });
    // The map runs in letter order and only a larger count replaces the best, so the earlier
    // letter wins a tie: 10 N and 10 V give N.
    if (offered && count > most) {
      best = pos;
      most = count;
    }
  }
  return best;
}

namespace {

// The search over a module's packed places of each code: the pattern is
// matched against the distinct codes, the matching words of each book are
// merged into word order from their places, and only the verses listed are
// read. nullopt for a module without the places, or with places that do not
// unpack (the caller then reads the words themselves).
std::optional<GrammarResult> searchGrammarPlaces(db::Database& database, int firstBook, int lastBook,
                                                 const QString& pattern) {
  if (!database.tableExists(QStringLiteral("morph_places")) || !database.tableExists(QStringLiteral("morph_codes")))
    return std::nullopt;
  // CROSS JOIN keeps the codes outermost: the pattern is tested once a code,
  // not once a code and book.
  auto codes = database.prepare(
      "SELECT p.book AS book, p.words AS words, p.places AS places FROM morph_codes c "
      "CROSS JOIN morph_places p ON p.code = c.id AND p.book BETWEEN ? AND ? WHERE c.morph GLOB ?");
  codes.bindAll(firstBook, lastBook, pattern);
  std::map<int, std::vector<QByteArray>> byBook;
  GrammarResult result;
  while (codes.step()) {
    // Each row counts the words of one code in one book; the sum is complete even when the hits
    // stop at the limit.
    result.wordCount += codes.integer(1);
    byBook[codes.integer(0)].push_back(codes.blob(2));
  }
  // No match is an answer too: an empty result, not nullopt, spares the caller a second search.
  if (result.wordCount == 0) return result;

  auto verseWords = database.prepare(
      "SELECT position, surface FROM words WHERE book = ? AND chapter = ? AND verse = ? ORDER BY position");
  auto verseText = database.prepare("SELECT text FROM verses WHERE book = ? AND chapter = ? AND verse = ?");
  std::vector<int> places;
  for (const auto& [book, lists] : byBook) {
    places.clear();
    for (const QByteArray& list : lists) {
      const auto numbers = db::unpackAscending(list);
      // Drops the hits gathered so far as well; the caller starts again from the words table, so
      // no partial answer gets out.
      if (!numbers || numbers->empty()) return std::nullopt;
      places.insert(places.end(), numbers->begin(), numbers->end());
    }
    // Each list ascends, but the lists of different codes interleave, and the grouping below needs
    // the places of a verse side by side.
    std::sort(places.begin(), places.end());
    for (size_t i = 0; i < places.size() && int(result.hits.size()) < kMaxGrammarHits;) {
      const db::WordPlace first = db::wordPlaceOf(places[i]);
      // The bits above the low nine tell the verse: places 1025, 1027 and 1540 shift to 2, 2 and
      // 3, so the first two form one hit.
      size_t end = i;
      while (end < places.size() && (places[end] >> 9) == (places[i] >> 9)) ++end;  // the same verse
      // SQLite takes new bindings only after a stepped statement has been reset.
      verseText.reset();
      verseText.bindAll(book, first.chapter, first.verse);
      // A word whose verse has no text row is left out, as a join would.
      if (verseText.step()) {
        QStringList forms;
        verseWords.reset();
        verseWords.bindAll(book, first.chapter, first.verse);
        // Places and rows both ascend by position, so one pass pairs them. With places at
        // positions 2 and 5, rows 1, 3 and 4 are passed over, rows 2 and 5 add their forms, and
        // the reading stops there. A place without a word row is skipped.
        size_t next = i;
        while (next < end && verseWords.step()) {
          const int position = verseWords.integer(0);
          while (next < end && db::wordPlaceOf(places[next]).position < position) ++next;
          if (next < end && db::wordPlaceOf(places[next]).position == position) {
            forms << verseWords.text(1);
            ++next;
          }
        }
        result.hits.push_back(GrammarHit{book, first.chapter, first.verse, forms.join(QLatin1Char(' ')),
                                         verseText.text(0)});
      }
      // Moves on whether or not the verse gave a hit; otherwise a verse without text would be
      // tried forever.
      i = end;
    }
    // The inner loop ends only the current book; this keeps the later ones from being unpacked.
    if (int(result.hits.size()) >= kMaxGrammarHits) break;
  }
  return result;
}

// The packed places know only codes, so they serve only when neither number nor lemma is given.
// The route below counts first, then reads the words, with the same conditions for both queries.
GrammarResult searchGrammarWords(db::Database& database, int firstBook, int lastBook, const QString& pattern,
                                 const std::optional<QString>& strong, const std::optional<QString>& lemma) {
  if (!strong && !lemma)
    if (auto byPlaces = searchGrammarPlaces(database, firstBook, lastBook, pattern)) return std::move(*byPlaces);
  GrammarResult result;
  QString conditions = QStringLiteral("book BETWEEN ? AND ? AND morph GLOB ?");
  if (strong) conditions += QStringLiteral(" AND strong = ?");
  if (lemma) conditions += QStringLiteral(" AND lemma = ?");
  // Binds in the order the placeholders were appended: books, pattern, number, lemma. A condition
  // added above needs its value at the same place here.
  const auto bindConditions = [&](db::Statement& st) {
    int i = 0;
    st.bind(++i, firstBook);
    st.bind(++i, lastBook);
    st.bind(++i, pattern);
    if (strong) st.bind(++i, *strong);
    if (lemma) st.bind(++i, *lemma);
  };
  // Without a number or lemma, a module of the form before the places keeps
  // its words' counts by code and answers from those (older ones count the
  // words themselves).
  const bool byCodes = !strong && !lemma && database.tableExists(QStringLiteral("morph_counts"));
  // sum() over no rows is NULL, which coalesce turns into 0; count(*) gives 0 by itself.
  auto count = database.prepare(
      byCodes ? std::string("SELECT coalesce(sum(words), 0) AS n FROM morph_counts WHERE ") + conditions.toStdString()
              : (QStringLiteral("SELECT count(*) AS n FROM words WHERE ") + conditions).toStdString());
  bindConditions(count);
  result.wordCount = count.step() ? count.integer(0) : 0;
  if (result.wordCount == 0) return result;

  // The matching words in word order, grouped into verses as they come; the
  // reading stops at the 500th verse, so a broad search reads only its start.
  auto words = database.prepare((QStringLiteral("SELECT book, chapter, verse, surface FROM words WHERE ") +
                                       conditions + QStringLiteral(" ORDER BY book, chapter, verse, position"))
                                          .toStdString());
  bindConditions(words);
  auto verseText = database.prepare("SELECT text FROM verses WHERE book = ? AND chapter = ? AND verse = ?");
  std::optional<GrammarHit> open;
  QStringList forms;
  // Writes the verse being gathered, if there is one, and clears it. A verse dropped for want of
  // text takes no place under the limit, though its words stay in wordCount.
  const auto finish = [&] {
    if (!open) return;
    verseText.reset();
    verseText.bindAll(open->book, open->chapter, open->verse);
    // A word whose verse has no text row is left out, as a join would.
    if (verseText.step()) {
      open->forms = forms.join(QLatin1Char(' '));
      open->text = verseText.text(0);
      result.hits.push_back(std::move(*open));
    }
    open.reset();
    forms.clear();
  };
  while (int(result.hits.size()) < kMaxGrammarHits && words.step()) {
    const int book = words.integer(0), chapter = words.integer(1), verse = words.integer(2);
    // A verse is known to be complete only when a row of another one arrives: of the rows 1:1 a,
    // 1:1 b, 1:2 c, the third writes "a b" for 1:1, and 1:2 is written after the loop.
    if (open && (open->book != book || open->chapter != chapter || open->verse != verse)) finish();
    // finish() may just have filled the last place, so no further verse is opened.
    if (int(result.hits.size()) >= kMaxGrammarHits) break;
    if (!open) open = GrammarHit{book, chapter, verse, {}, {}};
    forms << words.text(3);
  }
  if (int(result.hits.size()) < kMaxGrammarHits) finish();
  return result;
}

}  // namespace

// Uses the connection the Bible already has, on the caller's thread. A Bible without words gives
// the same empty result as a search without matches.
GrammarResult searchGrammar(BibleVersion& bible, int firstBook, int lastBook, const QString& pattern,
                            const std::optional<QString>& strong, const std::optional<QString>& lemma) {
  if (!bible.hasWords || !bible.isOpen()) return {};
  return searchGrammarWords(bible.database, firstBook, lastBook, pattern, strong, lemma);
}

// A std::exception from opening or searching becomes the error text and leaves the result unset,
// so the caller gets the failure as a value. The connection lives only as long as the call.
GrammarOutcome runGrammarQuery(const GrammarQuery& query) {
  GrammarOutcome outcome;
  try {
    db::Database database = db::Database::open(query.biblePath, db::OpenMode::Untrusted);
    outcome.result =
        searchGrammarWords(database, query.firstBook, query.lastBook, query.pattern, query.strong, query.lemma);
  } catch (const std::exception& error) {
    outcome.error = QString::fromUtf8(error.what());
  }
  return outcome;
}

}  // namespace tarvene
