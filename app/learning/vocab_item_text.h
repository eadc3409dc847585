#pragma once
// How a learning item's texts are shown: its pronunciation, its direction, the
// language its term is spoken in, and where its term stands in its example.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "learning/vocab_module.h"

namespace tarvene {

using TextRange = std::pair<qsizetype, qsizetype>;  // UTF-16 code units, end exclusive

// English base verbs and their irregular forms (be: am, is, are, was …).
const std::vector<std::pair<QString, QStringList>>& irregularVerbForms();

// A word of five letters or more loses a final "e" or "y" ("praise" → "prais",
// "mercy" → "merc"); any other word is returned as it is.
QString trimStemEnding(const QString& word);

// Where an English term or phrase stands in a sentence, by its stem and, for
// a verb, its irregular forms: "give up" finds "gave up" and "Gives  up",
// "bless" finds "blessed". None when it does not stand there.
std::optional<TextRange> findTermInSentence(const QString& sentence, const QString& term);
// The same for a text in the given language: English as above; Chinese and
// Japanese by the term's characters; every other language (Greek, Hebrew …)
// word by word on the accent-folded text, by the form that shares the longest
// beginning with the folded term (λόγος finds λόγου, θεός finds θεῷ).
std::optional<TextRange> findTermInSentence(const QString& sentence, const QString& term, const QString& language);

// The item's stored range when it lies inside its text, else the term's place
// found in the text.
std::optional<TextRange> itemHighlightRange(const ChapterVocabItem& item);

// English pronunciations in square brackets, others as stored; none without one.
std::optional<QString> itemPronunciationText(const ChapterVocabItem& item);
bool isRightToLeftItem(const ChapterVocabItem& item);
// The language a term is spoken in: "zh" → "zh-Hans", "grc" → "el", "hbo" → "he".
QString vocabSpeechLanguage(const QString& language);

// A meaning as short as a chip holds: its first piece before ";" or ",",
// trimmed, without one leading part-of-speech mark (명 동 형 부 대 감 전 수
// and a blank): "동 가다; 걷다" → "가다".
QString vocabShortMeaning(const QString& meaning);

}  // namespace tarvene
