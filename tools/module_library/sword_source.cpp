/*
 * Reads SWORD modules into plain rows of verses, commentary entries and dictionary entries. Each
 * public read takes the lock and looks the module up in the manager, which picks the storage
 * driver while it loads. Bibles and commentaries share one walk over the core book list: it moves
 * the module's key, and a visitor copies the entry found there. The module's position is thus
 * shared state, so the lock has to cover a whole walk. Dictionaries have no verse key and are
 * stepped through in their own order.
 */
#include "module_library/sword_source.h"

#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>
#include <versificationmgr.h>

#include <filesystem>
#include <stdexcept>

#include "module_library/book_table.h"

namespace tarvene::library {

namespace {

// Debian's Matthew Henry commentary names the driver "zCom4" in its .conf while
// its index has the 10-byte records of "zCom" (block, offset and a 2-byte
// size): read through "zCom4" every entry after the first lands on the wrong
// bytes. The index's record size tells which driver the files were written for.
class SwordManager : public sword::SWMgr {
 public:
  // The base class is told not to load by itself: during its constructor a virtual call would not
  // reach the createModule below, and the driver would go uncorrected. The last false keeps the
  // user's home folder out.
  explicit SwordManager(const std::string& path) : sword::SWMgr(path.c_str(), false, nullptr, false, false) { load(); }

 protected:
  sword::SWModule* createModule(const char* name, const char* driver, sword::ConfigEntMap& section) override {
    if (sword::SWBuf(driver) == "zCom4" && writtenAsZCom(section))
      return sword::SWMgr::createModule(name, "zCom", section);
    return sword::SWMgr::createModule(name, driver, section);
  }

 private:
  bool writtenAsZCom(sword::ConfigEntMap& section) const {
    auto it = section.find("DataPath");
    if (it == section.end()) return false;
    const std::filesystem::path dir = std::filesystem::path(prefixPath ? prefixPath : "") / it->second.c_str();
    std::error_code error;
    // One index that fits is enough. A length of 30 bytes can only be three 10-byte records, while
    // 60 also fits five of 12 and proves nothing, so the driver named in the .conf then stands. A
    // missing file sets error and is passed over.
    for (const char* index : {"ot.bzv", "nt.bzv"}) {
      const auto size = std::filesystem::file_size(dir / index, error);
      if (!error && size > 0 && size % 10 == 0 && size % 12 != 0) return true;
    }
    return false;
  }
};

}  // namespace

SwordSource::SwordSource(const std::string& path) : path_(path), mgr_(std::make_unique<SwordManager>(path)) {}

// Defined here because the header only declares SWMgr, and unique_ptr needs the complete type to
// delete it.
SwordSource::~SwordSource() = default;

bool SwordSource::hasModule(const std::string& name) const {
  std::lock_guard guard(lock_);
  return mgr_->getModule(name.c_str()) != nullptr;
}

std::string SwordSource::configEntry(const std::string& module, const std::string& key) const {
  std::lock_guard guard(lock_);
  sword::SWModule* mod = mgr_->getModule(module.c_str());
  if (!mod) return {};
  const char* value = mod->getConfigEntry(key.c_str());
  return value ? std::string(value) : std::string();
}

// The caller must already hold lock_: the mutex is not recursive, so locking again here would
// hang. Visit is also called for verses with an empty entry.
template <typename Visit>
void SwordSource::forEachVerseKey(const std::string& module, bool intros, Visit visit) const {
  sword::SWModule* mod = mgr_->getModule(module.c_str());
  if (!mod) throw std::runtime_error("SWORD module not found: " + module);
  std::unique_ptr<sword::SWKey> key(mod->createKey());
  auto* vk = dynamic_cast<sword::VerseKey*>(key.get());
  if (!vk) throw std::runtime_error("not keyed by verse: " + module);
  vk->setIntros(intros);
  vk->setAutoNormalize(false);
  const sword::VersificationMgr::System* system =
      sword::VersificationMgr::getSystemVersificationMgr()->getVersificationSystem(vk->getVersificationSystem());
  if (!system) throw std::runtime_error("unknown versification of " + module);
  const int otBooks = system->getBMAX()[0];

  for (const BookEntry& entry : bookTable()) {
    // Book numbers here count from 1 across both testaments; getBook counts from 0.
    const int number = system->getBookNumberByOSISName(std::string(entry.osis).c_str());
    if (number < 1) continue;
    const int index = number - 1;
    const sword::VersificationMgr::Book* book = system->getBook(index);
    // With 39 books in the first testament, number 40 has index 39, which gives testament 2 and
    // book 39 - 39 + 1 = 1.
    const int testament = index < otBooks ? 1 : 2;
    vk->setTestament(static_cast<char>(testament));
    vk->setBook(static_cast<char>(testament == 1 ? index + 1 : index - otBooks + 1));
    if (entry.osis != vk->getOSISBookName()) {
      throw std::runtime_error("book lookup went astray for " + std::string(entry.osis) + " in " + module);
    }
    for (int chapter = 1; chapter <= book->getChapterMax(); ++chapter) {
      vk->setChapter(chapter);
      for (int verse = intros ? 0 : 1; verse <= book->getVerseMax(chapter); ++verse) {
        vk->setVerse(verse);
        mod->setKey(*vk);
        visit(*mod, *vk, entry.id, chapter, verse);
      }
    }
  }
}

std::vector<RawVerse> SwordSource::readVerses(const std::string& module) const {
  std::lock_guard guard(lock_);
  std::vector<RawVerse> verses;
  forEachVerseKey(module, false, [&](sword::SWModule& mod, sword::VerseKey&, int book, int chapter, int verse) {
    const sword::SWBuf& raw = mod.getRawEntryBuf();
    verses.push_back(RawVerse{book, chapter, verse, std::string(raw.c_str(), raw.length())});
  });
  return verses;
}

// For verses 1 to 3 sharing a note, verse 1 opens an entry and verses 2 and 3 only move its
// endVerse to 2, then 3. When the first verse of a linked run has no text, the whole run goes to
// empty instead. An introduction without text is left out of both lists.
RawCommentary SwordSource::readCommentary(const std::string& module) const {
  std::lock_guard guard(lock_);
  RawCommentary out;
  std::unique_ptr<sword::VerseKey> previous;
  bool previousHasText = false;  // the verse before belongs to the last entry
  forEachVerseKey(module, true, [&](sword::SWModule& mod, sword::VerseKey& key, int book, int chapter, int verse) {
    const sword::SWBuf& raw = mod.getRawEntryBuf();
    // A verse linked to the one before shares its entry; the introduction
    // (verse 0) never starts a shared run.
    const bool linked = previous && verse > 1 && mod.isLinked(previous.get(), &key);
    // A copy is needed because the walk moves one key in place. It is taken before the returns
    // below, so that the next verse is compared with this one.
    previous.reset(static_cast<sword::VerseKey*>(key.clone()));
    if (linked && previousHasText) {
      out.entries.back().endVerse = verse;
      return;
    }
    previousHasText = false;
    if (linked || raw.length() == 0) {
      if (verse > 0) out.empty.push_back({book, chapter, verse});
      return;
    }
    previousHasText = verse > 0;
    out.entries.push_back({book, chapter, verse, verse, std::string(raw.c_str(), raw.length())});
  });
  return out;
}

std::vector<RawDictionaryEntry> SwordSource::readDictionary(const std::string& module) const {
  std::lock_guard guard(lock_);
  sword::SWModule* mod = mgr_->getModule(module.c_str());
  if (!mod) throw std::runtime_error("SWORD module not found: " + module);
  std::vector<RawDictionaryEntry> entries;
  mod->setPosition(sword::TOP);
  // Stepping past the last entry sets the module's error, which ends the loop.
  while (!mod->popError()) {
    const sword::SWBuf& raw = mod->getRawEntryBuf();
    entries.push_back({mod->getKeyText(), std::string(raw.c_str(), raw.length())});
    mod->increment(1);
  }
  return entries;
}

}  // namespace tarvene::library
