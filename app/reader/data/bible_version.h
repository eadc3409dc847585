#pragma once
// An opened Bible module: the only way features read verse text. The file comes
// from outside, so it is opened read-only and defensive and every value is bound.
#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/db/sqlite.h"
#include "core/ruby_segment.h"

namespace tarvene {

struct VerseRow {
  int verse = 0;
  QString text;
  std::optional<std::vector<RubySegment>> ruby;
  bool operator==(const VerseRow&) const = default;
};

// The readings of one verse in the stored form of its kind: a blank-separated
// syllable per code point (pinyin) or a JSON list (furigana). None when the
// value does not spell the text or cannot be read: that verse shows plain text.
std::optional<std::vector<RubySegment>> parseRuby(RubyKind kind, const QString& text, const QString& value);

// The code deciding whether two versions share a language: lower case, before
// the first "-", with hbo/he/heb as one.
QString normalizeBibleLanguage(const QString& code);

class BibleVersion {
 public:
  // Opens the module file read-only and reads its metadata; throws
  // LocalizedError when it is not a readable Bible module.
  static std::shared_ptr<BibleVersion> open(const QString& path);

  QString id;
  std::map<QString, QString> titles;
  QString direction = QStringLiteral("ltr");
  QString language;
  std::optional<QString> attribution;
  bool searchLike = false;
  bool searchAccentInsensitive = false;
  bool hasWords = false;
  bool hasStrongTags = false;
  std::optional<RubyKind> rubyKind;

  std::vector<VerseRow> readChapterVerses(int book, int chapter);
  std::optional<QString> lookupVerseText(int book, int chapter, int verse);
  std::set<int> readBookNumbers();
  int readVerseCount(int book, int chapter);

  // The title in one language, else English, else empty.
  QString titleIn(const QString& lang) const;

  bool isOpen() const { return database.isOpen(); }
  // Closes the handle; a second close does nothing.
  void close();
  db::Database database;

 private:
  db::Statement& cached(std::optional<db::Statement>& slot, std::string_view sql);
  std::optional<db::Statement> chapterStatement_;
  std::optional<db::Statement> verseStatement_;
};

// The spec's name for BibleVersion::open.
inline std::shared_ptr<BibleVersion> openBibleModule(const QString& path) { return BibleVersion::open(path); }

}  // namespace tarvene
