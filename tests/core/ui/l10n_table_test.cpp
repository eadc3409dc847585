/*
 * Scans the C++ sources under app/core/ui with regular expressions and looks up each captured
 * literal in that folder's l10n.json. Gaps are gathered with their file names and reported
 * together at the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "support/test_support.h"

// Every literal this library passes to localize() has its English and Chinese entry.
TEST(CoreUiTranslations, EveryLocalisedLiteralHasBothEntries) {
  const QString root = tarvene::test::sourceDir() + QStringLiteral("/app/core/ui");
  const auto table = QJsonDocument::fromJson(tarvene::test::readFile(root + QStringLiteral("/l10n.json"))).object();
  // An unreadable or malformed file also yields an empty object; stopping here avoids listing
  // every literal as missing.
  ASSERT_FALSE(table.isEmpty());
  // Matches only a literal directly after the parenthesis, so calls with a variable are passed
  // over. Group 1 is the function's name and group 2 the text.
  const QRegularExpression call(QStringLiteral(R"re(\b(localize|LocalizedError)\(\s*"((?:[^"\\]|\\.)*)")re"));
  const QRegularExpression withContext(
      QStringLiteral(R"re(\blocalizeIn\(\s*"((?:[^"\\]|\\.)*)"\s*,\s*"((?:[^"\\]|\\.)*)")re"));
  QStringList missing;
  QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  auto check = [&](QString key, const QString& file) {
    // The capture is source spelling, so \n and \" are turned into the characters that the parsed
    // JSON keys hold.
    key.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\\""), QStringLiteral("\""));
    // An absent key becomes an empty array and fails the size check.
    const auto entry = table.value(key).toArray();
    if (entry.size() != 2 || entry[0].toString().isEmpty() || entry[1].toString().isEmpty())
      missing << file + QStringLiteral(": ") + key;
  };
  while (it.hasNext()) {
    const QString path = it.next();
    const QString text = QString::fromUtf8(tarvene::test::readFile(path));
    for (auto m = call.globalMatch(text); m.hasNext();) check(m.next().captured(2), QDir(root).relativeFilePath(path));
    for (auto m = withContext.globalMatch(text); m.hasNext();) {
      const auto match = m.next();
      // A text with context is keyed by both parts: "menu" and "Open" are looked up as
      // "menu|Open".
      check(match.captured(1) + QLatin1Char('|') + match.captured(2), QDir(root).relativeFilePath(path));
    }
  }
  EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}
