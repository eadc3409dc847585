/*
 * Checks how sync key text is normalized, grouped, generated and turned into key material.
 * normalizeSyncKey is the gate: typed text becomes twenty canonical symbols or nullopt. New keys
 * pass through it unchanged, and deriveSyncKey gives the same bytes for a hyphenated lowercase key
 * as for its canonical form.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "sync/sync_key.h"
#include "userdb/user_errors.h"

namespace tarvene {
namespace {

TEST(SyncKey, TypedFormsNormalizeToTheSameTwentySymbols) {
  const QString canonical = QStringLiteral("ABCDEFGHJKLMNPQRSTUV");
  // Letters are raised to capitals, and spaces, tabs, hyphens, en dashes, underscores and dots are
  // dropped; a slash is not, so it gets the key refused.
  const char* same[] = {"ABCDEFGHJKLMNPQRSTUV", "abcd-efgh-jklm-npqr-stuv", " ABCD EFGH\tJKLM NPQR STUV ",
                        "ABCD\u2013EFGH\u2013JKLM\u2013NPQR\u2013STUV", "abcd_efgh.jklm_npqr.stuv"};
  for (const char* text : same) EXPECT_EQ(normalizeSyncKey(QString::fromUtf8(text)), canonical) << text;
  const char* refused[] = {
      "ABCDEFGHIKLMNPQRSTUV",   // I
      "ABCDEFGHJKLMNOQRSTUV",   // O
      "ABCDEFGHJKLMNPQRSTU0",   // 0
      "ABCDEFGHJKLMNPQRSTU1",   // 1
      "ABCDEFGHJKLMNPQRSTU",    // 19
      "ABCDEFGHJKLMNPQRSTUVW",  // 21
      "ABCD/EFGH/JKLM/NPQR/STUV", "",
  };
  for (const char* text : refused) EXPECT_EQ(normalizeSyncKey(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(SyncKey, GroupsOfFour) {
  EXPECT_EQ(groupSyncKey(QStringLiteral("ABCDEFGHJKLMNPQRSTUV")), QStringLiteral("ABCD-EFGH-JKLM-NPQR-STUV"));
  EXPECT_EQ(groupSyncKey(QStringLiteral("ABCDEF")), QStringLiteral("ABCD-EF"));
}

TEST(SyncKey, NewKeysUseTheAlphabetAndDiffer) {
  QSet<QString> seen;
  for (int i = 0; i < 50; ++i) {
    const QString key = newSyncKeyText();
    // Normalizing a new key must change nothing, so keys are made in canonical form: 20 symbols,
    // no hyphens.
    ASSERT_EQ(normalizeSyncKey(key), key);
    seen.insert(key);
  }
  EXPECT_EQ(seen.size(), 50);
}

TEST(SyncKey, DerivationIsStableAndKeyed) {
  const SyncKey a = deriveSyncKey(QStringLiteral("abcd-efgh-jklm-npqr-stuv"));
  const SyncKey again = deriveSyncKey(QStringLiteral("ABCDEFGHJKLMNPQRSTUV"));
  const SyncKey other = deriveSyncKey(QStringLiteral("ABCDEFGHJKLMNPQRSTUW"));
  EXPECT_EQ(a.keyText, QStringLiteral("ABCDEFGHJKLMNPQRSTUV"));
  EXPECT_EQ(a.aesKey.size(), 32);
  EXPECT_EQ(a.checkBytes.size(), 4);
  EXPECT_EQ(a.aesKey, again.aesKey);
  EXPECT_EQ(a.checkBytes, again.checkBytes);
  EXPECT_NE(a.aesKey, other.aesKey);
  EXPECT_NE(a.checkBytes, other.checkBytes);
  // A mistyped key never appears in the error.
  try {
    deriveSyncKey(QStringLiteral("SECRETISH-WRONG"));
    FAIL();
  } catch (const FormatError& e) {
    // The message is compared whole, so none of the typed text can be in it.
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("동기화 키 모양이 아닙니다"));
  }
}

}  // namespace
}  // namespace tarvene
