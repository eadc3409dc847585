#pragma once
// A Bible version module made from a SWORD Bible text: one row per verse with the
// markup removed, a full-text index for the verse search, and, where the source's
// tagging is worth showing, the Strong's number of every tagged word.
#include <memory>

#include "module_library/module_writer.h"

namespace tarvene::library {

class SwordSource;

struct BibleSource {
  std::string id;           // module id ("en-kjv")
  std::string swordModule;  // SWORD module name ("engKJV2006eb")
  std::string language;
  TextPairs titles;
  std::string attribution;
  bool strongTags = false;  // write strong_tags from the source's <w lemma>
  // Raise when the conversion changes, so the same source gives a newer module.
  int revision = 1;
};

class SwordBibleWriter : public ModuleWriter {
 public:
  SwordBibleWriter(std::shared_ptr<const SwordSource> sword, BibleSource source);
  std::string id() const override { return source_.id; }
  std::string kind() const override { return "bible"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  std::shared_ptr<const SwordSource> sword_;
  BibleSource source_;
};

// The Bibles of the bundled library.
std::vector<BibleSource> bundledBibles();

}  // namespace tarvene::library
