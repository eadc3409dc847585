/*
 * Turns one word into a filled WordPopupModel by asking the word-help module of its language and,
 * for English, also the English-Korean dictionary and the atlas names. The entry point settles the
 * helper language, then one of two builders writes into the model it is handed. Each builder looks
 * the word up first and derives headline, reading, sections and one-line meaning from the result.
 * The order of the steps matters: later ones test what earlier ones left, such as an empty meaning
 * or no sections, and the last ones choose between the download offer and the not-found line.
 */
#include "dictionaries/wordhelp/word_popup_model.h"

#include <map>

#include "atlas/facts_module.h"
#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "learning/word_helper_language.h"
#include "original/chinese_word_help.h"
#include "original/dictionary_module.h"
#include "original/english_word_help.h"

namespace tarvene {

namespace {

// Limits per section, for the full and the compact popup. Part-of-speech headings and small lines
// do not count towards them.
constexpr int kKoreanFull = 6, kKoreanCompact = 2;
constexpr int kSensesFull = 8, kSensesCompact = 3;
constexpr int kZhGlossesFull = 5, kZhGlossesCompact = 2;
constexpr int kZhEntriesFull = 4, kZhEntriesCompact = 2;
constexpr int kZhDefsFull = 8, kZhDefsCompact = 3;

QString quoted(const QString& name) { return QStringLiteral("\"") + name + QStringLiteral("\""); }

// The sentence parts and the module's name are translated separately, and the name is quoted after
// its translation.
QString downloadOfferText(const char* moduleName) {
  return localize(QStringLiteral("뜻·발음을 보려면 ")) + quoted(localize(QString::fromUtf8(moduleName))) +
         localize(QStringLiteral("를 한 번 받으세요."));
}

// "a" and "s" both read as adjective. An unknown code comes back unchanged, so the heading then
// shows the code itself.
QString englishPosName(const QString& code) {
  if (code == QLatin1String("n")) return localize(QStringLiteral("명사"));
  if (code == QLatin1String("v")) return localize(QStringLiteral("동사"));
  if (code == QLatin1String("a") || code == QLatin1String("s")) return localize(QStringLiteral("형용사"));
  if (code == QLatin1String("r")) return localize(QStringLiteral("부사"));
  if (code == QLatin1String("pron")) return localize(QStringLiteral("대명사"));
  if (code == QLatin1String("art")) return localize(QStringLiteral("관사"));
  if (code == QLatin1String("det")) return localize(QStringLiteral("한정사"));
  if (code == QLatin1String("conj")) return localize(QStringLiteral("접속사"));
  if (code == QLatin1String("prep")) return localize(QStringLiteral("전치사"));
  return code;
}

// A person (else a place) named exactly so whose Korean name differs.
std::optional<WordPopupName> properNameOf(AppController& controller, const QString& word) {
  // A facts module that is absent or fails to open only means no name here; the popup goes on
  // without it.
  const auto open = openFactsModule(controller);
  if (!open.ok() || !open.value) return std::nullopt;
  FactsModule& facts = *open.value;
  // The search may return other spellings, so the English name is compared again in full. A hit
  // whose Korean name equals the English one is passed over, and the search goes on.
  for (const Person& p : searchPeople(facts, word, 20).value)
    if (p.nameEn == word && p.nameKo != p.nameEn)
      return WordPopupName{p.nameKo + QStringLiteral(" (") + QStringLiteral("사람 이름") + QStringLiteral(")"),
                           QStringLiteral("atlas/person"), p.id};
  // Reached only when no person matched, so a name borne by both a person and a place is shown as
  // the person.
  for (const Place& p : searchPlaces(facts, word, false, 20).value)
    if (p.nameEn == word && p.nameKo != p.nameEn)
      return WordPopupName{p.nameKo + QStringLiteral(" (") + QStringLiteral("땅 이름") + QStringLiteral(")"),
                           QStringLiteral("atlas/place"), p.id};
  return std::nullopt;
}

void buildEnglish(AppController& controller, const QString& word, bool full, WordPopupModel& m) {
  std::optional<EnglishWordInfo> info;
  // The installed flag and info are kept apart: an installed module may still not know the word,
  // and that decides between the offer and the not-found line at the end.
  if (auto help = openEnglishWordHelp(controller)) {
    m.moduleInstalled = true;
    info = lookupEnglishWord(*help, word);
  }
  m.headline = word;
  // With the word "loved" and the head lemma "love" the headline reads "loved → love".
  if (info && headLemma(*info) != info->word) m.headline = word + QStringLiteral(" → ") + headLemma(*info);
  m.vocabWord = info ? headLemma(*info) : word.toLower();

  // The English-Korean dictionary's candidates: the lemmas, then the word.
  QStringList candidates;
  if (info) candidates = info->lemmas;
  // The lower-case word goes last, so dictionary results for the lemmas come before its own; it is
  // not added twice when it is a lemma itself.
  if (!candidates.contains(word.toLower())) candidates << word.toLower();
  std::map<QString, std::vector<QString>> bodies;
  // Looks each candidate up once, since both the reading and the meanings below go through the
  // same bodies. The returned reference stays valid because inserting into a std::map does not
  // move its other entries.
  auto bodiesOf = [&](const QString& c) -> const std::vector<QString>& {
    auto it = bodies.find(c);
    if (it == bodies.end()) it = bodies.emplace(c, lookupEnglishKoreanDictionary(controller, c)).first;
    return it->second;
  };

  std::optional<QString> reading;
  // The module's IPA has precedence, but an empty one counts as none, so that the dictionary is
  // still searched.
  if (info && info->ipa && !info->ipa->isEmpty()) reading = info->ipa;
  for (int i = 0; !reading && i < candidates.size(); ++i) {
    for (const QString& body : bodiesOf(candidates[i])) {
      const QString first = body.section(QLatin1Char('\n'), 0, 0).trimmed();
      // Three characters are the least that can hold a reading: "[]" is skipped, while "[gou]" has
      // size 5 and yields mid(1, 3), "gou". The break leaves only the inner loop; the outer one
      // stops on its own test of reading.
      if (first.size() < 3) continue;
      if (first.startsWith(QLatin1Char('[')) && first.endsWith(QLatin1Char(']'))) {
        reading = first.mid(1, first.size() - 2);
        break;
      }
    }
  }
  if (reading) m.readingLine = QStringLiteral("[") + *reading + QStringLiteral("]");
  m.reading = reading;

  bool properName = false;
  // Only a word whose first letter changes in lower case, a capitalised one, is looked up as a
  // name.
  if (!word.isEmpty() && word.at(0) != word.at(0).toLower()) {
    if (auto name = properNameOf(controller, word)) {
      m.name = name;
      m.meaning = name->label;
      properName = true;
    }
  }
  // Runs after the name lookup on purpose of precedence: an archaic form replaces the name's label
  // as the meaning, though m.name stays set.
  if (info && info->archaic) {
    m.meaning = info->archaic->ko + QStringLiteral(" (= ") + info->archaic->modern + QStringLiteral(")");
    m.archaicLine = localize(QStringLiteral("옛 영어: {0} — {1}"), {info->archaic->modern, info->archaic->ko});
  }

  QStringList korean;
  // The module's gloss goes first, so it is the one the meaning takes below.
  if (info && info->koGloss) korean << *info->koGloss;
  for (const QString& c : candidates) {
    for (const QString& body : bodiesOf(c)) {
      QStringList lines;
      // Drops the bracketed lines, which serve as readings above, and joins the rest: "[gou]",
      // "가다", "떠나다" become "가다 떠나다".
      for (const QString& line : body.split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1Char('['))) lines << line;
      const QString joined = lines.join(QLatin1Char(' ')).trimmed();
      if (!joined.isEmpty()) korean << joined;
    }
  }
  if (!korean.isEmpty()) {
    // A name or archaic meaning already there is kept and the first Korean one added after "; ".
    m.meaning = m.meaning.isEmpty() ? korean.front() : m.meaning + QStringLiteral("; ") + korean.front();
    WordPopupSection s{QStringLiteral("ko"), localize(QStringLiteral("한국어 뜻")), {}};
    for (int i = 0; i < korean.size() && i < (full ? kKoreanFull : kKoreanCompact); ++i) s.lines.push_back({korean[i]});
    m.sections.push_back(std::move(s));
  }

  std::vector<EnglishSense> senses;
  // A word found as a proper name gets no English senses. The filter runs before the limit is
  // applied, so a dropped gloss does not use up a place.
  if (info && !properName)
    for (const EnglishSense& s : info->senses)
      if (!s.gloss.contains(QLatin1String("street name"))) senses.push_back(s);
  if (!senses.empty()) {
    if (m.meaning.isEmpty()) m.meaning = senses.front().gloss;
    WordPopupSection s{QStringLiteral("en"), localize(QStringLiteral("영어 뜻")), {}};
    std::optional<QString> lastPos;
    for (size_t i = 0; i < senses.size() && i < size_t(full ? kSensesFull : kSensesCompact); ++i) {
      // A heading appears where the part of speech differs from the sense before: n, n, v gives a
      // heading, two senses, a heading and one sense. A part of speech that returns later gets its
      // heading again.
      if (full && (!lastPos || *lastPos != senses[i].pos)) {
        s.lines.push_back({englishPosName(senses[i].pos), WordPopupLine::Kind::heading});
        lastPos = senses[i].pos;
      }
      s.lines.push_back({QStringLiteral("· ") + senses[i].gloss});
    }
    m.sections.push_back(std::move(s));
  }

  // The offer is made even when the dictionary or the atlas has already given a meaning.
  if (!m.moduleInstalled) {
    m.downloadOffer = downloadOfferText("영어 낱말 도우미");
  } else if (m.meaning.isEmpty() && !m.readingLine && m.sections.empty()) {
    // Only when nothing at all was found: a name, a meaning or a reading is an answer.
    m.notFound = localize(QStringLiteral("낱말 도우미에 없는 낱말입니다 (사람·땅 이름 등). 온라인 사전에서 찾아보세요."));
  }
}

void buildChinese(AppController& controller, const QString& word, bool full, WordPopupModel& m) {
  std::optional<ChineseWordInfo> info;
  if (auto help = openChineseWordHelp(controller)) {
    m.moduleInstalled = true;
    info = lookupChineseWord(*help, word);
  }
  m.headline = word;
  m.vocabWord = word;
  if (info) m.reading = firstPinyin(*info);
  QStringList readingParts;
  if (m.reading) readingParts << *m.reading;
  if (info) readingParts << localize(QStringLiteral("한자음 {0}"), {info->hanjaReading});
  // Pinyin and the Sino-Korean reading share one line, three spaces apart.
  m.readingLine = readingParts.join(QStringLiteral("   "));
  if (info && info->pos) m.posChip = chinesePosName(*info->pos);

  const QString hanja = info ? info->hanjaReading : QString();
  if (info && !info->koGlosses.isEmpty()) {
    WordPopupSection s{QStringLiteral("ko"), localize(QStringLiteral("한국어 뜻")), {}};
    for (int i = 0; i < info->koGlosses.size() && i < (full ? kZhGlossesFull : kZhGlossesCompact); ++i)
      s.lines.push_back({info->koGlosses[i]});
    m.sections.push_back(std::move(s));
  }
  if (info && !info->entries.empty()) {
    WordPopupSection s{QStringLiteral("zh-en"), localize(QStringLiteral("뜻 (영어)")), {}};
    const auto& entries = info->entries;
    for (size_t i = 0; i < entries.size() && i < size_t(full ? kZhEntriesFull : kZhEntriesCompact); ++i) {
      const ChineseEntry& e = entries[i];
      QStringList small;
      // Pinyin per entry helps only to tell several entries apart. With two entries, one of them 发
      // and 發 read "fā", its small line is "fā  发 / 發".
      if (entries.size() >= 2) small << e.pinyin;
      if (e.simp != e.trad) small << e.simp + QStringLiteral(" / ") + e.trad;
      const QString smallLine = small.join(QStringLiteral("  "));
      if (!smallLine.isEmpty()) s.lines.push_back({smallLine, WordPopupLine::Kind::small});
      s.lines.push_back({QStringList(e.defs.mid(0, full ? kZhDefsFull : kZhDefsCompact)).join(QStringLiteral("; "))});
    }
    m.sections.push_back(std::move(s));
    // The one-line meaning prefers the first Korean gloss; without one it takes up to three
    // definitions of the first entry.
    m.meaning = hanja + QStringLiteral(" · ") +
                (!info->koGlosses.isEmpty() ? info->koGlosses.front()
                                            : QStringList(entries.front().defs.mid(0, 3)).join(QStringLiteral("; ")));
  } else if (info && !info->koGlosses.isEmpty()) {
    m.meaning = hanja + QStringLiteral(" · ") + info->koGlosses.front();
  } else if (!m.moduleInstalled) {
    m.downloadOffer = downloadOfferText("중국어 낱말 도우미");
  } else {
    // Also reached when the module knows the word but has neither entries nor Korean glosses for
    // it.
    m.notFound = localize(QStringLiteral("낱말 도우미에 없는 낱말입니다. 온라인 사전에서 찾아보세요."));
  }
  if (full && (!info || info->koGlosses.isEmpty()))
    m.koNote = localize(QStringLiteral("한국어 뜻은 아래 온라인 사전(네이버·다음·구글)에서 바로 볼 수 있습니다."));
}

}  // namespace

std::optional<QString> chinesePosName(const QString& code) {
  // Built once, on the first call. It holds the Korean source names, which are translated at each
  // call and not stored translated.
  static const std::map<QString, const char*> names{
      {"n", "명사"},      {"nr", "인명"},          {"ns", "지명"},           {"nt", "기관 이름"},     {"nz", "고유명사"},
      {"v", "동사"},      {"vn", "동사·명사"},     {"a", "형용사"},          {"ad", "형용사·부사"},   {"an", "형용사·명사"},
      {"d", "부사"},      {"m", "수사"},           {"q", "양사 (세는 말)"},  {"r", "대명사"},         {"p", "개사 (전치사)"},
      {"c", "접속사"},    {"u", "조사"},           {"y", "어기조사"},        {"e", "감탄사"},         {"o", "의성어"},
      {"f", "방위사"},    {"s", "장소"},           {"t", "시간"},            {"b", "구별사"},         {"z", "상태사"},
      {"i", "성어"},      {"l", "관용구"},         {"j", "줄임말"},          {"k", "접미사"},         {"h", "접두사"},
      {"g", "형태소"}};
  const auto it = names.find(code);
  if (it == names.end()) return std::nullopt;
  return localizeIn(QStringLiteral("pos"), QString::fromUtf8(it->second));
}

WordPopupModel buildWordPopupModel(AppController& controller, const QString& word, const QString& language,
                                   bool full) {
  WordPopupModel m;
  // A language that maps to no helper language is treated as Chinese.
  m.helpLanguage = wordHelperLanguage(language).value_or(QStringLiteral("zh"));
  if (m.helpLanguage == QLatin1String("en"))
    buildEnglish(controller, word, full, m);
  else
    buildChinese(controller, word, full, m);
  return m;
}

}  // namespace tarvene
