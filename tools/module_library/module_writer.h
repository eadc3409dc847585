#pragma once
// One module kind of the bundled library: a writer makes the module file and
// describes it for the catalogue. Each kind (core, Bible, and later lexicons,
// commentaries, topical indexes) is one small class behind this interface.
#include <string>
#include <utility>
#include <vector>

namespace tarvene::db {
class Database;
}

namespace tarvene::library {

using TextPairs = std::vector<std::pair<std::string, std::string>>;

// What the catalogue lists of a module besides its file, size and digest.
struct ModuleDescription {
  std::string id;
  std::string type;
  std::string version;
  TextPairs titles;  // language code → title, in the order written
  std::string language;
  std::string license = "public-domain";
  bool distributable = true;
  std::string attribution;                   // empty: none
  std::vector<std::string> requiredModules;  // ids installed with this one
  std::string versification;                 // empty: none
  std::string direction;                     // empty: none
};

class ModuleWriter {
 public:
  virtual ~ModuleWriter() = default;
  virtual std::string id() const = 0;
  virtual std::string kind() const = 0;
  // Writes the module database to path, where no file exists yet.
  virtual ModuleDescription write(const std::string& path) const = 0;
};

// Compact JSON of a title map, as module_info "title" holds it.
std::string titlesJson(const TextPairs& titles);
// Creates module_info with what the description says (id, type, title, language,
// licence, requirements …) and the kind's own rows, every module the same way.
void writeModuleInfo(db::Database& db, const ModuleDescription& d, const TextPairs& kindRows = {});
// A version text made of digits and dots only ("14.3"), "0" when none is left.
std::string numericVersion(const std::string& text);

}  // namespace tarvene::library
