// The engine on the bundled King James Version against a plain scan of the
// same verses (skipped when the module library was not built).
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "search/verse_search.h"
#include "search_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Tokens as the full-text index cuts them: runs of letters and digits, case folded.
QStringList tokens(const QString& text) {
  static const QRegularExpression split(QStringLiteral("[^\\p{L}\\p{N}]+"));
  return text.toCaseFolded().split(split, Qt::SkipEmptyParts);
}

// Verses with a token beginning with every word, and every phrase as consecutive tokens.
int scanCount(db::Database& database, const QStringList& words, const QStringList& phrases) {
  auto st = database.prepare("SELECT text FROM verses ORDER BY id");
  int count = 0;
  while (st.step()) {
    const QStringList t = tokens(st.text(0));
    bool all = true;
    for (const QString& w : words) {
      const QString lw = w.toCaseFolded();
      all = all && std::any_of(t.begin(), t.end(), [&](const QString& token) { return token.startsWith(lw); });
    }
    for (const QString& p : phrases) {
      const QStringList pt = tokens(p);
      bool found = false;
      for (qsizetype i = 0; !found && i + pt.size() <= t.size(); ++i) found = t.mid(i, pt.size()) == pt;
      all = all && found;
    }
    count += all ? 1 : 0;
  }
  return count;
}

TEST(BundledKingJames, WordAndPhraseCountsMatchAPlainScan) {
  QTemporaryDir dir;
  const QString path = test::bundledBible(QStringLiteral("en-kjv"), dir.path());
  if (path.isEmpty()) TARVENE_SKIP_WITHOUT_DATA("the bundled module library is not built");
  auto database = db::Database::open(path, db::OpenMode::Untrusted);
  const SearchBible bible = test::searchBibleOf(database);
  struct Case {
    QString query;
    QStringList words;
    QStringList phrases;
  };
  const Case cases[] = {
      {QStringLiteral("love"), {QStringLiteral("love")}, {}},
      {QStringLiteral("\"only begotten\""), {}, {QStringLiteral("only begotten")}},
      {QStringLiteral("Jerusalem"), {QStringLiteral("Jerusalem")}, {}},
      {QStringLiteral("faith hope"), {QStringLiteral("faith"), QStringLiteral("hope")}, {}},
  };
  for (const Case& c : cases) {
    const int expected = scanCount(database, c.words, c.phrases);
    EXPECT_GT(expected, 0) << c.query.toStdString();
    EXPECT_EQ(static_cast<int>(searchVerseText(bible, c.query, 1, 66, 1000000).size()), expected)
        << c.query.toStdString();
    const SearchResult words = runBibleSearch(bible, c.query, SearchKind::words, 1, 66);
    EXPECT_EQ(static_cast<int>(words.verses.size()), std::min(expected, 500)) << c.query.toStdString();
    EXPECT_EQ(words.more, expected > 500) << c.query.toStdString();
  }
}

}  // namespace
}  // namespace tarvene
