// The course's resource list: one language's entries, the two tabs' filters,
// where an entry's file lies (and which names are refused), play times.
#include <gtest/gtest.h>

#include <QDir>

#include "learning/course_resources.h"

namespace tarvene {
namespace {

// The entries differ in just the fields the filter cases need: the first has both "file" and
// "added", the second has neither and another level, and the pdf has no level but a category and a
// description. Changing a field here can change which rows the cases below expect.
const QByteArray kResources = R"([
 {"language": "grc", "kind": "audio", "title": "1강 글자", "author": "A", "license": "CC", "licenseUrl": "u", "source": "s", "file": "lectures/01.mp3", "level": "입문", "added": "2026-10-21-v2"},
 {"language": "grc", "kind": "audio", "title": "2강 숨표", "author": "A", "license": "CC", "licenseUrl": "u", "source": "s", "level": "심화"},
 {"language": "grc", "kind": "pdf", "title": "문법 교재", "author": "B", "license": "CC", "licenseUrl": "u", "source": "s", "file": "grammar.pdf", "category": "교재", "description": "명사 변화표"},
 {"language": "he", "kind": "audio", "title": "1강 자음", "author": "C", "license": "CC", "licenseUrl": "u", "source": "s"}
])";

// Comparing the titles as a vector checks the order of the entries as well as which ones are left.
std::vector<QString> titles(const std::vector<CourseResource>& entries) {
  std::vector<QString> out;
  for (const auto& e : entries) out.push_back(e.title);
  return out;
}

TEST(CourseResources, EachTabFiltersItsOwnKindOfEntry) {
  const auto entries = parseCourseResources(kResources, QStringLiteral("grc"));
  ASSERT_EQ(entries.size(), 3u) << "only the course language's entries";
  const struct {
    const char* name;
    bool lectures;
    // The braces fill the filter by position: additions only, offline only, level, query. The
    // level "전체" lets every level through, even the pdf that has none.
    ResourceFilter filter;
    std::vector<QString> shown;
  } cases[] = {
      {"lectures", true, {}, {"1강 글자", "2강 숨표"}},
      {"resources", false, {}, {"문법 교재"}},
      {"this update's additions", true, {true, false, QStringLiteral("전체"), {}}, {"1강 글자"}},
      {"offline only", true, {false, true, QStringLiteral("전체"), {}}, {"1강 글자"}},
      {"a level", true, {false, false, QStringLiteral("심화"), {}}, {"2강 숨표"}},
      {"a query in the description", false, {false, false, QStringLiteral("전체"), QStringLiteral("변화표")}, {"문법 교재"}},
      {"a query in the category", false, {false, false, QStringLiteral("전체"), QStringLiteral("교재")}, {"문법 교재"}},
      {"a query that matches nothing", true, {false, false, QStringLiteral("전체"), QStringLiteral("zzz")}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(titles(filterCourseResources(entries, c.lectures, c.filter)), c.shown) << c.name;
  // The top level must be an array; an object keyed by language throws instead of giving an empty
  // list.
  EXPECT_THROW(parseCourseResources(R"({"grc": []})", QStringLiteral("grc")), std::runtime_error);
}

TEST(CourseResources, FilesOutsideTheAssetsFolderAreRefused) {
  const QString folder = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/assets-test"));
  const auto entry = [](std::optional<QString> file) {
    CourseResource e;
    e.file = std::move(file);
    return e;
  };
  EXPECT_EQ(learningAssetFile(folder, entry(QStringLiteral("lectures/01.mp3"))), folder + "/lectures/01.mp3");
  // An entry without a file still gets a path inside the folder, while an empty file name is
  // refused below.
  EXPECT_EQ(learningAssetFile(folder, entry(std::nullopt)), folder + "/missing");
  // "lectures/../../x" starts in a subfolder but ends one level above the assets folder. Backslash
  // and drive forms must be refused on every platform the test runs on.
  for (const char* refused : {"../secret.txt", "lectures/../../x", "/etc/passwd", "..\\x", "C:\\x.mp3", "\\\\host\\x", ""})
    EXPECT_THROW(learningAssetFile(folder, entry(QString::fromUtf8(refused))), InvalidResourcePath) << refused;
}

TEST(CourseResources, PlayTimesShowMinutesAndTwoDigitSeconds) {
  // Part seconds are cut off, not rounded: 3599999 ms is 3599 whole seconds, so 59:59 and not
  // 60:00. A negative time shows as zero.
  const struct {
    qint64 ms;
    const char* text;
  } cases[] = {{75000, "1:15"}, {5000, "0:05"}, {0, "0:00"}, {3599999, "59:59"}, {-20, "0:00"}};
  for (const auto& c : cases) EXPECT_EQ(formatPlayTime(std::chrono::milliseconds(c.ms)), c.text) << c.ms;
}

}  // namespace
}  // namespace tarvene
