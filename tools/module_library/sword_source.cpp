#include "module_library/sword_source.h"

#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>
#include <versificationmgr.h>

#include <stdexcept>

#include "module_library/book_table.h"

namespace tarvene::library {

SwordSource::SwordSource(const std::string& path)
    : path_(path), mgr_(std::make_unique<sword::SWMgr>(path.c_str(), true, nullptr, false, false)) {}

SwordSource::~SwordSource() = default;

bool SwordSource::hasModule(const std::string& name) const {
  std::lock_guard guard(lock_);
  return mgr_->getModule(name.c_str()) != nullptr; }

std::string SwordSource::configEntry(const std::string& module, const std::string& key) const {
  std::lock_guard guard(lock_);
  sword::SWModule* mod = mgr_->getModule(module.c_str());
  if (!mod) return {};
  const char* value = mod->getConfigEntry(key.c_str());
  return value ? std::string(value) : std::string();
}

std::vector<RawVerse> SwordSource::readVerses(const std::string& module) const {
  std::lock_guard guard(lock_);
  std::vector<RawVerse> verses;
  sword::SWModule* mod = mgr_->getModule(module.c_str());
  if (!mod) throw std::runtime_error("SWORD module not found: " + module);
  std::unique_ptr<sword::SWKey> key(mod->createKey());
  auto* vk = dynamic_cast<sword::VerseKey*>(key.get());
  if (!vk) throw std::runtime_error("not a Bible text: " + module);
  vk->setIntros(false);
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
    const int testament = index < otBooks ? 1 : 2;
    vk->setTestament(static_cast<char>(testament));
    vk->setBook(static_cast<char>(testament == 1 ? index + 1 : index - otBooks + 1));
    if (entry.osis != vk->getOSISBookName()) {
      throw std::runtime_error("book lookup went astray for " + std::string(entry.osis) + " in " + module);
    }
    for (int chapter = 1; chapter <= book->getChapterMax(); ++chapter) {
      vk->setChapter(chapter);
      for (int verse = 1; verse <= book->getVerseMax(chapter); ++verse) {
        vk->setVerse(verse);
        mod->setKey(*vk);
        const sword::SWBuf& raw = mod->getRawEntryBuf();
        verses.push_back(RawVerse{entry.id, chapter, verse, std::string(raw.c_str(), raw.length())});
      }
    }
  }
  return verses;
}

}  // namespace tarvene::library
