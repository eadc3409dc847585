/*
 * Finds the installed lexicon and cross-reference modules, keeps one open handle of each on the
 * controller, and reads Strong's entries, verse words and references from them. The open functions
 * ask the module manager afresh on each call, so a removed or newly chosen module is noticed, and
 * cachedOpen reopens only when the id has changed. They return null when nothing is installed. The
 * query functions take an already opened module or database and prepare their statement anew each
 * time.
 */
#include "original/original_modules.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/strongs_meaning.h"
#include "modules/module_handles.h"
#include "modules/module_manager.h"

namespace tarvene {

namespace {

struct OriginalModulesState {
  std::shared_ptr<LexiconModule> lexicon;
  std::shared_ptr<CrossReferenceModule> crossReferences;
  bool registered = false;
};

// The open functions come through here so that the close callbacks are registered before a handle
// exists. The flag stays set after a close, which keeps the callbacks from being added twice.
OriginalModulesState& modulesState(AppController& controller) {
  auto& state = controller.state<OriginalModulesState>();
  if (!state.registered) {
    // Module jobs close both before files change; the next use reopens what is installed then.
    state.registered = true;
    AppController* c = &controller;
    controller.state<ModuleHandleRegistry>().addCached(
        {.name = QStringLiteral("lexicon"), .close = [c] { closeLexiconModule(*c); }, .afterChange = {}});
    controller.state<ModuleHandleRegistry>().addCached({.name = QStringLiteral("cross references"),
                                                        .close = [c] { closeCrossReferenceModule(*c); },
                                                        .afterChange = {}});
  }
  return state;
}

std::vector<InstalledModule> installedOfKind(AppController& controller, const QString& kind) {
  if (!controller.moduleManager) return {};
  return controller.moduleManager->installedModulesOfKind(kind);
}

// Uses moduleManager without a null check: the record must come from installedOfKind, which
// returns none when there is no manager.
QString moduleFile(AppController& controller, const InstalledModule& record) {
  // Records come from outside: a path leaving the module folder is refused.
  if (!ModuleManager::isSafeModuleFile(record.file))
    throw LocalizedError("모듈 파일 경로가 모듈 폴더 밖을 가리킵니다: {0}", {record.id});
  return controller.moduleManager->moduleFilePath(record);
}

template <typename Module>
void closeSlot(std::shared_ptr<Module>& slot) {
  // Callers may still hold the shared pointer, so resetting the slot alone might leave the file
  // open; hence the explicit close.
  if (slot) slot->close();
  slot.reset();
}

// Opens the chosen module into the slot unless the slot already holds it.
template <typename Module>
std::shared_ptr<Module> cachedOpen(AppController& controller, std::shared_ptr<Module>& slot,
                                   const InstalledModule& record) {
  if (slot && slot->id() == record.id) return slot;
  // The old module is closed before the new one is constructed. If that constructor throws, the
  // slot stays empty and the next call tries again.
  closeSlot(slot);
  auto opened = std::make_shared<Module>(moduleFile(controller, record));
  slot = opened;
  return slot;
}

// The limit excludes the ellipsis: 80 characters pass unchanged, 81 become 80 plus "…".
QString upTo80(const QString& text) {
  if (text.size() <= 80) return text;
  return text.left(80) + QString::fromUtf8("…");
}

}  // namespace

OriginalModule::OriginalModule(const QString& path) {
  try {
    db_ = db::Database::open(path, db::OpenMode::Untrusted);
    auto st = db_.prepare("SELECT value FROM module_info WHERE key = 'id'");
    if (!st.step() || st.isNull(0) || st.text(0).isEmpty())
      throw LocalizedError("모듈 파일에 id가 없습니다: {0}", {path});
    id_ = st.text(0);
  } catch (const db::SqliteError& e) {
    // SQLite failures become a LocalizedError here, while the missing-id error thrown above goes
    // through the second handler unchanged.
    db_.close();
    throw LocalizedError("모듈 파일을 열 수 없습니다: {0}", {QString::fromUtf8(e.what())});
  } catch (...) {
    db_.close();
    throw;
  }
}

LexiconModule::LexiconModule(const QString& path) : OriginalModule(path) {
  hasTranslit_ = database().columnExists(QStringLiteral("strongs"), QStringLiteral("translit"));
}

std::vector<OriginalWord> loadVerseWords(db::Database& bible, bool hasWords, int book, int chapter, int verse) {
  std::vector<OriginalWord> words;
  if (!hasWords || !bible.isOpen()) return words;
  auto st = bible.prepare(
      "SELECT position, surface, strong, morph FROM words WHERE book = ? AND chapter = ? AND verse = ? "
      "ORDER BY position");
  st.bindAll(book, chapter, verse);
  while (st.step()) {
    OriginalWord word{st.text(1), st.optText(2), st.optText(3)};
    // Null and empty columns both end up as an absent value, so callers have one case to test.
    if (word.strong && word.strong->isEmpty()) word.strong.reset();
    if (word.morph && word.morph->isEmpty()) word.morph.reset();
    words.push_back(std::move(word));
  }
  return words;
}

std::shared_ptr<LexiconModule> openLexiconModule(AppController& controller) {
  auto& state = modulesState(controller);
  const auto installed = installedOfKind(controller, QStringLiteral("lexicon"));
  if (installed.empty()) {
    closeSlot(state.lexicon);
    return nullptr;
  }
  return cachedOpen(controller, state.lexicon, installed.front());
}

void closeLexiconModule(AppController& controller) { closeSlot(controller.state<OriginalModulesState>().lexicon); }

// Reads columns by name from a "SELECT *" row. Not every lexicon has translit, and naming it in
// the query would fail on those that lack it, so the row is asked instead.
StrongEntry strongEntryFromRow(const db::Statement& row) {
  StrongEntry entry;
  entry.id = row.text("id");
  entry.lemma = row.optText("lemma").value_or(QString());
  entry.translitKo = row.optText("translit_ko");
  entry.defKo = row.optText("def_ko");
  entry.defEn = row.optText("def_en");
  if (row.hasColumn("translit")) entry.translit = row.optText("translit");
  return entry;
}

std::optional<StrongEntry> strongEntryById(LexiconModule& lexicon, const QString& id) {
  auto st = lexicon.database().prepare("SELECT * FROM strongs WHERE id = ?");
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  return strongEntryFromRow(st);
}

// The ids travel as one JSON array in a single parameter, so their number does not run into
// SQLite's limit on bound variables. Unknown ids are missing from the map, and duplicates give one
// entry.
std::map<QString, StrongEntry> strongEntriesByIds(LexiconModule& lexicon, const QStringList& ids) {
  std::map<QString, StrongEntry> entries;
  if (ids.isEmpty()) return entries;
  QJsonArray list;
  for (const QString& id : ids) list.append(id);
  auto st = lexicon.database().prepare("SELECT * FROM strongs WHERE id IN (SELECT value FROM json_each(?))");
  st.bind(1, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
  while (st.step()) {
    StrongEntry entry = strongEntryFromRow(st);
    // The key is copied from entry.id before the entry is moved, as a pair initializes its first
    // member first.
    entries.emplace(entry.id, std::move(entry));
  }
  return entries;
}

// simplified() folds line breaks and runs of blanks, so the Korean meaning fits on one line. Only
// that meaning is cut by upTo80. The result is empty when the entry has no usable definition.
QString shortGloss(const StrongEntry& entry) {
  const QString ko = entry.defKo ? entry.defKo->simplified() : QString();
  // A reader of the English or Chinese screens gets Strong's own words first;
  // the Korean meaning stands in where the entry has none.
  const bool koreanFirst = uiLang() == UiLang::ko;
  if (koreanFirst && !ko.isEmpty()) return upTo80(ko);
  QString english;
  if (entry.defEn) {
    const QStringList lines = entry.defEn->split(QLatin1Char('\n'));
    for (const QString& line : lines)
      if (line.startsWith(QLatin1String("1)"))) {
        // "1) father" gives "father"; a bare "1)" leaves the text empty and the search goes on to
        // a later line with that mark.
        english = line.mid(2).trimmed();
        if (!english.isEmpty()) break;
      }
    // The bundled lexicon has no numbered senses: where the word comes from,
    // what it means, then "KJV: renderings" on a line of its own.
    if (english.isEmpty()) english = strongsShortMeaning(*entry.defEn);
  }
  if (!english.isEmpty()) return english;
  return upTo80(ko);
}

// Trimming makes a value of blanks count as missing, so the other transliteration takes its place.
QString displayTranslit(const StrongEntry& entry) {
  const QString ko = entry.translitKo ? entry.translitKo->trimmed() : QString();
  const QString latin = entry.translit ? entry.translit->trimmed() : QString();
  // Hangul reads as a sound only to a Korean reader; the others get the Latin one.
  if (uiLang() == UiLang::ko) return ko.isEmpty() ? latin : ko;
  return latin.isEmpty() ? ko : latin;
}

std::shared_ptr<CrossReferenceModule> openCrossReferenceModule(AppController& controller) {
  auto& state = modulesState(controller);
  const auto installed = installedOfKind(controller, QStringLiteral("crossref"));
  if (installed.empty()) {
    closeSlot(state.crossReferences);
    return nullptr;
  }
  // The first installed module is the default. It also serves when the setting is empty or names a
  // module that is no longer installed.
  const InstalledModule* chosen = &installed.front();
  if (controller.settingsStore) {
    const QString wanted = controller.settings().text(QStringLiteral("crossref"));
    for (const InstalledModule& record : installed)
      if (!wanted.isEmpty() && record.id == wanted) chosen = &record;
  }
  return cachedOpen(controller, state.crossReferences, *chosen);
}

void closeCrossReferenceModule(AppController& controller) {
  closeSlot(controller.state<OriginalModulesState>().crossReferences);
}

int countCrossReferences(CrossReferenceModule& module, int book, int chapter, int verse) {
  auto st = module.database().prepare(
      "SELECT COUNT(*) AS n FROM cross_references WHERE book = ? AND chapter = ? AND verse = ?");
  st.bindAll(book, chapter, verse);
  return st.step() ? st.integer(0) : 0;
}

// Sorting comes before the limit, so the references with the lowest sort_order are kept. SQLite
// treats a negative limit as no limit.
std::vector<CrossReference> crossReferencesForVerse(CrossReferenceModule& module, int book, int chapter, int verse,
                                                    int limit) {
  auto st = module.database().prepare(
      "SELECT to_book, to_chapter, to_verse, to_chapter_end, to_verse_end FROM cross_references "
      "WHERE book = ? AND chapter = ? AND verse = ? ORDER BY sort_order LIMIT ?");
  st.bindAll(book, chapter, verse, limit);
  std::vector<CrossReference> targets;
  while (st.step()) {
    CrossReference target;
    target.book = st.integer(0);
    target.chapter = st.integer(1);
    target.verse = st.integer(2);
    // Each end falls back on its own: 3:16 with both ends null becomes 3:16 to 3:16, and with only
    // verse end 18 given it becomes 3:16 to 3:18.
    target.chapterEnd = st.isNull(3) ? target.chapter : st.integer(3);
    target.verseEnd = st.isNull(4) ? target.verse : st.integer(4);
    targets.push_back(target);
  }
  return targets;
}

}  // namespace tarvene
