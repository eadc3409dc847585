/*
 * Answers what a word-help database knows about one English word. The five queries are prepared
 * once when the file is opened and reused for each word, so a statement has to be reset before its
 * next bind. A lookup normalizes the word, finds its lemmas, then uses those lemmas to search for
 * pronunciation, senses and the Korean gloss. Results are cached on the object under the spelling
 * that was asked for.
 */
#include "original/english_word_help.h"

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "modules/module_handles.h"
#include "modules/module_manager.h"
#include "original/word_help_slots.h"

namespace tarvene {

// The constructor is private, so std::make_shared could not reach it.
std::shared_ptr<EnglishWordHelp> EnglishWordHelp::open(const QString& path) {
  auto help = std::shared_ptr<EnglishWordHelp>(new EnglishWordHelp);
  help->db_ = db::Database::open(path, db::OpenMode::Untrusted);
  auto st = help->db_.prepare("SELECT value FROM module_info WHERE key = 'id'");
  if (!st.step() || st.isNull(0)) throw LocalizedError("낱말 도우미 파일이 올바르지 않습니다: {0}", {path});
  help->id_ = st.text(0);
  help->hasKo_ = help->db_.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ko'").step();
  help->forms_ = help->db_.prepare("SELECT lemmas FROM forms WHERE form = ?");
  help->archaic_ = help->db_.prepare("SELECT modern, ko FROM archaic WHERE word = ?");
  help->pron_ = help->db_.prepare("SELECT ipa FROM pron WHERE word = ?");
  help->senses_ = help->db_.prepare("SELECT pos, gloss FROM senses WHERE lemma = ? ORDER BY rank");
  // SQLite cannot compile a statement on a missing table, so this one waits for the check of
  // sqlite_master.
  if (help->hasKo_) help->ko_ = help->db_.prepare("SELECT gloss FROM ko WHERE word = ?");
  return help;
}

QString EnglishWordHelp::requiredText(db::Statement& st, int column) const {
  if (st.isNull(column)) throw LocalizedError("낱말 도우미 파일이 올바르지 않습니다: {0}", {id_});
  return st.text(column);
}

QString normalizeEnglishWord(const QString& word) {
  QString w = word.toLower();
  // The curly apostrophe is replaced first, so the one suffix test below catches both spellings.
  w.replace(QChar(0x2019), QLatin1Char('\''));
  if (w.endsWith(QLatin1String("'s"))) w.chop(2);
  return w;
}

EnglishWordInfo EnglishWordHelp::build(const QString& asked) {
  EnglishWordInfo info;
  info.word = normalizeEnglishWord(asked);
  // Each statement is reset on the way out, also when a malformed row throws.
  struct Reset {
    db::Statement& st;
    ~Reset() { st.reset(); }
  };
  {
    Reset r{forms_};
    forms_.bind(1, info.word);
    if (forms_.step())
      for (const QString& part : requiredText(forms_, 0).split(QLatin1Char('|')))
        if (!part.isEmpty()) info.lemmas << part;
  }
  {
    Reset r{archaic_};
    archaic_.bind(1, info.word);
    if (archaic_.step()) info.archaic = ArchaicForm{requiredText(archaic_, 0), requiredText(archaic_, 1)};
  }
  // The word itself goes before its lemmas, so a form with its own entry wins over the entry of
  // its dictionary form.
  QStringList candidates{info.word};
  candidates += info.lemmas;
  for (const QString& c : candidates) {
    Reset r{pron_};
    pron_.bind(1, c);
    if (pron_.step()) {
      info.ipa = requiredText(pron_, 0);
      break;
    }
  }
  // Senses hang on lemmas alone: a word without a row in forms gets none, even if senses has a row
  // for that very spelling.
  for (int i = 0; i < info.lemmas.size() && i < 2; ++i) {
    Reset r{senses_};
    senses_.bind(1, info.lemmas[i]);
    while (senses_.step())
      info.senses.push_back({senses_.isNull(0) ? QString() : senses_.text(0), requiredText(senses_, 1)});
  }
  if (hasKo_) {
    for (const QString& c : candidates) {
      Reset r{ko_};
      ko_.bind(1, c);
      if (ko_.step()) {
        info.koGloss = requiredText(ko_, 0);
        break;
      }
    }
  }
  return info;
}

// The reference stays valid until a later call empties the cache. Keys are not normalized, so
// "Lord" and "lord" take two entries. When build throws, nothing is stored and the next call tries
// again.
const EnglishWordInfo& EnglishWordHelp::lookup(const QString& word) {
  if (cache_.size() > kCacheLimit) cache_.clear();
  if (const auto it = cache_.find(word); it != cache_.end()) return it->second;
  EnglishWordInfo info = build(word);
  return cache_.emplace(word, std::move(info)).first->second;
}

EnglishWordInfo buildEnglishWordInfo(EnglishWordHelp& help, const QString& word) { return help.build(word); }
EnglishWordInfo lookupEnglishWord(EnglishWordHelp& help, const QString& word) { return help.lookup(word); }

bool wordInfoIsEmpty(const EnglishWordInfo& info) {
  return info.lemmas.isEmpty() && !info.archaic && info.senses.empty() && !info.ipa && !info.koGloss;
}

QString headLemma(const EnglishWordInfo& info) { return info.lemmas.isEmpty() ? info.word : info.lemmas.front(); }

std::shared_ptr<EnglishWordHelp> openEnglishWordHelp(AppController& controller) {
  return openWordHelpSlot<EnglishWordHelp>(controller, QStringLiteral("en"), controller.state<WordHelpSlots>().en);
}

}  // namespace tarvene
