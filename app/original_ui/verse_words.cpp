/*
 * Gathers all that is shown of one verse's original words into a plain VerseWords. The order is
 * lexicon, original Bible, verse text and words, the reader's version, then the dictionary
 * entries, which are joined to the words as rows at the end. Opening the lexicon, reading the
 * words and reading the entries each turn a failure into a line of text, so the later steps still
 * run. Only a missing original Bible ends the load early.
 */
#include "original_ui/verse_words.h"

#include <exception>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "original/morphology.h"
#include "reader/data/original_text_bible.h"
#include "reader/reader_state.h"

namespace tarvene {

// Looks only at the part before the first hyphen: "he-IL" gives "hbo", and so does "arc", while
// "hbo" and "grc" pass through. An empty declaration counts as Greek.
QString originalBibleLanguage(const QString& declared) {
  const QString head = declared.section(QLatin1Char('-'), 0, 0).toLower();
  if (head == QLatin1String("he") || head == QLatin1String("heb") || head == QLatin1String("arc"))
    return QStringLiteral("hbo");
  return head.isEmpty() ? QStringLiteral("grc") : head;
}

VerseWords loadVerseWordSheet(AppController& controller, int book, int chapter, int verse) {
  VerseWords sheet;
  const std::shared_ptr<BibleVersion> bible = originalTextBibleForBook(controller, book);
  std::shared_ptr<LexiconModule> lexicon;
  try {
    lexicon = openLexiconModule(controller);
    sheet.lexiconInstalled = lexicon != nullptr;
  } catch (...) {
    // The lexicon exists but did not open; marking it as installed keeps the views from offering
    // the missing-lexicon card.
    sheet.lexiconInstalled = true;
    sheet.lexiconError = localize("원어 사전을 열지 못했습니다: {0}", {errorText(std::current_exception())});
  }
  // The lexicon fields are already filled, so the views can still show their card or error.
  if (!bible) return sheet;
  sheet.hasBible = true;
  sheet.bibleId = bible->id;
  // Its title in the interface's language, else the Korean one, else its id.
  for (const QString& lang : {uiLangCode(uiLang()), QStringLiteral("ko")}) {
    const auto title = bible->titles.find(lang);
    if (sheet.bibleTitle.isEmpty() && title != bible->titles.end()) sheet.bibleTitle = title->second;
  }
  if (sheet.bibleTitle.isEmpty()) sheet.bibleTitle = bible->id;
  // The Bible says what language it is in; a word's Strong's number does not
  // (thousands of Hebrew words have none).
  sheet.language = originalBibleLanguage(bible->language);
  sheet.rightToLeft = bible->direction == QLatin1String("rtl");
  std::vector<OriginalWord> words;
  try {
    // The text comes first, so it stays on the sheet if the word query fails. If the text lookup
    // itself throws, the words are not read either.
    sheet.originalText = bible->lookupVerseText(book, chapter, verse);
    words = loadVerseWords(bible->database, bible->hasWords, book, chapter, verse);
  } catch (...) {
    sheet.wordsError = localize("원어 낱말을 읽지 못했습니다: {0}", {errorText(std::current_exception())});
  }
  const auto& current = controller.state<ReaderState>().currentVersion;
  if (current && current->isOpen() && current->id != bible->id) {
    try {
      // Empty, not unset, for a verse this version lacks; unset is kept for when there is no other
      // open version.
      sheet.currentVersionText = current->lookupVerseText(book, chapter, verse).value_or(QString());
    } catch (...) {
      sheet.currentVersionText = QString();
    }
  }
  // Every number of the verse in one query.
  std::map<QString, StrongEntry> entries;
  if (lexicon && !sheet.lexiconError) {
    // A number that occurs three times in the verse is asked for once.
    QStringList numbers;
    for (const OriginalWord& word : words)
      if (word.strong && !numbers.contains(*word.strong)) numbers << *word.strong;
    try {
      entries = strongEntriesByIds(*lexicon, numbers);
    } catch (...) {
      sheet.lexiconError = localize("원어 사전을 읽지 못했습니다: {0}", {errorText(std::current_exception())});
    }
  }
  for (OriginalWord& word : words) {
    VerseWordRow row;
    row.language = sheet.language;
    if (word.strong) {
      // Copied, not moved, because several words may share one entry.
      if (const auto it = entries.find(*word.strong); it != entries.end()) row.entry = it->second;
    }
    QStringList detail;
    if (row.entry) {
      row.lemma = row.entry->lemma;
      if (const QString translit = displayTranslit(*row.entry); !translit.isEmpty()) detail << translit;
      row.gloss = shortGloss(*row.entry);
    }
    if (word.strong) detail << *word.strong;
    row.detail = detail.join(QStringLiteral(" · "));
    // Lemma "L" with detail "t · G1" gives "L · t · G1"; a number without an entry gives just
    // "G1".
    if (row.lemma.isEmpty() && row.detail.isEmpty())
      row.title = localize("번호 없음");
    else if (row.lemma.isEmpty())
      row.title = row.detail;
    else
      row.title = row.detail.isEmpty() ? row.lemma : row.lemma + QStringLiteral(" · ") + row.detail;
    if (word.morph) row.morphology = morphologyLabel(*word.morph);
    // Moved last, since the lines above still read the word's number and morphology.
    row.word = std::move(word);
    sheet.rows.push_back(std::move(row));
  }
  return sheet;
}

}  // namespace tarvene
