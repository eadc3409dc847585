#pragma once
// The program's one composition root (app/app_library.cpp) runs each
// subsystem's set-up function in dependency order. The seams between
// subsystems are plain structs of std::function; the root lists the entries
// the program cannot do without, and an entry still empty after every set-up
// is reported at start instead of failing silently when it is first used.
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace tarvene {

class AppComposition {
 public:
  // An entry the program needs; `name` is how a report shows it.
  template <class Signature>
  void need(const char* name, const std::function<Signature>& entry) {
    needs_.push_back({QString::fromLatin1(name), [&entry] { return static_cast<bool>(entry); }});
  }
  // A need that is not a single entry (a factory in a table, say).
  void need(const char* name, std::function<bool()> filled) {
    needs_.push_back({QString::fromLatin1(name), std::move(filled)});
  }
  // A seam struct the set-ups fill: emptied before composing, so that every
  // composition starts from nothing (tests compose more than once).
  template <class Seam>
  void seam(Seam& seam) {
    resets_.push_back([&seam] { seam = Seam{}; });
  }

  // Empties every seam, the route table and the action table.
  void resetSeams() const;
  // The needed entries still empty, in the order they were listed.
  QStringList missing() const;
  // Logs every missing entry; in debug builds a missing entry also fails an
  // assertion, so that the program never starts with a dead seam unnoticed.
  // Returns whether nothing is missing.
  bool report() const;

 private:
  struct Need {
    QString name;
    std::function<bool()> filled;
  };
  std::vector<Need> needs_;
  std::vector<std::function<void()>> resets_;
};

}  // namespace tarvene
