// Every Korean text the sources pass to the localisation routine must have an
// English and a Chinese entry, and every table must be well formed.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace tarvene {
namespace {

// scanSources fills one for each call it keeps. The text is already unescaped, so it can be
// compared directly with a table key, and the file in `where` is relative to the scanned root.
struct Literal {
  QString context;  // empty unless localizeIn
  QString text;
  QString where;  // file:line
};

// One Hangul character is enough: whole syllables (한 is U+D55C), conjoining jamo or compatibility
// jamo. All three ranges fit in one UTF-16 unit, so no surrogate pair has to be joined. An empty
// string gives false.
bool hasHangul(const QString& s) {
  return std::any_of(s.begin(), s.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0x1100 && u <= 0x11FF) || (u >= 0x3130 && u <= 0x318F);
  });
}

// Reads one or more adjacent C++ string literals at pos (optionally inside
// QStringLiteral(...)); returns false when something else stands there.
bool readLiterals(const QByteArray& src, qsizetype& pos, QByteArray& out) {
  auto skipSpace = [&] {
    while (pos < src.size() && std::isspace(static_cast<unsigned char>(src[pos]))) ++pos;
  };
  // Leading space goes first because the wrapper names below are compared exactly at pos.
  skipSpace();
  bool wrapped = false;
  // At most one wrapper is taken, and a u8 prefix may still follow inside its parenthesis, as in
  // QStringLiteral(u8"...").
  for (const char* wrapper : {"QStringLiteral(", "QString::fromUtf8(", "u8"}) {
    const QByteArray w(wrapper);
    if (src.mid(pos, w.size()) == w) {
      pos += w.size();
      // Only a wrapper that opened a parenthesis has one to close after the literals; a bare u8
      // has none.
      wrapped = w.endsWith('(');
      skipSpace();
      if (src.mid(pos, 2) == "u8") pos += 2;
      break;
    }
  }
  bool any = false;
  // Adjacent literals join as they do in C++: "ab" "cd" gives abcd. Bytes are copied as they
  // stand, so UTF-8 text passes through whole and is decoded only by the caller.
  while (pos < src.size() && src[pos] == '"') {
    ++pos;
    while (pos < src.size() && src[pos] != '"') {
      // Both bytes of an escape are taken together, so the quote in \" does not end the literal.
      if (src[pos] == '\\' && pos + 1 < src.size()) {
        const char e = src[pos + 1];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        pos += 2;
      } else {
        out += src[pos++];
      }
    }
    // Passes the closing quote. After an unterminated literal this leaves pos one past the end, so
    // every later read of a byte has to compare pos with src.size() first.
    ++pos;
    any = true;
    skipSpace();
  }
  if (wrapped) {
    skipSpace();
    if (pos < src.size() && src[pos] == ')') ++pos;
  }
  // An empty literal "" still counts as read, with nothing added to out.
  return any;
}

// Finds the calls by name with a regular expression, then lets readLiterals take the arguments
// from the raw bytes. Calls without a literal, and texts without Hangul, are left out of the
// result.
std::vector<Literal> scanSources(const QString& root) {
  std::vector<Literal> found;
  static const QRegularExpression call(QStringLiteral(R"(\b(localize|localizeIn|LocalizedError)\s*\()"));
  QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QByteArray src = test::readFile(file);
    // The file is held twice because the two steps count differently: the expression counts UTF-16
    // units, readLiterals counts bytes. 한 is one unit but three bytes, so a match position cannot
    // index src directly.
    const QString text = QString::fromUtf8(src);
    auto matches = call.globalMatch(text);
    while (matches.hasNext()) {
      const auto m = matches.next();
      // Positions in the UTF-8 bytes: the prefix up to the match, re-encoded.
      qsizetype pos = text.left(m.capturedEnd()).toUtf8().size();
      // Counts the newlines before the match and adds one, so a call on the first line reports 1.
      const int line = static_cast<int>(text.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
      const QString where = QDir(root).relativeFilePath(file) + QLatin1Char(':') + QString::number(line);
      QByteArray first;
      // A variable as the argument, or the declaration of the function itself, has no literal here
      // and is passed over.
      if (!readLiterals(src, pos, first)) continue;
      Literal lit{{}, QString::fromUtf8(first), where};
      if (m.captured(1) == QLatin1String("localizeIn")) {
        while (pos < src.size() && std::isspace(static_cast<unsigned char>(src[pos]))) ++pos;
        // localizeIn needs two literals with a comma between them. Without the comma there is no
        // text to look up.
        if (pos >= src.size() || src[pos] != ',') continue;
        ++pos;
        QByteArray second;
        if (!readLiterals(src, pos, second)) continue;
        // The first literal read was the context, so it moves over before the second one takes its
        // place as the text.
        lit.context = lit.text;
        lit.text = QString::fromUtf8(second);
      }
      // Only the text is tested. A context without Hangul, such as grammar, does not keep the call
      // out.
      if (hasHangul(lit.text)) found.push_back(lit);
    }
  }
  return found;
}

// Sorted, so a translation may change the order: "{0}장 중 {1}장" and "{1} of {0}" give the same
// list. Repeats count, so {0}{0} differs from {0}. The plural form {0|a|b} does not match, because
// a closing brace must follow the digits; an entry may therefore add one beside its plain {0}.
QStringList placeholders(const QString& s) {
  static const QRegularExpression re(QStringLiteral(R"(\{\d+\})"));
  QStringList out;
  for (auto it = re.globalMatch(s); it.hasNext();) out << it.next().captured();
  out.sort();
  return out;
}

// Tests the checker that ChineseEntriesUseFullWidthPunctuation relies on; a result of 0 or more is
// a hit. A space does not separate a mark from the Chinese text, as the "(F1)" case shows, while
// the colon in "约 3:16" stands between digits and passes.
TEST(L10nChinesePunctuation, FindsHalfWidthMarksOnlyBesideChineseText) {
  const struct {
    const char* zh;
    bool flagged;
  } cases[] = {
      {"无法检查更新:{0}", true}, {"点按经节,注释", true},      {"帮助与快捷键 (F1)", true},
      {"约3:16, 诗 23", true},    {"无法检查更新：{0}", false}, {"帮助与快捷键（F1）", false},
      {"约 3:16", false},         {"{0}:{1}", false},           {"https://example.org/a?b=1", false},
      {"KJV, WEB (1769)", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(test::halfWidthPunctuationInChinese(QString::fromUtf8(c.zh)) >= 0, c.flagged) << c.zh;
}

class L10nCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    QDirIterator it(test::sourceDir() + QStringLiteral("/app"), {QStringLiteral("l10n.json")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) tableFiles << it.next();
    // The directory walk promises no order. Sorting fixes which table counts as the first when two
    // define the same key.
    tableFiles.sort();
  }
  QStringList tableFiles;
};

TEST_F(L10nCheck, TablesAreWellFormed) {
  // With no table found, the loop below would check nothing and pass.
  ASSERT_FALSE(tableFiles.isEmpty());
  // Problems are gathered over all tables, so one run reports them together.
  QStringList problems;
  for (const QString& file : tableFiles) {
    const QByteArray bytes = test::readFile(file);
    nlohmann::json table;
    try {
      table = nlohmann::json::parse(bytes.toStdString());
    } catch (const std::exception& e) {
      problems << file + QStringLiteral(": ") + QString::fromUtf8(e.what());
      continue;
    }
    if (!table.is_object()) {
      problems << file + QStringLiteral(": not a JSON object");
      continue;
    }
    for (auto e = table.begin(); e != table.end(); ++e) {
      const QString key = QString::fromStdString(e.key());
      // Only the text after the first bar is compared, because a context is never shown:
      // "grammar|수" is checked as 수.
      const QString source = key.contains(QLatin1Char('|')) ? key.section(QLatin1Char('|'), 1) : key;
      const auto& v = e.value();
      // The order matters: the size is tested before v[0] and v[1] are read, since indexing a
      // const array past its end is undefined, and the type before get<std::string>(), which
      // throws for anything but a string.
      if (!v.is_array() || v.size() != 2 || !v[0].is_string() || !v[1].is_string() || v[0].get<std::string>().empty() ||
          v[1].get<std::string>().empty()) {
        problems << file + QStringLiteral(": \"") + key + QStringLiteral("\" needs [\"English\", \"简体中文\"]");
        continue;
      }
      for (int i = 0; i < 2; ++i)
        if (placeholders(QString::fromStdString(v[i].get<std::string>())) != placeholders(source))
          problems << file + QStringLiteral(": \"") + key + QStringLiteral("\" has other placeholders in ") +
                          QString::fromStdString(v[i].get<std::string>());
    }
  }
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(L10nCheck, EveryLocalisedLiteralHasBothTranslations) {
  // emplace leaves an existing key alone, so the first table in sorted order supplies the entry.
  std::map<QString, nlohmann::json> entries;
  for (const QString& file : tableFiles) {
    try {
      const auto table = nlohmann::json::parse(test::readFile(file).toStdString());
      // key() throws when the table is not an object, so such a file ends up in the catch below
      // just like one that does not parse.
      for (auto e = table.begin(); e != table.end(); ++e) entries.emplace(QString::fromStdString(e.key()), e.value());
    } catch (const std::exception&) {
      // reported by TablesAreWellFormed
    }
  }
  // Asks for the same shape as TablesAreWellFormed: exactly two strings, neither empty. An entry
  // with an empty Chinese text therefore counts as missing here too.
  auto complete = [&](const QString& key) {
    auto it = entries.find(key);
    return it != entries.end() && it->second.is_array() && it->second.size() == 2 && it->second[0].is_string() &&
           it->second[1].is_string() && !it->second[0].get<std::string>().empty() &&
           !it->second[1].get<std::string>().empty();
  };
  const auto literals = scanSources(test::sourceDir() + QStringLiteral("/app"));
  // An empty scan would leave nothing to miss, and the test would pass without having checked a
  // single call.
  ASSERT_FALSE(literals.empty());
  QStringList missing;
  for (const Literal& lit : literals) {
    // A localizeIn call is satisfied by either key, because the lookup falls back to the plain
    // text. localizeIn("grammar", "칼") needs no entry of its own while 칼 has one.
    const bool ok =
        complete(lit.text) || (!lit.context.isEmpty() && complete(lit.context + QLatin1Char('|') + lit.text));
    if (!ok) missing << lit.where + QStringLiteral(": \"") + lit.text + QLatin1Char('"');
  }
  EXPECT_TRUE(missing.isEmpty()) << "Korean texts without an English and a Chinese entry:\n"
                                 << missing.join(QLatin1Char('\n')).toStdString();
}

// The tables are merged and the first to define a text keeps it, so a second,
// different translation of the same key is silently lost. Texts that mean
// different things in two places take a context key ("context|text") instead.
TEST_F(L10nCheck, AKeyInTwoTablesHasOneTranslation) {
  std::map<std::string, std::pair<QString, nlohmann::json>> first;  // key -> (file, entry)
  QStringList conflicts;
  for (const QString& file : tableFiles) {
    nlohmann::json table;
    try {
      table = nlohmann::json::parse(test::readFile(file).toStdString());
    } catch (const std::exception&) {
      continue;  // reported by TablesAreWellFormed
    }
    // key() below is called outside a try block, so a table that is not an object has to be left
    // out here.
    if (!table.is_object()) continue;
    const QString where = QDir(test::sourceDir()).relativeFilePath(file);
    for (auto e = table.begin(); e != table.end(); ++e) {
      // try_emplace inserts nothing when the key is known and returns the earlier entry, so every
      // later table is compared with the first one that holds the key.
      const auto [it, added] = first.try_emplace(e.key(), where, e.value());
      // The same key with equal translations in two tables is allowed; only a difference in either
      // language is a conflict.
      if (!added && it->second.second != e.value())
        conflicts << QString::fromStdString(e.key()) + QStringLiteral(": ") + it->second.first + QStringLiteral(" ") +
                         QString::fromStdString(it->second.second.dump()) + QStringLiteral(", ") + where +
                         QStringLiteral(" ") + QString::fromStdString(e.value().dump());
    }
  }
  EXPECT_TRUE(conflicts.isEmpty()) << "Keys translated differently in two tables:\n"
                                   << conflicts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(L10nCheck, ChineseEntriesUseFullWidthPunctuation) {
  QStringList problems;
  for (const QString& file : tableFiles) {
    nlohmann::json table;
    try {
      table = nlohmann::json::parse(test::readFile(file).toStdString());
    } catch (const std::exception&) {
      continue;  // reported by TablesAreWellFormed
    }
    // Only values are read here, never keys, so a table that is not an object needs no check of
    // its own.
    for (auto e = table.begin(); e != table.end(); ++e) {
      const auto& v = e.value();
      // The English half is not tested, so a faulty one does not keep the Chinese text from being
      // checked.
      if (!v.is_array() || v.size() != 2 || !v[1].is_string()) continue;
      const QString zh = QString::fromStdString(v[1].get<std::string>());
      if (test::halfWidthPunctuationInChinese(zh) >= 0)
        problems << QDir(test::sourceDir()).relativeFilePath(file) + QStringLiteral(": ") + zh;
    }
  }
  EXPECT_TRUE(problems.isEmpty()) << "Chinese texts with a half-width mark beside Chinese text:\n"
                                  << problems.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace tarvene
