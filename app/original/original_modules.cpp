#include "original/original_modules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "modules/module_handles.h"
#include "modules/module_manager.h"

namespace tarvene {

namespace {

struct OriginalModulesState {
  std::shared_ptr<LexiconModule> lexicon;
  std::shared_ptr<CrossReferenceModule> crossReferences;
  bool registered = false;
};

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

QString moduleFile(AppController& controller, const InstalledModule& record) {
  // Records come from outside: a path leaving the module folder is refused.
  if (!ModuleManager::isSafeModuleFile(record.file))
    throw LocalizedError("모듈 파일 경로가 모듈 폴더 밖을 가리킵니다: {0}", {record.id});
  return controller.moduleManager->moduleFilePath(record);
}

template <typename Module>
void closeSlot(std::shared_ptr<Module>& slot) {
  if (slot) slot->close();
  slot.reset();
}

// Opens the chosen module into the slot unless the slot already holds it.
template <typename Module>
std::shared_ptr<Module> cachedOpen(AppController& controller, std::shared_ptr<Module>& slot,
                                   const InstalledModule& record) {
  if (slot && slot->id() == record.id) return slot;
  closeSlot(slot);
  auto opened = std::make_shared<Module>(moduleFile(controller, record));
  slot = opened;
  return slot;
}

// Paren depth-aware search for where a meaning ends: ";" or a full stop that
// is no abbreviation ("i.e.", "comp.").
qsizetype meaningEnd(const QString& text) {
  static const QSet<QString> abbreviations{
      QStringLiteral("e"),      QStringLiteral("i"),      QStringLiteral("etc"),    QStringLiteral("comp"),
      QStringLiteral("lit"),    QStringLiteral("fig"),    QStringLiteral("esp"),    QStringLiteral("prop"),
      QStringLiteral("caus"),   QStringLiteral("intens"), QStringLiteral("insep"),  QStringLiteral("denom"),
      QStringLiteral("abbrev"), QStringLiteral("fem"),    QStringLiteral("masc"),   QStringLiteral("pl"),
      QStringLiteral("prob"),   QStringLiteral("coll"),   QStringLiteral("redupl"), QStringLiteral("Chald"),
      QStringLiteral("Gr"),     QStringLiteral("Heb"),    QStringLiteral("ver"),    QStringLiteral("ch")};
  int depth = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('(') || c == QLatin1Char('[')) ++depth;
    if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0) --depth;
    if (depth > 0) continue;
    if (c == QLatin1Char(';')) return i;
    if (c != QLatin1Char('.')) continue;
    if (i + 1 < text.size() && !text[i + 1].isSpace()) continue;
    qsizetype start = i;
    while (start > 0 && !text[start - 1].isSpace() && text[start - 1] != QLatin1Char('(')) --start;
    const QString word = text.mid(start, i - start);
    if (word.contains(QLatin1Char('.')) || abbreviations.contains(word)) continue;
    return i;
  }
  return -1;
}

QString upTo80(const QString& text) {
  if (text.size() <= 80) return text;
  return text.left(80) + QString::fromUtf8("…");
}

QString tidy(QString text) {
  text = text.simplified();
  while (!text.isEmpty() && (text.endsWith(QLatin1Char(',')) || text.endsWith(QLatin1Char(':')))) {
    text.chop(1);
    text = text.trimmed();
  }
  return text;
}

// The meaning after the derivation ("plural of H433; gods in the ordinary sense; …").
QString meaningOfDefinition(const QString& firstLine) {
  static const QRegularExpression derivationOnly(QStringLiteral(R"(\b[HG]\d+\)?\.?\s*$)"));
  QString meaning = firstLine.trimmed();
  qsizetype depth = 0, cut = -1;
  for (qsizetype i = 0; i < meaning.size() && cut < 0; ++i) {
    const QChar c = meaning[i];
    if (c == QLatin1Char('(')) ++depth;
    if (c == QLatin1Char(')') && depth > 0) --depth;
    if (c == QLatin1Char(';') && depth == 0) cut = i;
  }
  if (cut >= 0) {
    meaning = meaning.mid(cut + 1).trimmed();
  } else if (derivationOnly.match(meaning).hasMatch()) {
    return {};  // "(Aramaic) corresponding to H3541": where it comes from, not what it means
  }
  const qsizetype end = meaningEnd(meaning);
  if (end >= 0) meaning = meaning.left(end);
  return upTo80(tidy(meaning));
}

QString firstKjvRendering(const QString& line) {
  QString renderings = line.mid(4).trimmed();  // after "KJV:"
  int depth = 0;
  qsizetype end = renderings.size();
  for (qsizetype i = 0; i < renderings.size(); ++i) {
    const QChar c = renderings[i];
    if (c == QLatin1Char('(') || c == QLatin1Char('[')) ++depth;
    if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0) --depth;
    if (depth == 0 && (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('.'))) {
      end = i;
      break;
    }
  }
  QString first = renderings.left(end).trimmed();
  // "× exceeding", "+ abide": Strong's marks for idiom and addition.
  while (first.startsWith(QString::fromUtf8("×")) || first.startsWith(QLatin1Char('+'))) first = first.mid(1).trimmed();
  return upTo80(tidy(first));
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

std::map<QString, StrongEntry> strongEntriesByIds(LexiconModule& lexicon, const QStringList& ids) {
  std::map<QString, StrongEntry> entries;
  if (ids.isEmpty()) return entries;
  QJsonArray list;
  for (const QString& id : ids) list.append(id);
  auto st = lexicon.database().prepare("SELECT * FROM strongs WHERE id IN (SELECT value FROM json_each(?))");
  st.bind(1, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
  while (st.step()) {
    StrongEntry entry = strongEntryFromRow(st);
    entries.emplace(entry.id, std::move(entry));
  }
  return entries;
}

QString shortGloss(const StrongEntry& entry) {
  if (entry.defKo) {
    const QString ko = entry.defKo->simplified();
    if (!ko.isEmpty()) return upTo80(ko);
  }
  if (!entry.defEn) return {};
  const QStringList lines = entry.defEn->split(QLatin1Char('\n'));
  for (const QString& line : lines)
    if (line.startsWith(QLatin1String("1)"))) {
      const QString sense = line.mid(2).trimmed();
      if (!sense.isEmpty()) return sense;
    }
  // The bundled lexicon has no numbered senses: "derivation; meaning" and
  // then "KJV: renderings" on a line of its own.
  QString kjv;
  QString meaning;
  for (const QString& line : lines) {
    if (line.startsWith(QLatin1String("KJV:"))) {
      if (kjv.isEmpty()) kjv = firstKjvRendering(line);
    } else if (meaning.isEmpty() && !line.trimmed().isEmpty() && kjv.isEmpty()) {
      meaning = meaningOfDefinition(line);
    }
  }
  return meaning.isEmpty() ? kjv : meaning;
}

QString displayTranslit(const StrongEntry& entry) {
  if (entry.translitKo && !entry.translitKo->trimmed().isEmpty()) return entry.translitKo->trimmed();
  if (entry.translit) return entry.translit->trimmed();
  return {};
}

std::shared_ptr<CrossReferenceModule> openCrossReferenceModule(AppController& controller) {
  auto& state = modulesState(controller);
  const auto installed = installedOfKind(controller, QStringLiteral("crossref"));
  if (installed.empty()) {
    closeSlot(state.crossReferences);
    return nullptr;
  }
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
    target.chapterEnd = st.isNull(3) ? target.chapter : st.integer(3);
    target.verseEnd = st.isNull(4) ? target.verse : st.integer(4);
    targets.push_back(target);
  }
  return targets;
}

}  // namespace tarvene
