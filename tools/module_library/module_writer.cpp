/*
 * Serialises a module's description into its module_info table, a plain key and value store, with
 * structured values such as titles and required ids held as JSON text. Optional fields that are
 * empty get no row.
 */
#include "module_library/module_writer.h"

#include <nlohmann/json.hpp>

#include "core/db/sqlite.h"

namespace tarvene::library {

// ordered_json keeps the languages in the order given, where plain json would sort them; a
// repeated language keeps its first place and takes the last title.
std::string titlesJson(const TextPairs& titles) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [lang, title] : titles) j[lang] = title;
  return j.dump();
}

void writeModuleInfo(db::Database& db, const ModuleDescription& d, const TextPairs& kindRows) {
  TextPairs rows = {{"id", d.id},
                    {"type", d.type},
                    {"title", titlesJson(d.titles)},
                    {"language", d.language},
                    {"license", d.license},
                    {"distributable", d.distributable ? "true" : "false"}};
  if (!d.versification.empty()) rows.emplace_back("versification", d.versification);
  if (!d.direction.empty()) rows.emplace_back("direction", d.direction);
  if (!d.requiredModules.empty()) rows.emplace_back("requires", nlohmann::json(d.requiredModules).dump());
  rows.insert(rows.end(), kindRows.begin(), kindRows.end());
  rows.emplace_back("schema_version", "1");
  rows.emplace_back("version", d.version);
  if (!d.attribution.empty()) rows.emplace_back("attribution", d.attribution);
  // The primary key makes a kindRows entry that repeats a key written here an error.
  db.exec("CREATE TABLE module_info (key TEXT PRIMARY KEY, value TEXT)");
  db::Statement insert = db.prepare("INSERT INTO module_info VALUES (?, ?)");
  for (const auto& [key, value] : rows) {
    insert.bindAll(std::string_view(key), std::string_view(value)).run();
    insert.reset();
  }
}

// Skips other characters and collapses dots: "v14..3-beta." passes through "14.3." and ends as
// "14.3".
std::string numericVersion(const std::string& text) {
  std::string out;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || (c == '.' && !out.empty() && out.back() != '.')) out += c;
  }
  while (!out.empty() && out.back() == '.') out.pop_back();
  return out.empty() ? "0" : out;
}

}  // namespace tarvene::library
