/*
 * Opens dictionary modules, which are SQLite files, and searches them by headword or body text.
 * Opening checks the module's id and titles and sets flags that choose the route of later
 * searches: full-text and accent-folded data when the file has them, LIKE otherwise. Each entry
 * query selects id, headword and body in that order, so one reader serves them all. The Bible
 * dictionary is opened for each call, while the English-Korean one stays open on the controller,
 * with a cache, until it is closed.
 */
#include "original/dictionary_module.h"

#include <algorithm>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/accent_fold.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "modules/module_handles.h"
#include "modules/module_manager.h"

namespace tarvene {

namespace {

// Body searches have no ORDER BY, so which hundred rows remain is up to SQLite.
constexpr int kBodyLimit = 100;
// Entries of one headword: a real dictionary has at most 8.
constexpr int kHeadwordLimit = 200;
constexpr qsizetype kEnglishKoreanCacheWords = 500;

DictionaryEntry entryFromRow(const db::Statement& row, const QString& moduleId) {
  if (row.isNull(0) || row.isNull(1) || row.isNull(2))
    throw LocalizedError("사전 모듈의 항목이 올바르지 않습니다: {0}", {moduleId});
  return DictionaryEntry{row.int64(0), row.text(1), row.text(2)};
}

std::vector<DictionaryEntry> readEntries(DictionaryModule& module, db::Statement& statement) {
  std::vector<DictionaryEntry> entries;
  while (statement.step()) entries.push_back(entryFromRow(statement, module.id()));
  return entries;
}

// One quoted phrase used as a prefix: the typed text cannot change the expression.
QString phrasePrefix(const QString& text) {
  // The text say "hi becomes "say ""hi"*, where the star lets the last word be unfinished.
  QString quoted = text;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QStringLiteral("\"*");
}

// The query carries no marks of its own to match: only its folded form is searched.
bool plainQuery(const QString& trimmed, const QString& folded) { return folded == trimmed.toLower(); }

// The column is pasted into the SQL, so it must be a fixed name from this code, never typed text.
// Shorter headwords come first, so one equal to the prefix stands ahead of longer ones when the
// limit cuts.
std::vector<DictionaryEntry> headwordsLike(DictionaryModule& module, const char* column, const QString& prefix,
                                           int limit) {
  const std::string sql = std::string("SELECT id, headword, body FROM entries WHERE ") + column +
                          " LIKE ? ESCAPE '!' ORDER BY length(headword), headword COLLATE NOCASE, id LIMIT ?";
  auto statement = module.database().prepare(sql);
  statement.bindAll(escapeLike(prefix) + QLatin1Char('%'), limit);
  return readEntries(module, statement);
}

// The table name is pasted in as well, and its rowid must be the entry's id. Before MATCH it names
// the hidden column that an FTS table has under its own name, so the alias f does not replace it
// there.
std::vector<DictionaryEntry> bodiesMatching(DictionaryModule& module, const char* table, const QString& text) {
  const std::string sql = std::string("SELECT e.id, e.headword, e.body FROM ") + table +
                          " f JOIN entries e ON e.id = f.rowid WHERE " + table + " MATCH ? LIMIT ?";
  auto statement = module.database().prepare(sql);
  statement.bindAll(phrasePrefix(text), kBodyLimit);
  return readEntries(module, statement);
}

// The registered flag outlives a close, so the registry gets its callback once, however often the
// module is reopened.
struct EnglishKoreanState {
  std::unique_ptr<DictionaryModule> module;
  std::map<QString, std::vector<QString>> lookups;
  bool registered = false;
};

QString installedFile(AppController& app, const InstalledModule& record) {
  if (!ModuleManager::isSafeModuleFile(record.file))
    throw LocalizedError("모듈 파일 경로가 모듈 폴더 밖을 가리킵니다: {0}", {record.id});
  return app.moduleManager->moduleFilePath(record);
}

std::vector<InstalledModule> installedDictionaries(AppController& app) {
  if (!app.moduleManager) return {};
  return app.moduleManager->installedModulesOfKind(QStringLiteral("dictionary"));
}

}  // namespace

DictionaryModule::DictionaryModule(const QString& path) {
  try {
    db_ = db::Database::open(path, db::OpenMode::Untrusted);
    std::map<QString, QString> info;
    auto rows = db_.prepare("SELECT key, value FROM module_info LIMIT 256");
    // A null value is kept as an empty string, so a null id is refused below like a missing one.
    while (rows.step())
      if (!rows.isNull(0)) info[rows.text(0)] = rows.isNull(1) ? QString() : rows.text(1);
    const auto id = info.find(QStringLiteral("id"));
    if (id == info.end() || id->second.isEmpty()) throw LocalizedError("모듈 파일에 id가 없습니다: {0}", {path});
    id_ = id->second;
    const auto title = info.find(QStringLiteral("title"));
    // A missing title leaves a null document, which fails the same object check as broken JSON.
    const QJsonDocument titles =
        title == info.end() ? QJsonDocument() : QJsonDocument::fromJson(title->second.toUtf8());
    if (!titles.isObject()) throw LocalizedError("사전 모듈의 제목이 올바르지 않습니다: {0}", {id_});
    const QJsonObject object = titles.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (!it.value().isString()) throw LocalizedError("사전 모듈의 제목이 올바르지 않습니다: {0}", {id_});
      titles_[it.key()] = it.value().toString();
    }
    hasFts_ = db_.scalarInt("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'entries_fts'").has_value();
    // Both are required: headword searches read the fold column, body searches the entries_fold
    // table.
    hasFolded_ = db_.columnExists(QStringLiteral("entries"), QStringLiteral("fold")) &&
                 db_.tableExists(QStringLiteral("entries_fold"));
  } catch (const db::SqliteError& e) {
    db_.close();
    throw LocalizedError("모듈 파일을 열 수 없습니다: {0}", {QString::fromUtf8(e.what())});
  } catch (...) {
    db_.close();
    throw;
  }
}

QString escapeLike(const QString& text) {
  QString out = text;
  // The escape character goes first: "5%!" becomes "5%!!", then "5!%!!". With % first, its new !
  // would be doubled to "5!!%!!" and the % would be a wildcard again.
  out.replace(QLatin1Char('!'), QStringLiteral("!!"));
  out.replace(QLatin1Char('%'), QStringLiteral("!%"));
  out.replace(QLatin1Char('_'), QStringLiteral("!_"));
  return out;
}

std::vector<DictionaryEntry> searchDictionaryHeadwords(DictionaryModule& module, const QString& text, int limit) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return {};
  if (!module.hasFolded()) return headwordsLike(module, "headword", trimmed, limit);
  const QString folded = foldAccents(trimmed);
  // A query with accents tries its own spelling first. If é folds to e, "café" looks for headwords
  // beginning with café and only then for the folded cafe; plain "cafe" goes straight to the fold
  // column.
  if (!plainQuery(trimmed, folded)) {
    auto exact = headwordsLike(module, "headword", trimmed, limit);
    if (!exact.empty()) return exact;
  }
  return headwordsLike(module, "fold", folded, limit);
}

std::vector<DictionaryEntry> findDictionaryHeadword(DictionaryModule& module, const QString& word) {
  // Equality has no wildcards, so the word needs no escaping; NOCASE evens out ASCII letters only.
  auto statement =
      module.database().prepare("SELECT id, headword, body FROM entries WHERE headword = ? COLLATE NOCASE ORDER BY id LIMIT ?");
  statement.bindAll(word.trimmed(), kHeadwordLimit);
  return readEntries(module, statement);
}

std::vector<DictionaryEntry> searchDictionaryBodies(DictionaryModule& module, const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return {};
  if (module.hasFolded()) {
    const QString folded = foldAccents(trimmed);
    if (!plainQuery(trimmed, folded) && module.hasFts()) {
      auto exact = bodiesMatching(module, "entries_fts", trimmed);
      if (!exact.empty()) return exact;
    }
    return bodiesMatching(module, "entries_fold", folded);
  }
  if (module.hasFts()) return bodiesMatching(module, "entries_fts", trimmed);
  auto statement = module.database().prepare("SELECT id, headword, body FROM entries WHERE body LIKE ? ESCAPE '!' LIMIT ?");
  // Without full-text tables the bodies are scanned, and the text also matches inside a word.
  statement.bindAll(QLatin1Char('%') + escapeLike(trimmed) + QLatin1Char('%'), kBodyLimit);
  return readEntries(module, statement);
}

std::optional<DictionaryEntry> findBibleDictionaryEntry(AppController& app, const QString& word) {
  const InstalledModule* first = nullptr;
  const auto installed = installedDictionaries(app);
  for (const InstalledModule& record : installed)
    if (record.id.startsWith(QLatin1String("dict-bible"))) {
      first = &record;
      break;
    }
  if (!first) return std::nullopt;
  // The search matches prefixes and may ignore case or accents, so up to five candidates are
  // fetched and only a headword equal to the word is accepted.
  DictionaryModule module(installedFile(app, *first));
  // The handle closes with the object, also when the search throws.
  for (DictionaryEntry& entry : searchDictionaryHeadwords(module, word, 5))
    if (entry.headword.trimmed() == word) return std::move(entry);
  return std::nullopt;
}

std::vector<QString> lookupEnglishKoreanDictionary(AppController& app, const QString& word) {
  const auto installed = installedDictionaries(app);
  const auto record = std::find_if(installed.begin(), installed.end(),
                                   [](const InstalledModule& m) { return m.id == QLatin1String("dict-en-ko"); });
  if (record == installed.end()) return {};
  auto& state = app.state<EnglishKoreanState>();
  if (!state.registered) {
    // Set before the module is opened, so a failed opening does not lead to a second callback on
    // the next call.
    state.registered = true;
    AppController* controller = &app;
    app.state<ModuleHandleRegistry>().addCached({.name = QStringLiteral("English-Korean dictionary"),
                                                 .close = [controller] { closeEnglishKoreanDictionary(*controller); },
                                                 .afterChange = {}});
  }
  if (!state.module) state.module = std::make_unique<DictionaryModule>(installedFile(app, *record));
  const QString key = word.toLower();
  // The cache is dropped whole once it holds 501 words, and before the lookup, so even a cached
  // word is then read again.
  if (qsizetype(state.lookups.size()) > kEnglishKoreanCacheWords) state.lookups.clear();
  if (const auto cached = state.lookups.find(key); cached != state.lookups.end()) return cached->second;
  std::vector<QString> bodies;
  for (const DictionaryEntry& entry : findDictionaryHeadword(*state.module, word)) bodies.push_back(entry.body);
  // A word without entries is stored too, as an empty list, which spares the database a repeated
  // miss.
  state.lookups.emplace(key, bodies);
  return bodies;
}

void closeEnglishKoreanDictionary(AppController& app) {
  // Does no harm when nothing is open. The cached bodies go with the handle, so a later lookup
  // reads from the file it opens then.
  auto& state = app.state<EnglishKoreanState>();
  if (state.module) state.module->close();
  state.module.reset();
  state.lookups.clear();
}

}  // namespace tarvene
