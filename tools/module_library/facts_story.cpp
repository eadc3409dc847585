/*
 * Reads the story events and the family links for the facts module. readParallelSections and
 * readStoryTable load sections and event rows, and passageVerses resolves a passage list against
 * the verses a Bible has. For the families, kinFromGenealogies cuts each tagged verse into names,
 * words and stops with kinTokensOf, and readKinVerse matches a few fixed wordings on those tokens,
 * collecting ids in one map of Kin. Links are found within a single verse, except in Luke 3:23-38,
 * where one list of names runs across verses.
 */
#include "module_library/facts_story.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <stdexcept>

#include "module_library/book_table.h"

namespace tarvene::library {
namespace {

int bookOfEnglishName(const QString& name) {
  for (const BookEntry& b : bookTable())
    if (name == QLatin1String(b.names[1].name.data(), static_cast<qsizetype>(b.names[1].name.size()))) return b.id;
  return 0;
}

// Neither end has to exist in `known`, so verse 0 and verse 999 can serve as the open ends of a
// chapter. The end is inclusive, and a range that runs backwards adds nothing.
void appendVerseRange(std::vector<VerseKey>& out, const std::set<VerseKey>& known, VerseKey from, VerseKey to) {
  for (auto it = known.lower_bound(from); it != known.end() && *it <= to; ++it) out.push_back(*it);
}

QStringList recordKeysOf(const QString& field) {
  if (field.isEmpty() || field == QLatin1String("-")) return {};
  return field.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A verse's words and names in order, the gaps between tagged words split
// into their words and stops: what the genealogies' patterns are read on.
struct KinToken {
  enum Kind { name, word, stop } kind = word;
  QString text;  // lower case for words, the character for stops
  NamedPerson person;
};

std::vector<KinToken> kinTokensOf(const TaggedVerse& v, const PersonOfTag& personOf) {
  static const QRegularExpression pieces(QStringLiteral("[\\w’']+|[,;:.()]"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  std::vector<KinToken> tokens;
  auto addText = [&](const std::string& text) {
    for (auto it = pieces.globalMatch(QString::fromStdString(text)); it.hasNext();) {
      const QString piece = it.next().captured();
      KinToken t;
      t.kind = piece.front().isLetterOrNumber() ? KinToken::word : KinToken::stop;
      t.text = piece.toLower();
      tokens.push_back(std::move(t));
    }
  };
  for (size_t i = 0; i < v.tags.size();) {
    // The numbers of one word come one after the other with the same text.
    size_t end = i + 1;
    while (end < v.tags.size() && v.gaps[end].empty() && v.tags[end].second == v.tags[i].second) ++end;
    addText(v.gaps[i]);
    std::optional<NamedPerson> person;
    const QString word = QString::fromStdString(v.tags[i].second).trimmed();
    // Only a single capitalised word is put to personOf, with its numbers in turn until one names
    // a person. Anything else is split into plain words and stops, so a tagged phrase with a space
    // inside does not become a name.
    if (!word.isEmpty() && word.front().isUpper() && !word.contains(QLatin1Char(' '))) {
      for (size_t k = i; k < end && !person; ++k) person = personOf(v.tags[k].first, v.verse);
    }
    if (person) {
      KinToken t;
      t.kind = KinToken::name;
      t.person = *person;
      tokens.push_back(std::move(t));
    } else {
      addText(v.tags[i].second);
    }
    i = end;
  }
  return tokens;
}

// An index past the end answers false, and readKinVerse relies on it: at j = 0 its j - 1 wraps
// round to the largest size_t and matches nothing.
bool kinWord(const std::vector<KinToken>& t, size_t i, std::initializer_list<const char*> words) {
  if (i >= t.size() || t[i].kind != KinToken::word) return false;
  for (const char* w : words)
    if (t[i].text == QLatin1String(w)) return true;
  return false;
}
bool kinName(const std::vector<KinToken>& t, size_t i) { return i < t.size() && t[i].kind == KinToken::name; }
bool kinStop(const std::vector<KinToken>& t, size_t i, const char* stops) {
  return i < t.size() && t[i].kind == KinToken::stop && QLatin1String(stops).contains(t[i].text);
}
// Gender is optional, and a person without one is neither female nor male, so !isFemale lets the
// unknown through while isMale does not.
bool isFemale(const NamedPerson& p) { return p.gender == QLatin1String("Female"); }
bool isMale(const NamedPerson& p) { return p.gender == QLatin1String("Male"); }

// The names of a list from i on: "Er, and Onan, and Shelah"; returns the index after it.
size_t kinNameList(const std::vector<KinToken>& t, size_t i, std::vector<NamedPerson>& out) {
  // The comma and the "and" are stepped over only when another name follows. For "Er, and Onan,
  // and Shelah" read from token 0 the result is 7; in "Booz of Rachab" it is the index of "of",
  // where the caller looks for the mother. Without a name at i, i comes back and `out` is
  // untouched.
  while (kinName(t, i)) {
    out.push_back(t[i].person);
    size_t next = i + 1;
    if (kinStop(t, next, ",")) ++next;
    if (kinWord(t, next, {"and"})) ++next;
    if (!kinName(t, next)) return i + 1;
    i = next;
  }
  return i;
}

// A parent of unknown gender is entered as a father. The sets absorb repeated mentions, but two
// different fathers can stand side by side.
void addParent(std::map<int, Kin>& kin, const NamedPerson& child, const NamedPerson& parent) {
  if (child.id == parent.id) return;
  if (isFemale(parent)) {
    kin[child.id].mothers.insert(parent.id);
  } else {
    kin[child.id].fathers.insert(parent.id);
  }
}

// Both genders must be known and differ, otherwise nothing is recorded.
void addPartners(std::map<int, Kin>& kin, const NamedPerson& a, const NamedPerson& b) {
  if (a.id == b.id || !((isMale(a) && isFemale(b)) || (isFemale(a) && isMale(b)))) return;
  kin[a.id].partners.insert(b.id);
  kin[b.id].partners.insert(a.id);
}

void readKinVerse(const std::vector<KinToken>& t, std::map<int, Kin>& kin) {
  for (size_t j = 0; j < t.size(); ++j) {
    // "Terah begat Abram, Nahor, and Haran", "Salmon begat Booz of Rachab", "Adah bare Jabal".
    if (kinWord(t, j, {"begat", "begot", "bare"})) {
      const bool bare = t[j].text == QLatin1String("bare");
      std::optional<NamedPerson> subject;
      // The subject is the nearest name before the verb, and the search stops at an earlier verb
      // of this kind. In "Abraham begat Isaac; and Isaac begat Jacob" the second verb finds Isaac.
      for (size_t k = j; k-- > 0;) {
        if (kinWord(t, k, {"begat", "begot", "bare"})) break;
        if (kinName(t, k)) {
          subject = t[k].person;
          break;
        }
      }
      // "Hagar bare Abram a son": the name after "bare" is the father when a child word follows it.
      if (bare && kinName(t, j + 1) && kinWord(t, j + 2, {"a", "sons", "children", "twins", "daughters"})) {
        // Only the couple is recorded, as the child has no name here; going on would enter Abram
        // as Hagar's child.
        if (subject) addPartners(kin, *subject, t[j + 1].person);
        continue;
      }
      std::vector<NamedPerson> children;
      const size_t after = kinNameList(t, j + 1, children);
      std::optional<NamedPerson> mother;
      if (kinWord(t, after, {"of"}) && kinName(t, after + 1) && isFemale(t[after + 1].person)) mother = t[after + 1].person;
      // In "Salmon begat Booz of Rachab" Booz gets Salmon as father and Rachab as mother, and the
      // parents become partners if Salmon is known to be male. "bare" needs a subject known to be
      // female; the other verbs need one not known to be female.
      for (const NamedPerson& c : children) {
        if (subject && (bare ? isFemale(*subject) : !isFemale(*subject))) addParent(kin, c, *subject);
        if (mother) addParent(kin, c, *mother);
      }
      if (subject && mother && !bare) addPartners(kin, *subject, *mother);
      continue;
    }
    // "Joshua the son of Nun", "Bathsheba, the daughter of Eliam", "Abigail the wife of Nabal".
    if (kinWord(t, j, {"son", "daughter", "wife"}) && kinWord(t, j - 1, {"the"}) && kinWord(t, j + 1, {"of"}) &&
        kinName(t, j + 2) && j >= 2) {
      // Steps back over "the" and an optional comma: in "Bathsheba, the daughter of Eliam" j is 3,
      // y starts at the comma at 1 and moves to the name at 0. In "A, the son of B, the son of C"
      // the second match starts from B, so C becomes B's parent and not A's.
      size_t y = j - 2;
      if (kinStop(t, y, ",") && y > 0) --y;
      if (!kinName(t, y)) continue;
      const NamedPerson& who = t[y].person;
      const NamedPerson& of = t[j + 2].person;
      if (t[j].text == QLatin1String("wife")) {
        addPartners(kin, who, of);
      } else if ((t[j].text == QLatin1String("son") && !isFemale(who)) ||
                 (t[j].text == QLatin1String("daughter") && !isMale(who))) {
        addParent(kin, who, of);
      }
      continue;
    }
    // "Sarai his wife": the man is the last name before her.
    if (kinWord(t, j, {"wife"}) && kinWord(t, j - 1, {"his"}) && j >= 2 && kinName(t, j - 2) &&
        isFemale(t[j - 2].person)) {
      // The search starts left of her name and passes over women and people of unknown gender. In
      // "Abram took Sarai his wife" it goes from "took" to Abram.
      for (size_t k = j - 2; k-- > 0;) {
        if (kinName(t, k) && isMale(t[k].person)) {
          addPartners(kin, t[k].person, t[j - 2].person);
          break;
        }
      }
      continue;
    }
    // "The sons of Judah; Er, and Onan, and Shelah".
    if (kinWord(t, j, {"sons"}) && kinWord(t, j + 1, {"of"}) && kinName(t, j + 2) && kinStop(t, j + 3, ";:")) {
      // The stop after the parent's name tells a list from running text such as "the sons of Judah
      // went". The parent may be a woman, and addParent then enters her as the mother.
      std::vector<NamedPerson> children;
      kinNameList(t, j + 4, children);
      for (const NamedPerson& c : children) addParent(kin, c, t[j + 2].person);
    }
  }
}

}  // namespace

std::vector<ParallelSection> readParallelSections(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  QXmlStreamReader xml(&file);
  std::vector<ParallelSection> sections;
  static const QRegularExpression range(QStringLiteral("^(\\d+)(?:-(\\d+))?$"));
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("section")) {
      sections.push_back({xml.attributes().value(QStringLiteral("title")).toString().simplified(), {}});
    } else if (xml.name() == QLatin1String("reference") && !sections.empty()) {
      const auto a = xml.attributes();
      // A reference without its book (a few in the Gospels' file) cannot be placed.
      const int book = bookOfEnglishName(a.value(QStringLiteral("book")).toString());
      const int chapter = a.value(QStringLiteral("chapter")).toInt();
      const auto m = range.match(a.value(QStringLiteral("verse")).toString());
      // A missing or unreadable chapter becomes 0 through toInt, and a verse must look like "5" or
      // "5-8", which gives 5, 6, 7 and 8. Other references are passed over without an error.
      if (book == 0 || chapter == 0 || !m.hasMatch()) continue;
      const int first = m.captured(1).toInt();
      const int last = m.captured(2).isEmpty() ? first : m.captured(2).toInt();
      for (int v = first; v <= last; ++v) sections.back().verses.emplace_back(book, chapter, v);
    }
  }
  if (xml.hasError()) throw std::runtime_error(path.toStdString() + ": " + xml.errorString().toStdString());
  if (sections.empty()) throw std::runtime_error(path.toStdString() + ": no harmony sections");
  return sections;
}

std::vector<VerseKey> passageVerses(const QString& text, const std::set<VerseKey>& known) {
  static const QRegularExpression item(QStringLiteral("^(\\d+)(?::(\\d+))?(?:-(\\d+)(?::(\\d+))?)?$"));
  std::vector<VerseKey> out;
  int book = 0;
  for (const QString& rawPart : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    QString part = rawPart.trimmed();
    const qsizetype space = part.indexOf(QLatin1Char(' '));
    if (space > 0) {
      // The book carries over to later parts, so in "Gen 11; 12" the 12 is Genesis too. An unknown
      // code stays in the part, which then either has no book yet or fails the pattern below; both
      // throw.
      if (const BookEntry* b = bookByOsis(part.left(space).toStdString())) {
        book = b->id;
        part = part.mid(space + 1).trimmed();
      }
    }
    if (book == 0) throw std::runtime_error("passage without its book: " + text.toStdString());
    int chapter = 0;
    for (const QString& rawItem : part.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      const QString it = rawItem.trimmed();
      const auto m = item.match(it);
      if (!m.hasMatch()) throw std::runtime_error("cannot read the passage \"" + it.toStdString() + "\" of " +
                                                  text.toStdString());
      // After "12:1" a bare number is a verse of chapter 12.
      const bool verseOnly = chapter != 0 && m.captured(2).isEmpty() && part.contains(QLatin1Char(':'));
      // In "12:1,5-7" the second item gives verses 5 to 7 of chapter 12. "12,14" has no colon, so
      // both numbers are chapters.
      if (verseOnly) {
        const int v1 = m.captured(1).toInt();
        const int v2 = m.captured(3).isEmpty() ? v1 : m.captured(3).toInt();
        appendVerseRange(out, known, {book, chapter, v1}, {book, chapter, v2});
        continue;
      }
      chapter = m.captured(1).toInt();
      const bool hasVerse = !m.captured(2).isEmpty();
      const int v1 = hasVerse ? m.captured(2).toInt() : 0;
      // The end defaults to the start verse, or to 999 for a bare chapter. "11:27-12:9" ends at
      // 12:9, "2:1-4" at 2:4 and "3-5" at 5:999, past any verse number. A bare chapter starts from
      // verse 0, so "14" covers 14:0 to 14:999.
      VerseKey to{book, chapter, hasVerse ? v1 : 999};
      if (!m.captured(3).isEmpty()) {
        if (!m.captured(4).isEmpty()) {
          to = {book, m.captured(3).toInt(), m.captured(4).toInt()};
        } else if (hasVerse) {
          to = {book, chapter, m.captured(3).toInt()};
        } else {
          to = {book, m.captured(3).toInt(), 999};
        }
      }
      const size_t before = out.size();
      appendVerseRange(out, known, {book, chapter, v1}, to);
      if (out.size() == before) throw std::runtime_error("the passage \"" + it.toStdString() + "\" of " +
                                                         text.toStdString() + " has no verses");
      // A later bare number counts from where the range ended: after "11:27-12:9" a ",20" means
      // 12:20.
      chapter = std::get<1>(to);
    }
  }
  return out;
}

std::vector<StoryRow> readStoryTable(const QString& path) {
  std::vector<StoryRow> rows;
  forEachFactsTableLine(path, [&](const QStringList& f, int line) {
    bool yearOk = true;
    if (f.size() != 6 || f[0].isEmpty() || f[1].isEmpty() || f[2].isEmpty() || f[3].isEmpty())
      throw std::runtime_error(factsTableError(path, line, "a line needs six fields: English and Korean titles, year, "
                                                     "passages, people, places"));
    StoryRow r;
    r.line = line;
    r.titleEn = f[0];
    if (f[1] != QLatin1String("-")) r.titleKo = f[1];
    // A "-" leaves the year unset and yearOk true; anything else has to be a whole number, which
    // may be negative.
    if (f[2] != QLatin1String("-")) r.year = f[2].toInt(&yearOk);
    if (!yearOk) throw std::runtime_error(factsTableError(path, line, "the year is no whole number"));
    if (f[3] != QLatin1String("-")) r.passages = f[3];
    r.people = recordKeysOf(f[4]);
    r.places = recordKeysOf(f[5]);
    if (r.titleKo.isEmpty() && !r.passages.isEmpty())
      throw std::runtime_error(factsTableError(path, line, "a line that is no event takes no passages"));
    rows.push_back(std::move(r));
  });
  return rows;
}

std::map<int, Kin> kinFromGenealogies(const std::vector<TaggedVerse>& kjv, const PersonOfTag& personOf) {
  std::map<int, Kin> kin;
  // Luke's line of Jesus names each man after his son: "Joseph, which was the son of Heli".
  std::vector<NamedPerson> lukesLine;
  for (const TaggedVerse& v : kjv) {
    const std::vector<KinToken> tokens = kinTokensOf(v, personOf);
    const auto [book, chapter, verse] = v.verse;
    // "The book of the generation of Jesus Christ, the son of David, the son of
    // Abraham" names forefathers, not fathers.
    if (book == 40 && chapter == 1 && verse == 1) continue;
    if (book == 42 && chapter == 3 && verse >= 23 && verse <= 38) {
      // The names gather over all these verses before any link is made, so `kjv` has to hold them
      // in order.
      for (const KinToken& t : tokens)
        if (t.kind == KinToken::name && (lukesLine.empty() || lukesLine.back().id != t.person.id))
          lukesLine.push_back(t.person);
      continue;
    }
    readKinVerse(tokens, kin);
  }
  // Each name is the child of the one after it: with Joseph followed by Heli, Heli becomes
  // Joseph's father.
  for (size_t i = 1; i < lukesLine.size(); ++i) addParent(kin, lukesLine[i - 1], lukesLine[i]);
  return kin;
}

std::vector<KinLine> readKinTable(const QString& path) {
  std::vector<KinLine> lines;
  forEachFactsTableLine(path, [&](const QStringList& f, int line) {
    static const QStringList relations{QStringLiteral("father"), QStringLiteral("mother"), QStringLiteral("partner")};
    if (f.size() != 5 || f[0].isEmpty() || f[1].isEmpty() || !relations.contains(f[2]) || f[3].isEmpty() ||
        f[4].isEmpty())
      throw std::runtime_error(factsTableError(path, line, "a line needs a person's key and name, father, mother or "
                                                     "partner, the relative's key and name"));
    // Keys and names are passed on as read; whether they belong to a record is not checked here.
    lines.push_back({line, f[0].toStdString(), f[1], f[2], f[3].toStdString(), f[4]});
  });
  return lines;
}

}  // namespace tarvene::library
