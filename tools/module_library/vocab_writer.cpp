/*
 * Builds vocabulary modules, SQLite files that list for each chapter the words worth learning,
 * from an English, a Greek and a Hebrew Bible text. Each writer counts dictionary forms over the
 * whole text, ranks them by frequency, drops the rarer ones and checks that the rest have Korean
 * meanings before it creates the file. It then goes over the uses again to fill a VocabCorpus,
 * where a word is known by its rank, and writeVocabModule turns that corpus into tables. The
 * English text comes without lemmas, so EnglishLemmatizer derives them from a table of forms,
 * ending rules and the text's own word counts.
 */
#include "module_library/vocab_writer.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "core/db/sqlite.h"
#include "core/strongs_meaning.h"
#include "module_library/original_bible_writers.h"
#include "module_library/osis_text.h"
#include "module_library/strongs_lexicon_writer.h"
#include "module_library/sword_source.h"

namespace tarvene::library {
namespace {

// A chapter lists at most this many words: a page a learner works through,
// not an index of every word that stands in it.
constexpr size_t kWordsPerChapter = 40;

QStringList tableLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  QStringList lines;
  // The file is read in binary mode, so a carriage return stays at the end of its line. A line
  // holding just blanks or a carriage return is not skipped here, and readPairs rejects it.
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    lines << line;
  }
  return lines;
}

std::map<QString, QString> readPairs(const QString& path) {
  std::map<QString, QString> pairs;
  for (const QString& line : tableLines(path)) {
    const QStringList f = line.split(QLatin1Char('\t'));
    // The key must stand without blanks around it, since it is later matched exactly against words
    // from the text; the value is simply trimmed, which also removes a carriage return.
    if (f.size() != 2 || f[0].trimmed().isEmpty() || f[1].trimmed().isEmpty() || f[0] != f[0].trimmed()) {
      throw std::runtime_error(path.toStdString() + ": bad line \"" + line.toStdString() + "\"");
    }
    // A repeated key is an error even when both lines agree, so neither line silently wins over
    // the other.
    if (!pairs.emplace(f[0], f[1].trimmed()).second)
      throw std::runtime_error(path.toStdString() + ": " + f[0].toStdString() + " is listed twice");
  }
  return pairs;
}

// One word as the module lists it.
struct VocabWord {
  QString lemma;
  // Unset for English. The Greek and Hebrew writers put Strong's transliteration here when the
  // dictionary has one.
  std::optional<QString> ipa;
  QString ko;
  QString level;
  std::optional<QString> en;
};

// Where a word stands in one chapter: how often, and its first place.
struct ChapterUse {
  int count = 0;
  int verse = 0;
  // The highlight range within the text of that first verse, with end one past the last character.
  qsizetype start = 0;
  qsizetype end = 0;
};

// Member order gives the sort order, book and then chapter, so the map in VocabCorpus yields
// chapters in the order of the chapter_items primary key.
struct ChapterKey {
  int book = 0;
  int chapter = 0;
  auto operator<=>(const ChapterKey&) const = default;
};

// What the writers gather from a text: each word's uses by chapter and the
// verse texts the examples quote.
struct VocabCorpus {
  // A word's position here is its index in uses, and position plus one becomes its id in the words
  // table, so the order must not change once uses are recorded.
  std::vector<VocabWord> words;                          // in frequency order
  std::map<ChapterKey, std::map<size_t, ChapterUse>> uses;  // word index → use
  // Keyed by book, chapter and verse. A writer must store the text of each verse it records a use
  // in, because writeVocabTables looks it up with at(), which throws on a gap.
  std::map<std::tuple<int, int, int>, QString> verses;

  void use(size_t word, int book, int chapter, int verse, qsizetype start, qsizetype end) {
    ChapterUse& u = uses[{book, chapter}][word];
    // The place is set by the first call for a word in a chapter, and later calls just raise the
    // count. Callers therefore have to pass uses in reading order, or the example would quote a
    // later verse.
    if (u.count++ == 0) u = {1, verse, start, end};
  }
};

// The table must give a meaning to exactly the words the counts chose.
void checkMeanings(const std::string& id, const std::vector<QString>& chosen,
                   const std::map<QString, QString>& meanings) {
  // Both directions are checked: a chosen word without a meaning could not be listed, and a
  // leftover row shows that the table was made for another choice of words. Both lists go into one
  // message so that the table can be mended in one go.
  std::set<QString> wanted(chosen.begin(), chosen.end());
  QStringList missing, extra;
  for (const QString& w : chosen)
    if (!meanings.count(w)) missing << w;
  for (const auto& [w, ko] : meanings)
    if (!wanted.count(w)) extra << w;
  if (missing.isEmpty() && extra.isEmpty()) return;
  throw std::runtime_error(id + ": the meanings table does not match the words the text gives; without a meaning: " +
                           missing.join(QLatin1Char(' ')).toStdString() +
                           "; not chosen: " + extra.join(QLatin1Char(' ')).toStdString());
}

// The words a chapter lists: those that stand out in it most (occurrences in
// the chapter times the rarity of the word across chapters), shown in the
// order they first occur.
std::vector<std::pair<size_t, ChapterUse>> chapterChoice(const std::map<size_t, ChapterUse>& uses,
                                                         const std::vector<int>& chaptersOf, size_t chapters) {
  std::vector<std::pair<size_t, ChapterUse>> list(uses.begin(), uses.end());
  auto score = [&](const std::pair<size_t, ChapterUse>& u) {
    // A word found in every chapter scores log(1) = 0 however often it occurs. Of 260 chapters, a
    // word in 26 of them used 3 times here scores 3 × ln 10, about 6.9, and beats one in 130
    // chapters used 8 times, 8 × ln 2, about 5.5. The divisor is at least 1, as a word reaches
    // this list only by being used in some chapter.
    return u.second.count * std::log(static_cast<double>(chapters) / chaptersOf[u.first]);
  };
  std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
    const double sa = score(a), sb = score(b);
    // Equal scores go to the lower index, the word more frequent in the whole text, so the cut at
    // the limit gives the same words on each run.
    return sa != sb ? sa > sb : a.first < b.first;
  });
  if (list.size() > kWordsPerChapter) list.resize(kWordsPerChapter);
  // This sort has to follow the cut: it puts the survivors in reading order and discards the
  // ranking by score.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return std::pair(a.second.verse, a.second.start) < std::pair(b.second.verse, b.second.start);
  });
  return list;
}

void writeVocabTables(db::Database& db, const VocabCorpus& corpus) {
  db.exec(
      "CREATE TABLE words (id INTEGER PRIMARY KEY, lemma TEXT NOT NULL, ipa TEXT, ko TEXT NOT NULL, level TEXT, "
      "en TEXT)");
  db.exec(
      "CREATE TABLE idioms (id INTEGER PRIMARY KEY, phrase TEXT NOT NULL, ipa TEXT, ko TEXT NOT NULL, level TEXT, "
      "kind TEXT, en TEXT)");
  db.exec(
      "CREATE TABLE chapter_items (book INTEGER NOT NULL, chapter INTEGER NOT NULL, ord INTEGER NOT NULL, "
      "kind TEXT NOT NULL, item INTEGER NOT NULL, count INTEGER NOT NULL, verse INTEGER NOT NULL, text TEXT NOT NULL, "
      "hl_start INTEGER, hl_end INTEGER, PRIMARY KEY (book, chapter, ord)) WITHOUT ROWID");
  db::Statement word = db.prepare("INSERT INTO words (id, lemma, ipa, ko, level, en) VALUES (?, ?, ?, ?, ?, ?)");
  for (size_t i = 0; i < corpus.words.size(); ++i) {
    const VocabWord& w = corpus.words[i];
    word.bindAll(static_cast<int64_t>(i + 1), w.lemma, w.ipa, w.ko, w.level, w.en).run();
    word.reset();
  }
  // For each word, the number of chapters it occurs in. It must be complete before the first call
  // of chapterChoice, whose rarity weight depends on it.
  std::vector<int> chaptersOf(corpus.words.size(), 0);
  for (const auto& [key, uses] : corpus.uses)
    for (const auto& [w, use] : uses) ++chaptersOf[w];
  db::Statement item = db.prepare(
      "INSERT INTO chapter_items (book, chapter, ord, kind, item, count, verse, text, hl_start, hl_end) "
      "VALUES (?, ?, ?, 'w', ?, ?, ?, ?, ?, ?)");
  for (const auto& [key, uses] : corpus.uses) {
    int ord = 0;
    // corpus.uses.size() counts the chapters with at least one listed word, so a chapter with none
    // does not enter the rarity weight. Numbering starts again at 1 in each chapter, which keeps
    // (book, chapter, ord) unique.
    for (const auto& [w, use] : chapterChoice(uses, chaptersOf, corpus.uses.size())) {
      item.bindAll(key.book, key.chapter, ++ord, static_cast<int64_t>(w + 1), use.count, use.verse,
                   corpus.verses.at({key.book, key.chapter, use.verse}), static_cast<int64_t>(use.start),
                   static_cast<int64_t>(use.end))
          .run();
      item.reset();
    }
  }
  // The word sheet lists the other chapters that chose a word.
  db.exec("CREATE INDEX chapter_items_item ON chapter_items (kind, item)");
}

// The path must not already hold such a module, since SQLite refuses a plain CREATE TABLE for a
// table that exists.
db::Database createVocabModule(const std::string& path) {
  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  // Without a rollback journal or syncing the build is faster, but a write that fails partway
  // cannot be undone: its file has to be thrown away and built again. Both settings are made
  // before the transaction opens, because SQLite does not change them inside one.
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  return db;
}

const QString kMeaningsCredit = QStringLiteral("Korean meanings written for Tarvene by its developers.");

void writeVocabModule(const std::string& path, const VocabCorpus& corpus, const ModuleDescription& d,
                      const std::string& source) {
  db::Database db = createVocabModule(path);
  // One transaction around all inserts spares a commit for each row.
  db::inTransaction(db, [&] {
    writeVocabTables(db, corpus);
    writeModuleInfo(db, d, {{"source", source}});
  });
  db.close();
}

// The original-language vocabularies' levels, by how often the word occurs in the whole text.
QString frequencyLevel(int occurrences) {
  // The bounds are inclusive: 200 uses give the first level, 199 the second, 50 the third. Both
  // callers drop words under 30 uses, so the last level covers 30 to 49.
  return QString::fromUtf8(occurrences >= 200 ? "기초" : occurrences >= 100 ? "중급" : occurrences >= 50 ? "고급" : "심화");
}

}  // namespace

std::map<QString, QString> readVocabMeanings(const QString& path) { return readPairs(path); }

std::map<QString, QString> EnglishLemmatizer::readForms(const QString& path) { return readPairs(path); }

EnglishLemmatizer::EnglishLemmatizer(std::map<QString, QString> forms, std::map<QString, int> counts)
    : forms_(std::move(forms)), counts_(std::move(counts)) {}

int EnglishLemmatizer::count(const QString& form) const {
  // Answers 0 for the empty strings byRules passes where a candidate does not apply, so such a
  // candidate can never be picked.
  if (form.size() < 2) return 0;
  const auto it = counts_.find(form);
  return it == counts_.end() ? 0 : it->second;
}

// Returns the candidate the text itself uses most, or an empty string when it uses none of them.
// Only a strictly higher count replaces the best so far, so on a tie the earlier candidate wins
// and the order of the list matters.
QString EnglishLemmatizer::mostFrequent(std::initializer_list<QString> candidates) const {
  QString best;
  int bestCount = 0;
  for (const QString& c : candidates) {
    const int n = count(c);
    if (n > bestCount) {
      best = c;
      bestCount = n;
    }
  }
  return best;
}

// Strips one ending and accepts a base only if that base occurs in the text. A rule whose
// candidates all fail does not end the search; the word goes on to the later rules. The longer
// endings stand before the shorter ones they contain, so that "crieth" is tried as "cry" before
// the plain "eth" rule sees it.
QString EnglishLemmatizer::byRules(const QString& w) const {
  const qsizetype n = w.size();
  auto stem = [&](int cut) { return w.left(n - cut); };
  // "sitt" → "sit": a doubled last consonant before an ending.
  auto undoubled = [](const QString& s) {
    // Gives an empty string when the last two letters differ. The undoubled form is offered beside
    // the plain stem, not instead of it: "falling" yields both "fall" and "fal", and the counts
    // decide.
    return s.size() >= 3 && s.back() == s.at(s.size() - 2) ? s.left(s.size() - 1) : QString();
  };
  auto tryForms = [&](std::initializer_list<QString> candidates, QString& out) {
    out = mostFrequent(candidates);
    return !out.isEmpty();
  };
  QString r;
  // The length bound leaves short words to the next rule: "dieth" has five letters, so it skips
  // this one and becomes "die" through stem "di" plus "e".
  if (n >= 6 && w.endsWith(QLatin1String("ieth")) && tryForms({stem(4) + QLatin1Char('y')}, r)) return r;
  if (n >= 5 && w.endsWith(QLatin1String("eth")) &&
      tryForms({stem(3), stem(3) + QLatin1Char('e'), undoubled(stem(3))}, r))
    return r;
  // "lovedst" loses four letters to give "lov", then "love" with the "e" put back.
  if (n >= 6 && w.endsWith(QLatin1String("edst")) &&
      tryForms({stem(4), stem(4) + QLatin1Char('e'), undoubled(stem(4))}, r))
    return r;
  if (n >= 6 && w.endsWith(QLatin1String("iest")) && tryForms({stem(4) + QLatin1Char('y')}, r)) return r;
  if (n >= 5 && w.endsWith(QLatin1String("est")) && stem(3).size() >= 2 &&
      tryForms({stem(3), stem(3) + QLatin1Char('e'), undoubled(stem(3))}, r))
    return r;
  if (n >= 5 && w.endsWith(QLatin1String("ied")) && tryForms({stem(3) + QLatin1Char('y')}, r)) return r;
  // Cutting one letter covers bases that end in "e" ("loved" to "love"), cutting two covers the
  // others ("walked" to "walk").
  if (n >= 5 && w.endsWith(QLatin1String("ed")) && tryForms({stem(1), stem(2), undoubled(stem(2))}, r)) return r;
  if (n >= 6 && w.endsWith(QLatin1String("ying")) && tryForms({stem(4) + QStringLiteral("ie")}, r)) return r;
  if (n >= 5 && w.endsWith(QLatin1String("ing")) &&
      tryForms({stem(3), stem(3) + QLatin1Char('e'), undoubled(stem(3))}, r))
    return r;
  // "cities" becomes "city". The four-letter "dies" is too short for this rule and reaches the
  // next one, which cuts the "s" and gives "die".
  if (n >= 5 && w.endsWith(QLatin1String("ies")) && tryForms({stem(3) + QLatin1Char('y')}, r)) return r;
  // The excluded endings keep words such as "grass", "thus" and "this" whole. The shorter stem is
  // tried just for "es", as in "goes", where "goe" fails and "go" is found.
  if (n >= 4 && w.endsWith(QLatin1Char('s')) && !w.endsWith(QLatin1String("ss")) && !w.endsWith(QLatin1String("us")) &&
      !w.endsWith(QLatin1String("is")) &&
      tryForms({stem(1), w.endsWith(QLatin1String("es")) ? stem(2) : QString()}, r))
    return r;
  // With no attested base the word stands as its own dictionary form.
  return w;
}

// The forms table has the first word, for irregular forms the rules would miss. A base found by
// the rules is looked up once more, so one table row also serves the regular inflections of its
// word. A table value is not looked up again itself, so it must already be the final form.
QString EnglishLemmatizer::lemma(const QString& word) const {
  const auto cached = cache_.find(word);
  if (cached != cache_.end()) return cached->second;
  QString result;
  if (const auto it = forms_.find(word); it != forms_.end()) {
    result = it->second;
  } else {
    result = byRules(word);
    if (const auto again = forms_.find(result); again != forms_.end()) result = again->second;
  }
  // A "-" in the forms table takes a word out of the vocabulary. Callers see an empty lemma and
  // skip the token, and the cache keeps that empty answer.
  if (result == QLatin1String("-")) result.clear();
  cache_.emplace(word, result);
  return result;
}

std::vector<EnglishToken> englishTokens(const QString& verse) {
  // Apostrophes and hyphens count as part of a word only between letters: "father's" is one token,
  // while "fathers'" gives "fathers" without its mark. Offsets refer to the verse as passed in, so
  // they can serve as highlight positions.
  static const QRegularExpression word(QStringLiteral("[A-Za-z]+(?:['’-][A-Za-z]+)*"));
  std::vector<EnglishToken> tokens;
  for (auto it = word.globalMatch(verse); it.hasNext();) {
    const auto m = it.next();
    tokens.push_back({m.captured(), m.capturedStart(), m.capturedEnd()});
  }
  return tokens;
}

EnglishVocabWriter::EnglishVocabWriter(std::shared_ptr<const SwordSource> sword, QString formsPath,
                                       QString meaningsPath)
    : sword_(std::move(sword)), formsPath_(std::move(formsPath)), meaningsPath_(std::move(meaningsPath)) {}

namespace {

// The word a token counts as before it is brought to its dictionary form: lower
// case without a possessive ending; empty for a contraction.
QString englishSurface(const QString& token) {
  QString w = token.toLower();
  // The possessive goes first, so that "God's" counts as "god"; an apostrophe still left after
  // that marks a contraction, and the token is dropped. Both the straight and the curly mark are
  // handled.
  if (w.endsWith(QLatin1String("'s")) || w.endsWith(QStringLiteral("’s"))) w.chop(2);
  if (w.contains(QLatin1Char('\'')) || w.contains(QChar(0x2019))) return {};
  return w;
}

}  // namespace

ModuleDescription EnglishVocabWriter::write(const std::string& path) const {
  constexpr const char* kSwordModule = "engKJV2006eb";
  if (!sword_->hasModule(kSwordModule)) throw std::runtime_error("SWORD module engKJV2006eb is not installed");
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = "1.0";
  d.titles = {{"ko", "KJV 장별 영어 단어장"},
              {"en", "KJV Chapter Vocabulary"},
              {"zh", "KJV 逐章英语词汇"}};
  d.language = "en";
  d.attribution = "Words, counts and examples from the King James Version (1769 text; public domain). " +
                  kMeaningsCredit.toStdString();
  d.requiredModules = {"core"};

  struct Verse {
    int book, chapter, verse;
    QString text;
  };
  // Filled completely before any use is recorded, because each Use below keeps a pointer to its
  // verse; adding to this vector later could leave those pointers dangling.
  std::vector<Verse> verses;
  for (const RawVerse& raw : sword_->readVerses(kSwordModule)) {
    const CleanVerse clean = cleanOsisVerse(raw.markup);
    if (clean.text.empty()) continue;
    verses.push_back({raw.book, raw.chapter, raw.verse, QString::fromStdString(clean.text)});
  }

  // Names: a form written with a capital at least three times in four (the
  // text capitalises only names, the start of a sentence and God's titles).
  std::map<QString, int> counts, capitals;
  // A first pass over the whole text, since whether a form is a name, and which base the
  // lemmatizer prefers, depend on the final counts.
  for (const Verse& v : verses) {
    for (const EnglishToken& t : englishTokens(v.text)) {
      const QString w = englishSurface(t.text);
      if (w.isEmpty()) continue;
      ++counts[w];
      if (t.text.front().isUpper()) ++capitals[w];
    }
  }
  static const std::set<QString> titles = {QStringLiteral("god"), QStringLiteral("lord"), QStringLiteral("o")};
  // Whole numbers avoid a division: 3 capitals in 4 uses give 12 >= 12, a name, while 2 in 3 give
  // 8 >= 9, not a name. The listed titles are exempt, as their capitals would otherwise remove
  // them.
  auto isName = [&](const QString& w) { return !titles.count(w) && capitals[w] * 4 >= counts[w] * 3; };

  // The counts still include names and inflected forms; they serve as evidence that a base exists,
  // not as the ranking.
  const EnglishLemmatizer lemmas(EnglishLemmatizer::readForms(formsPath_), counts);
  std::map<QString, int> lemmaCounts;
  struct Use {
    QString lemma;
    const Verse* verse;
    qsizetype start, end;
  };
  std::vector<Use> uses;
  for (const Verse& v : verses) {
    for (const EnglishToken& t : englishTokens(v.text)) {
      const QString w = englishSurface(t.text);
      if (w.isEmpty() || isName(w)) continue;
      const QString l = lemmas.lemma(w);
      if (l.isEmpty()) continue;
      ++lemmaCounts[l];
      uses.push_back({l, &v, t.start, t.end});
    }
  }
  std::vector<std::pair<QString, int>> ranked(lemmaCounts.begin(), lemmaCounts.end());
  // The pairs come from a map in alphabetical order and the sort is stable, so words of equal
  // frequency stay alphabetical. That fixes which of them survive the cut and which id each gets.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  // This limit is tied to the divisor in the level calculation below. Raising it alone would let
  // the index run past the four levels.
  if (ranked.size() > 600) ranked.resize(600);
  std::vector<QString> chosen;
  for (const auto& [l, n] : ranked) chosen.push_back(l);
  const std::map<QString, QString> meanings = readVocabMeanings(meaningsPath_);
  checkMeanings(d.id, chosen, meanings);

  VocabCorpus corpus;
  std::map<QString, size_t> index;
  for (size_t i = 0; i < chosen.size(); ++i) {
    // Levels by frequency: the most frequent quarter is the basic one.
    static const char* const levels[] = {"기초", "중급", "고급", "심화"};
    // Ranks 0 to 149 give level 0, 150 gives 600 / 600 = 1, and 599 gives 2396 / 600 = 3. The
    // lookup with at() relies on checkMeanings having passed.
    corpus.words.push_back({chosen[i], std::nullopt, meanings.at(chosen[i]), QString::fromUtf8(levels[i * 4 / 600]),
                            std::nullopt});
    index[chosen[i]] = i;
  }
  // The uses were collected in reading order, which corpus.use needs to keep a word's first place.
  // Lemmas that missed the cut are not in the index and fall out here.
  for (const Use& u : uses) {
    const auto it = index.find(u.lemma);
    if (it == index.end()) continue;
    corpus.use(it->second, u.verse->book, u.verse->chapter, u.verse->verse, u.start, u.end);
    corpus.verses.emplace(std::tuple(u.verse->book, u.verse->chapter, u.verse->verse), u.verse->text);
  }

  writeVocabModule(path, corpus, d, std::string(kSwordModule) + " " + sword_->configEntry(kSwordModule, "Version"));
  return d;
}

GreekVocabWriter::GreekVocabWriter(QString morphgntDir, QString sblgntXmlPath, QString strongsGreekPath,
                                   QString meaningsPath)
    : dir_(std::move(morphgntDir)),
      sblgntPath_(std::move(sblgntXmlPath)),
      strongsPath_(std::move(strongsGreekPath)),
      meaningsPath_(std::move(meaningsPath)) {}

ModuleDescription GreekVocabWriter::write(const std::string& path) const {
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = "1.0";
  d.titles = {{"ko", "헬라어 신약 장별 단어장 (SBLGNT)"},
              {"en", "Greek New Testament Chapter Vocabulary (SBLGNT)"},
              {"zh", "希腊文新约逐章词汇 (SBLGNT)"}};
  d.language = "grc";
  d.license = "SBLGNT EULA (examples; http://sblgnt.com/license/); CC BY-SA 3.0 (MorphGNT lemmas); public domain "
              "(Strong's glosses)";
  d.attribution = "Examples: " + sblgntCredits(sblgntPath_).toStdString() +
                  " Lemmas: MorphGNT (https://github.com/morphgnt/sblgnt), CC BY-SA 3.0. English glosses: Strong's "
                  "Greek dictionary (public domain). " + kMeaningsCredit.toStdString();
  d.requiredModules = {"core"};

  const std::vector<GreekVerse> verses = readMorphGnt(dir_);
  std::map<QString, int> lemmaCounts;
  for (const GreekVerse& v : verses)
    for (const GreekWord& w : v.words) ++lemmaCounts[w.lemma];
  std::vector<std::pair<QString, int>> ranked;
  // The choice is a minimum of 30 uses rather than a fixed number of words, so the meanings table
  // has to change whenever a lemma crosses that bound.
  for (const auto& [lemma, n] : lemmaCounts)
    if (n >= 30) ranked.emplace_back(lemma, n);
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<QString> chosen;
  for (const auto& [l, n] : ranked) chosen.push_back(l);
  const std::map<QString, QString> meanings = readVocabMeanings(meaningsPath_);
  checkMeanings(d.id, chosen, meanings);

  const std::vector<StrongsEntry> entries = readStrongsGreek(strongsPath_);
  const GreekStrongsByLemma numbers(entries, readGreekLemmaSpellings(greekLemmaSpellingsTable()));
  std::map<std::string, const StrongsEntry*> byId;
  // The map points into entries, which must stay alive and unchanged while the words are built. If
  // an id appears twice, the first entry is kept.
  for (const StrongsEntry& e : entries) byId.emplace(e.id, &e);

  VocabCorpus corpus;
  std::map<QString, size_t> index;
  for (size_t i = 0; i < ranked.size(); ++i) {
    const auto& [lemma, n] = ranked[i];
    const QString level = frequencyLevel(n);
    VocabWord w{lemma, std::nullopt, meanings.at(lemma), level, std::nullopt};
    // The dictionary adds only extras here. A lemma without a matching Strong's entry is still
    // listed, with its meaning but no transliteration or English gloss.
    const auto entry = byId.find(numbers.find(lemma));
    if (entry != byId.end()) {
      // Strong's romanisation stands in for a pronunciation.
      if (!entry->second->translit.isEmpty()) w.ipa = entry->second->translit;
      if (!entry->second->meaning.isEmpty()) w.en = entry->second->meaning;
    }
    corpus.words.push_back(std::move(w));
    index[lemma] = i;
  }
  for (const GreekVerse& v : verses) {
    for (const GreekWord& w : v.words) {
      const auto it = index.find(w.lemma);
      if (it == index.end()) continue;
      corpus.use(it->second, v.book, v.chapter, v.verse, w.start, w.end);
      corpus.verses.emplace(std::tuple(v.book, v.chapter, v.verse), v.text);
    }
  }

  writeVocabModule(path, corpus, d, "bibledit-data SBLGNT with MorphGNT; glosses from strongsgreek.xml");
  return d;
}

HebrewVocabWriter::HebrewVocabWriter(QString morphhbDir, QString strongsHebrewPath, QString meaningsPath)
    : dir_(std::move(morphhbDir)), strongsPath_(std::move(strongsHebrewPath)), meaningsPath_(std::move(meaningsPath)) {}

ModuleDescription HebrewVocabWriter::write(const std::string& path) const {
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = "1.0";
  d.titles = {{"ko", "히브리어 구약 장별 단어장 (OSHB)"},
              {"en", "Hebrew Old Testament Chapter Vocabulary (OSHB)"},
              {"zh", "希伯来文旧约逐章词汇 (OSHB)"}};
  d.language = "hbo";
  d.license = "CC BY 4.0 (OSHB lemmas); public domain (Westminster Leningrad Codex text, Strong's glosses)";
  d.attribution = "Words and examples from the Open Scriptures Hebrew Bible (Westminster Leningrad Codex with the "
                  "OSHB lemmas, https://github.com/openscriptures/morphhb), CC BY 4.0. English glosses: Strong's "
                  "Hebrew dictionary (public domain). " + kMeaningsCredit.toStdString();
  d.requiredModules = {"core"};

  // A word is a Strong's number: the OSHB's lemmas are numbers.
  const std::vector<HebrewVerse> verses = readOshb(dir_);
  std::map<std::string, int> counts;
  // Words without a number are left out of the counts, so the empty string never enters the index
  // and the later pass skips them as well.
  for (const HebrewVerse& v : verses)
    for (const HebrewWord& w : v.words)
      if (!w.strong.empty()) ++counts[w.strong];
  std::vector<std::pair<std::string, int>> ranked;
  for (const auto& [number, n] : counts)
    if (n >= 30) ranked.emplace_back(number, n);
  // Ties keep the map's order, which compares the numbers as strings and not by value.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

  // The meanings table covers far more numbers than the vocabulary lists;
  // every number chosen must have its meaning.
  const std::map<std::string, QString> meanings = readStrongsKoreanMeanings(meaningsPath_);
  QStringList missing;
  for (const auto& [number, n] : ranked)
    if (!meanings.count(number)) missing << QString::fromStdString(number);
  if (!missing.isEmpty()) {
    throw std::runtime_error(d.id + ": the Korean meanings lack numbers the text uses 30 times or more: " +
                             missing.join(QLatin1Char(' ')).toStdString());
  }
  const std::vector<StrongsEntry> entries = readStrongsHebrew(strongsPath_);
  std::map<std::string, const StrongsEntry*> byId;
  for (const StrongsEntry& e : entries) byId.emplace(e.id, &e);

  VocabCorpus corpus;
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < ranked.size(); ++i) {
    const auto& [number, n] = ranked[i];
    const QString level = frequencyLevel(n);
    const auto entry = byId.find(number);
    // Unlike in Greek, the entry is required: the text supplies just a number, and the word shown
    // to the reader is the dictionary's own lemma.
    if (entry == byId.end() || entry->second->lemma.isEmpty())
      throw std::runtime_error(d.id + ": the Hebrew dictionary has no word for " + number);
    VocabWord w{entry->second->lemma, std::nullopt, meanings.at(number), level, std::nullopt};
    if (!entry->second->translit.isEmpty()) w.ipa = entry->second->translit;
    if (const QString en = strongsShortMeaning(entry->second->defEn); !en.isEmpty()) w.en = en;
    corpus.words.push_back(std::move(w));
    index[number] = i;
  }
  for (const HebrewVerse& v : verses) {
    for (const HebrewWord& w : v.words) {
      const auto it = index.find(w.strong);
      if (it == index.end()) continue;
      corpus.use(it->second, v.book, v.chapter, v.verse, w.start, w.end);
      corpus.verses.emplace(std::tuple(v.book, v.chapter, v.verse), v.text);
    }
  }

  writeVocabModule(path, corpus, d, "bibledit-data morphhb (OSHB, WLC 4.20); glosses from HebrewStrong.xml");
  return d;
}

}  // namespace tarvene::library
