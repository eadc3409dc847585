/*
 * Adapts an opened facts module to the SearchFacts interface: each override forwards to the free
 * query function of the same name and turns the answer's value into names, id strings or verse
 * keys.
 */
#include "search/facts_source.h"

#include <exception>
#include <utility>
#include <vector>

#include "atlas/facts_module.h"
#include "core/app_controller.h"

namespace tarvene {

namespace {

// Ids leave as decimal strings, the form mentionVerses parses back to an int: row 12 becomes "12".
template <typename T, typename F>
std::vector<FactsName> names(const FactsAnswer<std::vector<T>>& answer, F name) {
  std::vector<FactsName> out;
  for (const T& row : answer.value) out.push_back({QString::number(row.id), name(row)});
  return out;
}

class FactsModuleFacts final : public SearchFacts {
 public:
  explicit FactsModuleFacts(std::shared_ptr<FactsModule> module) : module_(std::move(module)) {}

  std::vector<FactsName> searchPeople(const QString& text, int limit) override {
    return names(tarvene::searchPeople(*module_, text, limit), [](const Person& p) { return shownName(p); });
  }
  std::vector<FactsName> searchPlaces(const QString& text, int limit) override {
    return names(tarvene::searchPlaces(*module_, text, false, limit), [](const Place& p) { return shownName(p); });
  }
  std::vector<QString> searchEvents(const QString& text) override {
    std::vector<QString> out;
    for (const BibleEvent& event : tarvene::searchEvents(*module_, text).value) out.push_back(QString::number(event.id));
    return out;
  }
  std::vector<VerseKey> mentionVerses(const QString& kind, const QString& id, int limit) override {
    bool ok = false;
    const int target = id.toInt(&ok);
    std::vector<VerseKey> out;
    // An id that is not a whole number names no record, so it yields no verses and the module is
    // not queried.
    if (!ok) return out;
    for (const MentionLocation& m : tarvene::mentionVerses(*module_, kind, target, limit).value)
      out.push_back({m.book, m.chapter, m.verse});
    return out;
  }

 private:
  std::shared_ptr<FactsModule> module_;
};

}  // namespace

std::unique_ptr<SearchFacts> searchFactsOf(std::shared_ptr<FactsModule> module) {
  // The overrides dereference module_ without a test, so null is turned away here.
  if (!module) return nullptr;
  return std::make_unique<FactsModuleFacts>(std::move(module));
}

QString factsModuleFile(AppController& controller) {
  const auto open = openFactsModule(controller);
  // ok() alone does not promise a module, so the value is tested too before its database is asked
  // for the path.
  return open.ok() && open.value ? open.value->database().path() : QString();
}

}  // namespace tarvene
