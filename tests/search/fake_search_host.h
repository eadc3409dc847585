/*
 * Lets the search code run without an application controller: a test fills the public fields,
 * hands the object over as the host and afterwards reads back what was asked of it. Answers about
 * Bibles, files, recent places and topics come straight from those fields, while book names and
 * the content language follow the interface language at the moment of the call. Opening a passage
 * and printing a table only append to lists, so a test can check the arguments and their order.
 */
#pragma once
// A search host over fixture module files: a few books with Korean and English
// names, a small reference parser, and a record of what the screen asked for.
#include <QRegularExpression>
#include <map>

#include "core/l10n/localize.h"
#include "search/search_host.h"

namespace tarvene::test {

class FakeSearchHost final : public SearchHost {
 public:
  // The arguments of one openInReader call, kept as given, so a missing Bible id or verse can be
  // told from one that was passed.
  struct Opened {
    std::optional<QString> bibleId;
    int book;
    int chapter;
    std::optional<int> verse;
  };

  // Independent of the file map below: a Bible listed here without an entry there is installed but
  // has no path.
  std::vector<BibleLabel> bibles;
  std::map<QString, QString> files;  // id → path
  std::optional<QString> current;
  std::vector<Opened> opened;
  std::vector<PrintTableRequest> printed;
  std::vector<std::pair<int, int>> recent;
  // Called anew for each openTopics(), so each caller owns its own object. Left unset,
  // openTopics() returns null.
  std::function<std::unique_ptr<SearchTopics>()> topics;  // the start panel's
  QString topicsFile;                                     // the search worker's
  int topicsFileAsked = 0;

  std::vector<BibleLabel> installedBibles() override { return bibles; }
  std::optional<QString> currentBibleId() override { return current; }
  std::optional<QString> bibleFilePath(const QString& id) override {
    const auto it = files.find(id);
    return it == files.end() ? std::nullopt : std::optional(it->second);
  }
  QString contentLanguage() override { return uiLang() == UiLang::ko ? QStringLiteral("ko") : QStringLiteral("en"); }
  // Only six books, so a position in the list is not a book number: John is number 43 but stands
  // at index 2.
  std::vector<SearchBook> books() override {
    const bool ko = uiLang() == UiLang::ko;
    return {{1, "Gen", ko ? "창세기" : "Genesis", ko ? "창" : "Gen"},
            {19, "Ps", ko ? "시편" : "Psalms", ko ? "시" : "Ps"},
            {43, "John", ko ? "요한복음" : "John", ko ? "요" : "John"},
            {45, "Rom", ko ? "로마서" : "Romans", ko ? "롬" : "Rom"},
            {46, "1Cor", ko ? "고린도전서" : "1 Corinthians", ko ? "고전" : "1 Cor"},
            {62, "1John", ko ? "요한일서" : "1 John", ko ? "요일" : "1 John"}};
  }
  std::optional<SearchRef> parseVerseRef(const QString& text) override {
    // The groups are name, chapter, verse and end verse, the last two optional: "요 3:16-18" gives
    // 요, 3, 16 and 18. The name may hold no digit, so "1 John 4:9" does not match.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(\s*(\D+?)\s*(\d+)(?:\s*:\s*(\d+)(?:\s*-\s*(\d+))?)?\s*)")));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    static const std::map<QString, int> names{{"요", 43},   {"요한복음", 43}, {"시", 19}, {"롬", 45},
                                              {"John", 43}, {"Ps", 19},       {"창", 1}};
    // Names are looked up exactly, case included, and in a shorter list than books() offers: "Rom
    // 8" gives no reference although 롬 does.
    const auto name = names.find(m.captured(1));
    if (name == names.end()) return std::nullopt;
    SearchRef ref{name->second, m.captured(2).toInt(), std::nullopt, std::nullopt};
    if (!m.captured(3).isEmpty()) ref.verse = m.captured(3).toInt();
    // An end verse is kept only when it lies after the first: 16-18 is a range, 16-16 and 16-3 are
    // just verse 16. The pattern allows an end verse only behind a verse, so the verse is set
    // here.
    if (!m.captured(4).isEmpty() && m.captured(4).toInt() > *ref.verse) ref.verseEnd = m.captured(4).toInt();
    return ref;
  }
  void openInReader(const std::optional<QString>& bibleId, int book, int chapter, std::optional<int> verse) override {
    opened.push_back({bibleId, book, chapter, verse});
  }
  std::vector<std::pair<int, int>> recentPlaces() override { return recent; }
  QString languageName(const QString& code) override {
    if (code == QLatin1String("ko")) return localize("한국어");
    if (code == QLatin1String("en")) return localize("영어");
    return code;
  }
  std::unique_ptr<SearchTopics> openTopics() override { return topics ? topics() : nullptr; }
  QString topicalIndexFile() override {
    ++topicsFileAsked;
    return topicsFile;
  }
  void printTable(QWidget*, const PrintTableRequest& table) override { printed.push_back(table); }
};

}  // namespace tarvene::test
