#pragma once
// Reads SWORD modules from a library folder (Debian installs them below
// /usr/share/sword) verse by verse, in the book order of the core module.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sword {
class SWMgr;
}

namespace tarvene::library {

struct RawVerse {
  int book = 0;  // core module book number
  int chapter = 0;
  int verse = 0;
  std::string markup;  // the entry as stored
};

// One entry of a commentary: SWORD stores a note once, at the first verse of
// the verses that share it, and links the others to it.
struct RawCommentaryEntry {
  int book = 0;  // core module book number
  int chapter = 0;
  int verse = 0;     // 0: the chapter's introduction
  int endVerse = 0;  // last verse linked to this entry (= verse when none)
  std::string markup;
};

// A verse of a commentary that holds no text of its own and is linked to no
// other: the source has no note for it.
struct EmptyVerse {
  int book = 0;
  int chapter = 0;
  int verse = 0;
  auto operator<=>(const EmptyVerse&) const = default;
};

struct RawCommentary {
  std::vector<RawCommentaryEntry> entries;  // Bible order
  std::vector<EmptyVerse> empty;            // Bible order
};

struct RawDictionaryEntry {
  std::string key;
  std::string markup;
};

class SwordSource {
 public:
  // Only the modules below path are seen: never a user's own ~/.sword.
  explicit SwordSource(const std::string& path);
  ~SwordSource();
  SwordSource(const SwordSource&) = delete;
  SwordSource& operator=(const SwordSource&) = delete;

  bool hasModule(const std::string& name) const;
  // A value of the module's .conf file, empty when absent.
  std::string configEntry(const std::string& module, const std::string& key) const;

  // Every verse (chapter and verse from 1, no introductions) of the books the core
  // module lists, in canonical order; books the module lacks are skipped.
  // Throws std::runtime_error when the module is missing.
  std::vector<RawVerse> readVerses(const std::string& module) const;
  // Every entry of a commentary with the verses linked to it, chapter
  // introductions included; the same book order and errors as readVerses.
  RawCommentary readCommentary(const std::string& module) const;
  // Every entry of a lexicon or dictionary module (a topical index), in key order.
  std::vector<RawDictionaryEntry> readDictionary(const std::string& module) const;

 private:
  std::string path_;
  // SWORD keeps process-wide state (open-file pool, versification tables) that
  // is not safe across threads; every call goes through this lock.
  mutable std::mutex lock_;
  std::unique_ptr<sword::SWMgr> mgr_;

  template <typename Visit>
  void forEachVerseKey(const std::string& module, bool intros, Visit visit) const;
};

}  // namespace tarvene::library
