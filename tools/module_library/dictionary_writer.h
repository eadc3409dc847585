#pragma once
// Dictionary modules (kind "dictionary": entries with a full-text index) from the
// lexicons of the Bible-editor data: Brown-Driver-Briggs (the Open Scriptures
// XML edition) and Abbott-Smith's Manual Greek Lexicon (its TEI edition).
#include <QString>
#include <functional>
#include <vector>

#include "module_library/module_writer.h"

namespace tarvene::library {

struct DictionaryEntryText {
  QString headword;
  QString body;  // plain text, lines separated by "\n"
};

struct DictionarySource {
  ModuleDescription description;
  QString path;
  // Reads the entries; may also fill in the attribution from the file's header.
  std::function<std::vector<DictionaryEntryText>(const QString& path, ModuleDescription& d)> read;
};

class DictionaryWriter : public ModuleWriter {
 public:
  explicit DictionaryWriter(DictionarySource source) : source_(std::move(source)) {}
  std::string id() const override { return source_.description.id; }
  std::string kind() const override { return "dictionary"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  DictionarySource source_;
};

// The lines of an entry as the source means them: a line that stops without
// a full stop or colon and is followed by one going on in lower case (or
// with a bracket) is one line with it, unless that begins a numbered sense.
QString joinBrokenLines(const QString& body);

std::vector<DictionaryEntryText> readBrownDriverBriggs(const QString& path, ModuleDescription& d);
std::vector<DictionaryEntryText> readAbbottSmith(const QString& path, ModuleDescription& d);

// The two lexicons, read from the Bible-editor data's sources folder.
std::vector<DictionarySource> bundledDictionaries(const QString& sourcesDir);

}  // namespace tarvene::library
