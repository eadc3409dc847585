#pragma once
// The bundled reading plan (kind "plan"): the whole Bible in 365 days in the
// canonical order of the core module's books, a verse a day from the King
// James Version and topics from Nave's Topical Bible. Made by this program's
// own rules (below), not taken from any published plan: the day's verse is
// the verse of its chapters that the most named topics (the 500 largest,
// which have Korean names) cite, the first of equals; the topics are those
// named topics, largest first, each at its first reference to a verse.
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "module_library/module_writer.h"

namespace tarvene::library {

class SwordSource;

// One chapter run of one day: a book, its first and last chapter.
struct PlanDayReading {
  int book = 0;
  int from = 0;
  int to = 0;
  bool operator==(const PlanDayReading&) const = default;
};

// The days of the plan: every chapter of the books in order, spread over the
// days so that day d reads the chapters from (d−1)·N/D to d·N/D (N chapters,
// D days, whole division), each run within one book.
std::vector<std::vector<PlanDayReading>> spreadChapters(const std::vector<int>& chaptersPerBook, int days);

// A day's readings as the module stores them (a JSON array): books whose name
// carries a digit in any language of the core module ("1 John") in the object
// form, since no text form can name them; the others as "<Korean name> <from>"
// or "<Korean name> <from>-<to>".
std::string readingsJson(const std::vector<PlanDayReading>& readings);

class PlanWriter : public ModuleWriter {
 public:
  PlanWriter(std::shared_ptr<const SwordSource> sword, QString topicNamesPath, std::string bibleModule = "engKJV2006eb",
             std::string naveModule = "Nave");
  std::string id() const override { return "plan-bible-365"; }
  std::string kind() const override { return "plan"; }
  ModuleDescription write(const std::string& path) const override;

 private:
  std::shared_ptr<const SwordSource> sword_;
  QString topicNamesPath_;
  std::string bibleModule_;
  std::string naveModule_;
};

}  // namespace tarvene::library
