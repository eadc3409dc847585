/*
 * Opens a Chinese word-help database and uses it to split running text into words and to explain a
 * single word. Opening checks the module id, copies the word list into a set and prepares the
 * lookup statements. Segmenting then needs that set alone, while a lookup runs the shared
 * statements and has to reset each after use. The free functions at the end reach the module
 * through a slot kept on the controller.
 */
#include "original/chinese_word_help.h"

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/l10n/localize.h"
#include "original/ruby_verse_text.h"
#include "original/word_help_slots.h"

namespace tarvene {

std::shared_ptr<ChineseWordHelp> ChineseWordHelp::open(const QString& path) {
  auto help = std::shared_ptr<ChineseWordHelp>(new ChineseWordHelp);
  help->db_ = db::Database::open(path, db::OpenMode::Untrusted);
  auto st = help->db_.prepare("SELECT value FROM module_info WHERE key = 'id'");
  if (!st.step() || st.isNull(0)) throw LocalizedError("낱말 도우미 파일이 올바르지 않습니다: {0}", {path});
  help->id_ = st.text(0);
  // The segmenter's words are held in memory: a real module has 182,000 of at
  // most a few characters; a file past these bounds is not one.
  constexpr int kMaxWords = 1000000;
  constexpr int kMaxWordLength = 64;
  // SQLite's length counts characters, so single characters stay out; segment gives those a piece
  // of their own anyway. Asking for one row past the bound makes word 1,000,001 raise the error
  // instead of being dropped silently.
  auto words = help->db_.prepare("SELECT DISTINCT word FROM words WHERE length(word) > 1 LIMIT ?");
  words.bind(1, kMaxWords + 1);
  int count = 0;
  while (words.step()) {
    if (words.isNull(0)) continue;
    const QString w = words.text(0);
    if (++count > kMaxWords || w.size() > kMaxWordLength)
      throw LocalizedError("낱말 도우미 파일이 올바르지 않습니다: {0}", {path});
    help->wordSet_.insert(w);
    help->maxWordLength_ = std::max(help->maxWordLength_, static_cast<int>(w.size()));
  }
  // The ko and pos tables are optional. Preparing a query on a missing table fails in SQLite, so
  // each is looked for first.
  help->hasKo_ = help->db_.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ko'").step();
  help->hasPos_ = help->db_.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'pos'").step();
  help->words_ = help->db_.prepare("SELECT simp, trad, pinyin, defs FROM words WHERE word = ? ORDER BY rowid");
  help->chars_ = help->db_.prepare("SELECT hangul FROM chars WHERE ch = ?");
  if (help->hasKo_) help->ko_ = help->db_.prepare("SELECT gloss FROM ko WHERE word = ? ORDER BY rank");
  if (help->hasPos_) help->pos_ = help->db_.prepare("SELECT pos FROM pos WHERE word = ?");
  return help;
}

QString ChineseWordHelp::requiredText(db::Statement& st, int column) const {
  if (st.isNull(column)) throw LocalizedError("낱말 도우미 파일이 올바르지 않습니다: {0}", {id_});
  return st.text(column);
}

ChineseWordInfo ChineseWordHelp::lookup(const QString& word) {
  // Resets the statement on every way out, a throw from requiredText included; SQLite refuses to
  // bind new values to a statement that was stepped and not reset.
  struct Reset {
    db::Statement& st;
    ~Reset() { st.reset(); }
  };
  ChineseWordInfo info;
  {
    Reset r{words_};
    words_.bind(1, word);
    while (words_.step()) {
      ChineseEntry e;
      e.simp = requiredText(words_, 0);
      e.trad = requiredText(words_, 1);
      e.pinyin = requiredText(words_, 2);
      e.defs = requiredText(words_, 3).split(QLatin1Char('/'));
      info.entries.push_back(std::move(e));
    }
  }
  // Goes by code point, so a surrogate pair is looked up as one character. Of several readings, as
  // in "락 악", the first is taken; a character without a reading stands for itself.
  for (char32_t c : word.toUcs4()) {
    const QString ch = QString::fromUcs4(&c, 1);
    Reset r{chars_};
    chars_.bind(1, ch);
    QString reading = ch;
    if (chars_.step() && !chars_.isNull(0)) {
      const QString hangul = chars_.text(0);
      if (!hangul.isEmpty()) reading = hangul.section(QLatin1Char(' '), 0, 0);
    }
    info.hanjaReading += reading;
  }
  // The word as asked comes first, then the simplified and traditional forms of its entries,
  // without repeats.
  QStringList candidates{word};
  for (const ChineseEntry& e : info.entries)
    for (const QString& form : {e.simp, e.trad})
      if (!candidates.contains(form)) candidates << form;
  if (hasKo_) {
    for (const QString& c : candidates) {
      Reset r{ko_};
      ko_.bind(1, c);
      while (ko_.step()) {
        if (ko_.isNull(0)) continue;
        const QString gloss = ko_.text(0);
        if (!info.koGlosses.contains(gloss)) info.koGlosses << gloss;
      }
      // The first form that has a gloss settles it; glosses of later forms are not mixed in.
      if (!info.koGlosses.isEmpty()) break;
    }
  }
  if (hasPos_) {
    for (const QString& c : candidates) {
      Reset r{pos_};
      pos_.bind(1, c);
      if (pos_.step()) {
        info.pos = requiredText(pos_, 0);
        break;
      }
    }
  }
  return info;
}

QStringList ChineseWordHelp::segment(const QString& text) const {
  // Works in code points, so no surrogate pair is split. With a longest word of 4 and 3 code
  // points left, it tries 3, then 2, then takes the character alone, so i moves on each turn.
  const std::u32string codes = text.toStdU32String();
  const int n = static_cast<int>(codes.size());
  QStringList pieces;
  auto textOf = [&](int from, int to) { return QString::fromUcs4(codes.data() + from, to - from); };
  int i = 0;
  while (i < n) {
    if (isCjkCharacter(codes[size_t(i)])) {
      int length = 1;
      // The longest listed word first; the set holds UTF-16 lengths, so a
      // candidate longer than the longest word cannot match.
      for (int l = std::min(maxWordLength_, n - i); l >= 2; --l) {
        const QString candidate = textOf(i, i + l);
        if (candidate.size() > maxWordLength_) continue;
        if (wordSet_.contains(candidate)) {
          length = l;
          break;
        }
      }
      pieces << textOf(i, i + length);
      i += length;
    } else {
      int j = i;
      while (j < n && !isCjkCharacter(codes[size_t(j)])) ++j;
      pieces << textOf(i, j);
      i = j;
    }
  }
  return pieces;
}

ChineseWordInfo lookupChineseWord(ChineseWordHelp& help, const QString& word) { return help.lookup(word); }

std::optional<QString> firstPinyin(const ChineseWordInfo& info) {
  // Entries are in rowid order, so this is the pinyin of the earliest row.
  if (info.entries.empty()) return std::nullopt;
  return info.entries.front().pinyin;
}

QStringList segmentChineseText(const ChineseWordHelp& help, const QString& text) { return help.segment(text); }

std::shared_ptr<ChineseWordHelp> openChineseWordHelp(AppController& controller) {
  return openWordHelpSlot<ChineseWordHelp>(controller, QStringLiteral("zh"), controller.state<WordHelpSlots>().zh);
}

std::shared_ptr<ChineseWordHelp> chineseWordHelpForText(AppController& controller, const QString& languageCode) {
  // Only the part before the first hyphen counts, so "zh-Hans" passes; another language returns
  // before a module is opened.
  if (languageCode.section(QLatin1Char('-'), 0, 0).toLower() != QLatin1String("zh")) return nullptr;
  try {
    return openChineseWordHelp(controller);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("중국어 낱말 도우미를 열지 못했습니다: ") + QString::fromUtf8(e.what()));
    return nullptr;
  }
}

}  // namespace tarvene
