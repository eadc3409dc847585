// Where a term stands in its example, its pronunciation and its languages.
#include <gtest/gtest.h>

#include "learning/vocab_item_text.h"
#include "learning/word_helper_language.h"

namespace tarvene {
namespace {

QString found(const QString& sentence, const QString& term, const QString& language = QStringLiteral("en")) {
  const auto range = findTermInSentence(sentence, term, language);
  return range ? sentence.mid(range->first, range->second - range->first) : QStringLiteral("<none>");
}

TEST(VocabTermInSentence, EnglishStemsAndIrregularForms) {
  struct Case {
    const char* sentence;
    const char* term;
    const char* expected;
  };
  // The first match in the sentence wins, so "be" finds "beginning" before "was". In a phrase the
  // first word may be an irregular form and the gap may be wider than one blank, but "giving" does
  // not begin with "give", and that case expects no match.
  const Case cases[] = {
      {"For God so loved the world", "love", "loved"},
      {"a lovely thing", "love", "lovely"},
      {"He that believed not", "believe", "believed"},
      {"believing ye shall receive", "believe", "believing"},
      {"blessed are the poor", "bless", "blessed"},
      {"and the Word was God", "be", "was"},
      {"In the beginning was the Word", "be", "beginning"},  // any word that begins with the stem
      {"they were all with one accord", "be", "were"},
      {"being justified by faith", "be", "being"},
      {"Jesus went up into a mountain", "go", "went"},
      {"the glory is gone", "go", "gone"},
      {"and gave up the ghost", "give up", "gave up"},
      {"it was given  up to them", "give up", "given  up"},
      {"He Gives up his life", "give up", "Gives up"},
      {"not giving up", "give up", "<none>"},
      {"his mercy endureth", "mercy", "mercy"},
      {"shew mercies", "mercy", "mercies"},
      {"nothing here", "grace", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(found(c.sentence, c.term), c.expected) << c.sentence << " / " << c.term;
  // Dropping the last letter lets a stem reach forms that change it: "mercies" begins with "merc"
  // but not with "mercy". The four-letter "love" keeps its e.
  EXPECT_EQ(trimStemEnding("praise"), "prais");
  EXPECT_EQ(trimStemEnding("mercy"), "merc");
  EXPECT_EQ(trimStemEnding("love"), "love");
  EXPECT_EQ(trimStemEnding("grace"), "grac");
  // These pin the table's size and both of its ends, so adding, removing or moving an entry there
  // may need a change here.
  EXPECT_EQ(irregularVerbForms().size(), 72u);
  EXPECT_EQ(irregularVerbForms().front().second,
            QStringList({"am", "is", "are", "was", "were", "been", "being"}));
  EXPECT_EQ(irregularVerbForms().back().first, "feed");
}

// Greek and Hebrew terms are lemmas; the verse has the inflected forms, with
// their accents and breathings.
TEST(VocabTermInSentence, OtherLanguagesByTheFoldedLemma) {
  // The expected text is cut from the verse as written, so accents and capitals must survive even
  // though the comparison ignores them.
  const QString john1 = QStringLiteral("Ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγος ἦν πρὸς τὸν θεόν");
  EXPECT_EQ(found(john1, "λόγος", "grc"), "λόγος");
  // Lemma and verse form differ only in the marks on the last letter.
  EXPECT_EQ(found(john1, "ἀρχή", "grc"), "ἀρχῇ");
  // Here the last letter itself differs, so removing accents alone would not find it; the ending
  // has to be matched loosely too.
  EXPECT_EQ(found(john1, "θεός", "grc"), "θεόν");
  EXPECT_EQ(found(QStringLiteral("τὸν λόγον τοῦ θεοῦ"), "λόγος", "grc"), "λόγον");
  EXPECT_EQ(found(QStringLiteral("ἐν τῷ θεῷ"), "θεός", "grc"), "θεῷ");
  // Capitals without accents, and a longer ending than the lemma has.
  EXPECT_EQ(found(QStringLiteral("ΠΝΕΥΜΑΤΟΣ ἁγίου"), "πνεῦμα", "grc"), "ΠΝΕΥΜΑΤΟΣ");
  EXPECT_EQ(found(john1, "κόσμος", "grc"), "<none>");
  // A phrase word by word.
  EXPECT_EQ(found(QStringLiteral("καὶ ἐγένετο ἐν ταῖς ἡμέραις ἐκείναις"), "ἐν ταῖς ἡμέραις", "grc"),
            "ἐν ταῖς ἡμέραις");
  // Chinese by its characters.
  EXPECT_EQ(found(QStringLiteral("神爱世人，甚至将他的独生子赐给他们"), "世人", "zh"), "世人");
  // English through the language of a module ("en-US").
  EXPECT_EQ(found("God so loved the world", "love", "en-US"), "loved");
}

// Fills just the fields the text helpers are tested on; ipa stays unset unless a test adds it.
ChapterVocabItem itemOf(QString text, QString term, std::optional<int> start, std::optional<int> end,
                        QString language = QStringLiteral("en")) {
  ChapterVocabItem item;
  item.kind = QStringLiteral("w");
  item.text = std::move(text);
  item.term = std::move(term);
  item.hlStart = start;
  item.hlEnd = end;
  item.language = std::move(language);
  return item;
}

// A stored range has to satisfy 0 <= start < end <= length of the example; otherwise the term is
// looked up in the sentence.
TEST(VocabItemText, AStoredRangeIsUsedOnlyWhenItLiesInsideTheExample) {
  const QString text = QStringLiteral("Grace be unto you and peace..");  // 30 code units
  ASSERT_EQ(text.size(), 29);
  const QString sentence = text + QLatin1Char('.');
  // "unto" really stands at 9 to 13. Getting 4 to 9 back shows that a range inside the text is
  // taken as stored, without comparing it with the term.
  EXPECT_EQ(itemHighlightRange(itemOf(sentence, "unto", 4, 9)), (TextRange{4, 9}));
  // Past the end, reversed or empty: the term is searched instead.
  EXPECT_EQ(itemHighlightRange(itemOf(sentence, "peace", 4, 40)), (TextRange{22, 27}));
  // "peace" stands at 22 to 27, so each bad range below must give that same result.
  EXPECT_EQ(itemHighlightRange(itemOf(sentence, "peace", 9, 4)), (TextRange{22, 27}));
  EXPECT_EQ(itemHighlightRange(itemOf(sentence, "peace", 5, 5)), (TextRange{22, 27}));
  EXPECT_EQ(itemHighlightRange(itemOf(sentence, "peace", -1, 3)), (TextRange{22, 27}));
  // With no stored range and no match there is no highlight at all, rather than an empty one.
  EXPECT_FALSE(itemHighlightRange(itemOf(sentence, "mercy", std::nullopt, std::nullopt)));
}

TEST(VocabItemText, PronunciationDirectionAndSpeech) {
  // An English pronunciation is put in square brackets, a Greek one is shown as it is stored, and
  // an item without one gives nothing.
  ChapterVocabItem en = itemOf("x", "grace", std::nullopt, std::nullopt);
  en.ipa = QStringLiteral("ˈgreɪs");
  EXPECT_EQ(itemPronunciationText(en), "[ˈgreɪs]");
  ChapterVocabItem grc = itemOf("x", "λόγος", std::nullopt, std::nullopt, "grc");
  grc.ipa = QStringLiteral("lógos");
  EXPECT_EQ(itemPronunciationText(grc), "lógos");
  EXPECT_FALSE(itemPronunciationText(itemOf("x", "y", std::nullopt, std::nullopt)));
  EXPECT_TRUE(isRightToLeftItem(itemOf("x", "y", std::nullopt, std::nullopt, "hbo")));
  EXPECT_TRUE(isRightToLeftItem(itemOf("x", "y", std::nullopt, std::nullopt, "he")));
  EXPECT_FALSE(isRightToLeftItem(grc));
  // The ancient languages are spoken with the code of the modern one, and Chinese gets its script
  // added. English passes unchanged.
  EXPECT_EQ(vocabSpeechLanguage("grc"), "el");
  EXPECT_EQ(vocabSpeechLanguage("hbo"), "he");
  EXPECT_EQ(vocabSpeechLanguage("zh"), "zh-Hans");
  EXPECT_EQ(vocabSpeechLanguage("en"), "en");
}

// A chip's meaning: the first piece, trimmed, without one leading part-of-speech mark and its blank.
TEST(VocabItemText, AShortMeaningIsTheFirstPieceWithoutItsPartOfSpeech) {
  // The order of steps shows in the last case: the piece is trimmed first, then the mark and a
  // single blank go, so "형" with two blanks leaves " 큰" with one. "동가다" keeps its first syllable
  // because no blank follows it, and "명 명 이름" loses one mark, not both.
  const struct {
    const char* meaning;
    const char* shortMeaning;
  } cases[] = {{"동 가다; 걷다", "가다"},  {"세상, 세계", "세상"},    {" 빛 ; 광명", "빛"},
               {"동가다, 오다", "동가다"}, {"명 명 이름", "명 이름"}, {"", ""},
               {"수 셋;", "셋"},           {"형  큰", " 큰"}};
  for (const auto& c : cases)
    EXPECT_EQ(vocabShortMeaning(QString::fromUtf8(c.meaning)), QString::fromUtf8(c.shortMeaning)) << c.meaning;
}

// wordHelperLanguage reduces a tag to its base code, ignoring case, and gives nothing for an
// unsupported language. isWordHelperLanguage expects a code already reduced, so it turns down
// "zh-Hans" itself.
TEST(WordHelperLanguage, EnglishAndChineseOnly) {
  EXPECT_EQ(wordHelperLanguage("zh-Hans"), "zh");
  EXPECT_EQ(wordHelperLanguage("EN"), "en");
  EXPECT_FALSE(wordHelperLanguage("grc"));
  EXPECT_FALSE(isWordHelperLanguage("zh-Hans"));
  EXPECT_TRUE(isWordHelperLanguage("zh"));
  EXPECT_TRUE(isWordHelperLanguage("en"));
}

}  // namespace
}  // namespace tarvene
