/*
 * Builds the SQLite module of a topical Bible index: topics, their indented lines, and the Bible
 * places and other topics each line points to. The dictionary's entries are first parsed into
 * drafts held in memory, because a line may refer to a topic that comes later. SeeTargets is then
 * built from all the names and resolves those references while the rows are written. A topic's
 * position in the parsed list ties the steps together: SeeTargets answers with it, and the row id
 * is that position plus one. Translated names and headings come from two tables read before the
 * database is opened.
 */
#include "module_library/topics_writer.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "core/db/sqlite.h"
#include "module_library/book_table.h"
#include "module_library/source_text.h"
#include "module_library/sword_source.h"

namespace tarvene::library {

namespace {

// Verse 0 means the whole chapter.
struct TopicPlace {
  int book = 0;
  int chapter = 0;
  int verse = 0;
};

// "Gen.1.3" gives chapter 1, verse 3, and "Gen.1" gives chapter 1, verse 0. A written verse below
// 1 is refused, so 0 can only mean that no verse was given.
std::optional<TopicPlace> parsePoint(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  const BookEntry* book = bookByOsis(parts[0].toStdString());
  if (!book) return std::nullopt;
  bool ok = false;
  TopicPlace p{book->id, parts[1].toInt(&ok), 0};
  if (!ok || p.chapter < 1) return std::nullopt;
  if (parts.size() == 3) {
    p.verse = parts[2].toInt(&ok);
    if (!ok || p.verse < 1) return std::nullopt;
  }
  return p;
}

// What is left of a line once its references are out: the separators that
// stood between them go, and so do the source's stray blanks in "Abraham' s".
QString tidyLineText(QString text) {
  static const QRegularExpression separators(QStringLiteral("(\\s*[;,]){2,}\\s*"));
  static const QRegularExpression trailing(QStringLiteral("[\\s;,:]+$"));
  static const QRegularExpression leading(QStringLiteral("^[\\s→;,]+"));
  text.replace(QStringLiteral("' s "), QStringLiteral("'s "));
  text.replace(QStringLiteral("\u201C;"), QStringLiteral("\u201C"));
  text = text.simplified();
  // A run of two or more separators becomes one: "faith; ; , works" ends as "faith; works". A
  // single comma stays as it is.
  text.replace(separators, QStringLiteral("; "));
  text.remove(trailing);
  text.remove(leading);
  return text;
}

bool isOneChapterBook(int book) {
  for (const BookEntry& b : bookTable()) {
    if (b.id == book) return b.chapters == 1;
  }
  return false;
}

}  // namespace

// "Gen.1.1-Gen.2.3" becomes 1:1 to 2:3, and a single point gets itself as its end. Both ends must
// name the book, so "Gen.1.1-3" gives nothing, as do ranges across two books or running backwards.
std::optional<TopicRefRow> parseOsisRange(const QString& osisRef) {
  const QStringList ends = osisRef.trimmed().split(QLatin1Char('-'));
  if (ends.size() > 2) return std::nullopt;
  const auto start = parsePoint(ends[0]);
  if (!start) return std::nullopt;
  TopicRefRow ref{start->book, start->chapter, start->verse, start->chapter, start->verse};
  if (ends.size() == 2) {
    const auto end = parsePoint(ends[1]);
    if (!end || end->book != start->book || end->chapter < start->chapter) return std::nullopt;
    // An end without a verse reaches to the end of its chapter, so it cannot lie before the start
    // verse and is let through.
    if (end->chapter == start->chapter && end->verse != 0 && end->verse < start->verse) return std::nullopt;
    ref.endChapter = end->chapter;
    ref.endVerse = end->verse;
  }
  return ref;
}

// Walks the markup once with at most one line open in current. Line breaks, items and lists close
// it; text and links go to the open line or start one. Throws on malformed XML.
std::vector<TopicLineDraft> parseNaveEntry(const QString& markup) {
  std::vector<TopicLineDraft> lines;
  std::optional<TopicLineDraft> current;
  // Tidying comes before the test, so a line of mere separators is dropped unless it has
  // references. The reset is needed because a moved-from optional still counts as filled.
  auto finish = [&] {
    if (!current) return;
    current->text = tidyLineText(current->text);
    if (!current->text.isEmpty() || !current->refs.empty()) lines.push_back(std::move(*current));
    current.reset();
  };
  // The depth counts only when a line is opened; an open line keeps the depth it began with.
  auto line = [&](int depth) -> TopicLineDraft& {
    if (!current) current = TopicLineDraft{depth, {}, {}, {}};
    return *current;
  };
  // An entry may be bare text or several elements side by side, while XML needs a single root.
  QXmlStreamReader r(QStringLiteral("<r>") + markup + QStringLiteral("</r>"));
  int listDepth = 0;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      const auto name = r.name();
      if (name == QLatin1String("lb")) {
        finish();
        line(listDepth);
      } else if (name == QLatin1String("list")) {
        // Closes the text before the list while the old depth still holds. Items of an outer list
        // get depth 1, those of a list inside it depth 2, and text outside any list 0.
        finish();
        ++listDepth;
      } else if (name == QLatin1String("item")) {
        finish();
        line(listDepth);
      } else if (name == QLatin1String("ref")) {
        // The attributes have to be read first: readElementText moves the reader on to the link's
        // end tag.
        const QString osis = r.attributes().value(QLatin1String("osisRef")).toString();
        const QString target = r.attributes().value(QLatin1String("target")).toString();
        const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
        // The words of a Bible link are dropped, since the parsed place stands for them; an
        // osisRef that does not parse adds nothing. Other links keep their words in the line, and
        // "Nave:FAITH" also adds FAITH to see.
        if (!osis.isEmpty()) {
          if (const auto ref = parseOsisRange(osis)) line(listDepth).refs.push_back(*ref);
        } else {
          TopicLineDraft& l = line(listDepth);
          l.text += text;
          if (target.startsWith(QLatin1String("Nave:"))) l.see << target.mid(5);
        }
      }
    } else if (r.isEndElement()) {
      const auto name = r.name();
      if (name == QLatin1String("item")) finish();
      if (name == QLatin1String("list")) {
        // Text that follows an inner list within the same item starts a new line at the outer
        // depth, because the start of the list has closed the item's first line.
        finish();
        listDepth = std::max(0, listDepth - 1);
      }
    } else if (r.isCharacters() && !r.isWhitespace()) {
      TopicLineDraft& l = line(listDepth);
      QString text = r.text().toString();
      // "Jude 1:21" in the source links only "Jude 1" (verse 1) and leaves
      // ":21" as text: in a book of one chapter the number after the colon is
      // the verse, and a list of them ("1:5-7,11") gives one reference each.
      static const QRegularExpression verses(QStringLiteral("^:(\\d+(?:-\\d+)?(?:,\\d+(?:-\\d+)?)*)"));
      const auto m = verses.match(text);
      // The last reference must be exactly verse 1 of a one-chapter book. For "Jude 1" followed by
      // ":5-7,11; " it is taken back, 1:5-7 and 1:11 take its place, and only "; " is left as
      // text.
      if (m.hasMatch() && !l.refs.empty() && l.refs.back().chapter == 1 && l.refs.back().verse == 1 &&
          l.refs.back().endVerse == 1 && isOneChapterBook(l.refs.back().book)) {
        const int book = l.refs.back().book;
        l.refs.pop_back();
        for (const QString& part : m.captured(1).split(QLatin1Char(','))) {
          const QStringList range = part.split(QLatin1Char('-'));
          const int from = range[0].toInt();
          const int to = range.size() > 1 ? range[1].toInt() : from;
          if (from >= 1 && to >= from) l.refs.push_back({book, 1, from, 1, to});
        }
        text = text.mid(m.capturedLength());
      }
      l.text += text;
    }
  }
  finish();
  // A parse error also ends the loop, so it is checked here; the entry is refused as a whole
  // rather than returned cut short.
  if (r.hasError()) throw std::runtime_error("unreadable topic markup: " + r.errorString().toStdString());
  return lines;
}

namespace {

// "WICKED (PEOPLE)" and "JESUS, THE CHRIST" are known by what stands before
// the parenthesis or the first comma.
QString topicLeadingName(const QString& name) {
  const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[,(]")));
  return (cut < 0 ? name : name.left(cut)).trimmed();
}

// The target as written, then its other number: the source links
// "AFFLICTION", "PRIESTS" and "BLESSINGS" to topics named in the other.
QStringList topicNumberForms(const QString& word) {
  // The order is the order of preference. "CITIES" gives CITIES, CITY, CITI and CITIE; forms that
  // are no words matter only if a topic bears that name. The endings are compared in capitals, as
  // the index writes its names.
  QStringList forms{word};
  if (word.endsWith(QLatin1String("IES"))) forms << word.chopped(3) + QLatin1Char('Y');
  if (word.endsWith(QLatin1String("ES"))) forms << word.chopped(2);
  if (word.endsWith(QLatin1Char('S'))) {
    forms << word.chopped(1);
  } else {
    forms << word + QLatin1Char('S') << word + QLatin1String("ES");
    if (word.endsWith(QLatin1Char('Y'))) forms << word.chopped(1) + QLatin1String("IES");
  }
  return forms;
}

// Words that join a topic's name to what the link says of it: "FAITH IN
// CHRIST" is the topic FAITH, "MERCY SEAT" is not the topic MERCY.
bool joinsATopicQualifier(const QString& word) {
  static const QStringList joins{QStringLiteral("OF"),   QStringLiteral("IN"),     QStringLiteral("TO"),
                                 QStringLiteral("FROM"), QStringLiteral("BEFORE"), QStringLiteral("AND"),
                                 QStringLiteral("ACCORDING"), QStringLiteral("FOR"), QStringLiteral("ON")};
  return joins.contains(word);
}

}  // namespace

// sizes runs parallel to topicNames, and a missing size counts as 0. Of two topics with the same
// name the larger answers to it: with sizes 3 and 12 the second, with equal sizes the first.
SeeTargets::SeeTargets(const QStringList& topicNames, const std::vector<int>& sizes) : names_(topicNames) {
  const auto sizeOf = [&](int i) { return size_t(i) < sizes.size() ? sizes[size_t(i)] : 0; };
  for (int i = 0; i < names_.size(); ++i) {
    auto [it, fresh] = exact_.emplace(names_[i], i);
    if (!fresh && sizeOf(i) > sizeOf(it->second)) it->second = i;
    leading_.emplace(topicLeadingName(names_[i]), i);
  }
}

// Several candidates give no answer, so that a loose match never picks one of them by chance.
std::optional<int> SeeTargets::unique(const std::vector<int>& candidates) const {
  if (candidates.size() == 1) return candidates.front();
  return std::nullopt;
}

std::vector<int> SeeTargets::byLeadingName(const QString& name) const {
  std::vector<int> found;
  const auto [from, to] = leading_.equal_range(name);
  for (auto it = from; it != to; ++it) found.push_back(it->second);
  return found;
}

// The names are sorted, so those sharing a prefix stand together from lower_bound on. The added
// blank keeps to whole words: "FAITH" finds names going on with "FAITH ", not "FAITHFULNESS".
std::vector<int> SeeTargets::beginningWith(const QString& words) const {
  std::vector<int> found;
  const QString prefix = words + QLatin1Char(' ');
  for (auto it = exact_.lower_bound(prefix); it != exact_.end() && it->first.startsWith(prefix); ++it) {
    found.push_back(it->second);
  }
  return found;
}

// Goes from strict to loose: the name as written, its other number, a single topic with that
// leading name, a single one beginning with it, then the words before a joining word. Each step
// tries every form before a looser one begins. The result is an index into the constructor's
// names, not a row id.
std::optional<int> SeeTargets::resolve(const QString& rawTarget) const {
  const QString target = rawTarget.simplified();
  if (target.isEmpty()) return std::nullopt;
  if (auto it = exact_.find(target); it != exact_.end()) return it->second;
  const auto answer = [&](const QString& name) -> std::optional<int> {
    const QStringList forms = topicNumberForms(name);
    for (const QString& form : forms) {
      if (auto it = exact_.find(form); it != exact_.end()) return it->second;
    }
    for (const QString& form : forms) {
      if (auto one = unique(byLeadingName(form))) return one;
    }
    for (const QString& form : forms) {
      if (auto one = unique(beginningWith(form))) return one;
    }
    // The longest topic name the target begins with, when a joining word
    // follows it.
    const QStringList words = name.split(QLatin1Char(' '));
    // Going down from the last word tries the longest head first. In "FAITH IN CHRIST" k = 2 is
    // CHRIST, which joins nothing; k = 1 is IN, so FAITH is looked up.
    for (qsizetype k = words.size() - 1; k >= 1; --k) {
      if (!joinsATopicQualifier(words[k])) continue;
      const QString head = words.mid(0, k).join(QLatin1Char(' '));
      if (auto it = exact_.find(head); it != exact_.end()) return it->second;
    }
    return std::nullopt;
  };
  if (auto found = answer(target)) return found;
  // "SATAN, KINGDOM OF": the topic SATAN.
  const QString lead = topicLeadingName(target);
  // Without a comma or parenthesis the leading name is the target itself, and searching again
  // would find nothing new.
  if (lead != target && !lead.isEmpty()) return answer(lead);
  return std::nullopt;
}


// Keyed by the first column. A key listed twice stops the build with its line number, where a map
// would otherwise silently keep the first.
std::map<QString, TopicNames> readTopicNames(const QString& path) {
  std::map<QString, TopicNames> names;
  for (const auto& [number, f] : tableLines(path, 3, "topic names", "a topic needs its name, a Korean and a Chinese name")) {
    if (!names.emplace(f[0], TopicNames{f[1], f[2]}).second) {
      throw std::runtime_error(path.toStdString() + ":" + std::to_string(number) + ": " + f[0].toStdString() +
                               " is named twice");
    }
  }
  return names;
}

// Counts references, not lines or verses: a range is one.
int NaveTopic::size() const {
  int n = 0;
  for (const TopicLineDraft& l : lines) n += static_cast<int>(l.refs.size());
  return n;
}

// Names can repeat in the index, and whether the first of them does is known only after the last
// entry, hence the second pass. Two entries called NAME get the keys "NAME #1" and "NAME #2" in
// dictionary order; for a name that occurs once, key and name are the same.
std::vector<NaveTopic> naveTopics(const SwordSource& sword, const std::string& swordModule) {
  std::vector<NaveTopic> topics;
  std::map<QString, int> seen;
  for (const RawDictionaryEntry& e : sword.readDictionary(swordModule)) {
    const QString name = QString::fromStdString(e.key).simplified();
    if (name.isEmpty()) continue;
    ++seen[name];
    topics.push_back({name, name, parseNaveEntry(QString::fromStdString(e.markup))});
  }
  std::map<QString, int> numbered;
  for (NaveTopic& t : topics)
    if (seen[t.name] > 1) t.key = t.name + QStringLiteral(" #") + QString::number(++numbered[t.name]);
  return topics;
}

// The check runs one way: each name in the table must be a topic's key, but a topic may lack a
// row. For a repeated name the bare form is refused, since it would not say which topic is meant.
std::map<QString, TopicNames> topicNamesOf(const std::vector<NaveTopic>& topics, const QString& namesPath,
                                           const std::string& moduleId) {
  std::map<QString, TopicNames> names = readTopicNames(namesPath);
  std::set<QString> keys;
  for (const NaveTopic& t : topics) keys.insert(t.key);
  for (const auto& [key, local] : names) {
    if (!keys.count(key))
      throw std::runtime_error(moduleId + ": the topic names table names " + key.toStdString() +
                               ", which is no topic of the index (a name it lists twice is named \"NAME #1\", "
                               "\"NAME #2\")");
  }
  return names;
}

std::map<QString, QString> readTopicHeadings(const QString& path) {
  std::map<QString, QString> headings;
  for (const auto& [number, f] : tableLines(path, 2, "topic headings", "a heading, then its Korean, separated by a tab")) {
    if (!headings.emplace(f[0], f[1]).second)
      throw std::runtime_error(path.toStdString() + ":" + std::to_string(number) + ": " + f[0].toStdString() +
                               " is listed twice");
  }
  return headings;
}

TopicsWriter::TopicsWriter(std::shared_ptr<const SwordSource> sword, QString namesPath, std::string swordModule,
                           QString headingsPath)
    : sword_(std::move(sword)),
      namesPath_(std::move(namesPath)),
      swordModule_(std::move(swordModule)),
      headingsPath_(std::move(headingsPath)) {}

// The source and both tables are read and checked before the database is opened, so an error in
// them leaves no half-written file. The path must not hold these tables yet, as they are created
// unconditionally.
ModuleDescription TopicsWriter::write(const std::string& path) const {
  ModuleDescription d;
  d.id = id();
  d.type = kind();
  d.version = numericVersion(sword_->configEntry(swordModule_, "Version"));
  d.titles = {{"ko", "네이브 주제 성경"}, {"en", "Nave's Topical Bible"}, {"zh", "奈夫圣经主题索引"}};
  d.language = "en";
  d.attribution = "Orville J. Nave, Nave's Topical Bible (1896), public domain. SWORD module \"" + swordModule_ +
                  "\" " + sword_->configEntry(swordModule_, "Version") + " from the CCEL edition (" +
                  sword_->configEntry(swordModule_, "TextSource") + ").";

  const std::vector<NaveTopic> topics = naveTopics(*sword_, swordModule_);
  // Stops a source that was read only in part from becoming a module that looks complete.
  if (topics.size() < 5000) {
    throw std::runtime_error(d.id + ": only " + std::to_string(topics.size()) + " topics in " + swordModule_);
  }
  const std::map<QString, TopicNames> localNames = topicNamesOf(topics, namesPath_, d.id);
  QStringList topicNames;
  std::vector<int> sizes;
  for (const NaveTopic& t : topics) {
    topicNames << t.name;
    sizes.push_back(t.size());
  }
  const SeeTargets seeTargets(topicNames, sizes);
  const std::map<QString, QString> headings = readTopicHeadings(headingsPath_);

  db::Database db = db::Database::open(QString::fromStdString(path), db::OpenMode::ReadWriteCreate);
  // Without a journal SQLite cannot roll back, so a file whose writing broke off has to be made
  // anew.
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  db::inTransaction(db, [&] {
    db.exec(
        "CREATE TABLE topics (id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_ko TEXT, size INTEGER NOT NULL, "
        "name_zh TEXT)");
    db.exec(
        "CREATE TABLE lines (id INTEGER PRIMARY KEY, topic INTEGER NOT NULL, depth INTEGER NOT NULL, "
        "text TEXT NOT NULL, text_ko TEXT, see TEXT, rank INTEGER NOT NULL)");
    db.exec(
        "CREATE TABLE refs (line INTEGER NOT NULL, book INTEGER NOT NULL, chapter INTEGER NOT NULL, "
        "verse INTEGER NOT NULL, end_chapter INTEGER NOT NULL, end_verse INTEGER NOT NULL, ord INTEGER NOT NULL, "
        "PRIMARY KEY (line, ord)) WITHOUT ROWID");
    // The bind numbers below follow this column list, which puts name_zh before size, unlike the
    // table.
    db::Statement topic = db.prepare("INSERT INTO topics (id, name, name_ko, name_zh, size) VALUES (?, ?, ?, ?, ?)");
    db::Statement line =
        db.prepare("INSERT INTO lines (topic, depth, text, see, rank, text_ko) VALUES (?, ?, ?, ?, ?, ?)");
    db::Statement ref = db.prepare(
        "INSERT INTO refs (line, book, chapter, verse, end_chapter, end_verse, ord) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (size_t t = 0; t < topics.size(); ++t) {
      const int topicId = static_cast<int>(t) + 1;
      const int size = topics[t].size();
      topic.bind(1, topicId);
      topic.bind(2, topics[t].name);
      // Looked up by key, while the row stores the name: topics that share a name can still have
      // different translations.
      if (auto it = localNames.find(topics[t].key); it != localNames.end()) {
        topic.bind(3, it->second.ko);
        topic.bind(4, it->second.zh);
      } else {
        // The nulls are bound explicitly because SQLite's reset keeps bound values, and a topic
        // without translations could take over those of the one before.
        topic.bind(3, nullptr);
        topic.bind(4, nullptr);
      }
      topic.bind(5, size);
      topic.run();
      topic.reset();
      int rank = 0;
      for (const TopicLineDraft& l : topics[t].lines) {
        nlohmann::json see = nlohmann::json::array();
        for (const QString& name : l.see) {
          const auto index = seeTargets.resolve(name);
          // A name that resolves to nothing gets no link, though its words remain in the line's
          // text.
          if (!index) continue;
          const int target = *index + 1;
          // Leaves out a topic's link to itself, and a second name on the line that leads to the
          // same topic.
          if (target != topicId && std::find(see.begin(), see.end(), target) == see.end()) see.push_back(target);
        }
        line.bind(1, topicId);
        line.bind(2, l.depth);
        line.bind(3, l.text);
        if (see.empty()) {
          line.bind(4, nullptr);
        } else {
          // Stored as a JSON array of topic ids, for example [12,40]; a line without links has
          // NULL rather than an empty array.
          line.bind(4, QString::fromStdString(see.dump()));
        }
        line.bind(5, rank++);
        // The whole line has to equal a listed heading; a heading inside a longer line gets no
        // translation.
        if (const auto heading = headings.find(l.text.simplified()); heading != headings.end()) {
          line.bind(6, heading->second);
        } else {
          line.bind(6, nullptr);
        }
        line.run();
        line.reset();
        // Taken right after the insert, while the line is still the last row added; its references
        // are stored under this id, with ord counting from 0 in each line.
        const int64_t lineId = db.lastInsertRowId();
        int ord = 0;
        for (const TopicRefRow& r : l.refs) {
          ref.bindAll(lineId, r.book, r.chapter, r.verse, r.endChapter, r.endVerse, ord++).run();
          ref.reset();
        }
      }
    }
    // A verse's topics look references up by book and chapter; a topic page
    // reads its lines in order and each line's references in order (the
    // table's own key); the empty search lists the largest topics first.
    db.exec("CREATE INDEX refs_place ON refs (book, chapter, end_chapter)");
    // The indexes are made once the rows are in, so the inserts do not have to keep them up to
    // date.
    db.exec("CREATE INDEX lines_topic ON lines (topic, rank)");
    db.exec("CREATE INDEX topics_size ON topics (size DESC)");
    writeModuleInfo(db, d, {{"source", swordModule_ + " " + sword_->configEntry(swordModule_, "Version")}});
  });
  db.close();
  return d;
}

}  // namespace tarvene::library
