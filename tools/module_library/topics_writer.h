#pragma once
// The topical index (kind "topics": topics, their outline lines and each
// line's Bible references and see links) from Nave's Topical Bible as the
// SWORD lexicon module "Nave" holds it.
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "module_library/module_writer.h"

namespace tarvene::library {

class SwordSource;

struct TopicRefRow {
  int book = 0;
  int chapter = 0;
  int verse = 0;  // 0: whole chapters
  int endChapter = 0;
  int endVerse = 0;  // 0: to the end of endChapter
  bool operator==(const TopicRefRow&) const = default;
};

struct TopicLineDraft {
  int depth = 0;
  QString text;
  std::vector<TopicRefRow> refs;
  QStringList see;  // names of the topics the line points to
};

// One entry's markup (TEI as the module stores it) as outline lines: "<lb/>"
// starts a line, list items are lines one step in, Bible references leave the
// text and become the line's references, links to other topics stay in the text.
std::vector<TopicLineDraft> parseNaveEntry(const QString& markup);
// "John.3.16", "Num.17", "Exod.6.16-Exod.6.20": none for another form, an
// unknown book or a range across books.
std::optional<TopicRefRow> parseOsisRange(const QString& osisRef);

// The topic a "See …" link names. The source often names a topic by less than
// its whole name ("JESUS" for "JESUS, THE CHRIST", "AFFLICTION" for
// "AFFLICTIONS AND ADVERSITIES", "FAITH IN CHRIST" for "FAITH"); a link is
// resolved only where exactly one topic answers, else it stays text.
class SeeTargets {
 public:
  // sizes, when given, answer a name two topics share with the larger (SIN the wrong, not the wilderness).
  explicit SeeTargets(const QStringList& topicNames, const std::vector<int>& sizes = {});
  // The index into topicNames, or none.
  std::optional<int> resolve(const QString& target) const;

 private:
  std::optional<int> unique(const std::vector<int>& candidates) const;
  std::vector<int> byLeadingName(const QString& name) const;
  std::vector<int> beginningWith(const QString& words) const;

  QStringList names_;
  std::map<QString, int> exact_;
  std::multimap<QString, int> leading_;
};

struct TopicNames {
  QString ko;
  QString zh;
};
// The table of Korean and Chinese topic names (Nave's name, tab, Korean, tab,
// Chinese; "#" starts a comment line); throws on a malformed line.
std::map<QString, TopicNames> readTopicNames(const QString& path);

// The bundled table of topic names in the source tree.
// The table of Korean subtopic headings (Nave's heading, tab, Korean); throws
// on a malformed line or a heading listed twice.
std::map<QString, QString> readTopicHeadings(const QString& path);
inline QString topicHeadingsTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/topic_headings.tsv"); }
inline QString topicNamesTable() { return QStringLiteral(TARVENE_LIBRARY_TABLES "/topic_names.tsv"); }

// One entry of the topical index. The source lists some names twice for two
// senses (SIN: the wilderness, then the wrong); each entry stays a topic of
// its own, and its key, by which the names table knows it, is then the name
// with the entry's number among those alike ("SIN #1", "SIN #2"), else the name.
struct NaveTopic {
  QString name;
  QString key;
  std::vector<TopicLineDraft> lines;
  int size() const;  // its references
};
std::vector<NaveTopic> naveTopics(const SwordSource& sword, const std::string& swordModule);
// The Korean and Chinese names of each topic by key; throws when the table
// names a key the topics lack (a name changed, or a repeated name given plainly).
std::map<QString, TopicNames> topicNamesOf(const std::vector<NaveTopic>& topics, const QString& namesPath,
                                           const std::string& moduleId);

class TopicsWriter : public ModuleWriter {
 public:
  // namesPath: the table of Korean and Chinese topic names.
  // headingsPath: the table of Korean subtopic headings.
  TopicsWriter(std::shared_ptr<const SwordSource> sword, QString namesPath, std::string swordModule = "Nave",
               QString headingsPath = topicHeadingsTable());
  std::string id() const override { return "topics-nave"; }
  std::string kind() const override { return "topics"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  std::shared_ptr<const SwordSource> sword_;
  QString namesPath_;
  std::string swordModule_;
  QString headingsPath_;
};

}  // namespace tarvene::library
