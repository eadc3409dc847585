#pragma once
// The topical index (kind "topics": topics, their outline lines and each
// line's Bible references and see links) from Nave's Topical Bible as the
// SWORD lexicon module "Nave" holds it.
#include <QString>
#include <QStringList>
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

class TopicsWriter : public ModuleWriter {
 public:
  TopicsWriter(std::shared_ptr<const SwordSource> sword, std::string swordModule = "Nave");
  std::string id() const override { return "topics-nave"; }
  std::string kind() const override { return "topics"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  std::shared_ptr<const SwordSource> sword_;
  std::string swordModule_;
};

}  // namespace tarvene::library
