#pragma once
// The course's lectures and resources (the asset ancient_resources.json): the
// entries of one language, the two tabs' filters, and where an entry's local
// file lies. Lecture recordings and offline files are looked up in the
// program's data folder under "learning-assets"; a name that is absolute or
// climbs out of that folder is refused before any file is touched.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tarvene {

struct CourseResource {
  QString language, kind, title, author, license, licenseUrl, source;
  std::optional<QString> file, level, category, description, added;
  // An installed module this program opens itself (a lexicon, dictionary or
  // Bible), or one of its own screens by route; "source" is the fallback.
  std::optional<QString> module, route, routeText;
  bool isLecture() const { return kind == QLatin1String("audio"); }
};

// Thrown for a "file" that is absolute or lies outside the folder.
class InvalidResourcePath : public std::invalid_argument {
 public:
  InvalidResourcePath() : std::invalid_argument("Invalid resource path") {}
};

// The entries of the language; throws std::runtime_error when the text is not a JSON list.
std::vector<CourseResource> parseCourseResources(const QByteArray& json, const QString& courseLanguage);
std::vector<CourseResource> loadCourseResources(const QString& folder, const QString& courseLanguage);

// The tag of the content update whose entries "이번 추가 자료" keeps.
inline constexpr char kNewResourcesTag[] = "2026-10-21-v2";
// The level drop-down's choices; the first keeps every level.
const std::vector<QString>& resourceLevels();

struct ResourceFilter {
  bool newOnly = false;
  bool offlineOnly = false;
  QString level = QString::fromUtf8("전체");
  QString query;
};
// The entries a tab shows, in their order.
std::vector<CourseResource> filterCourseResources(const std::vector<CourseResource>& entries, bool lectures,
                                                  const ResourceFilter& filter);

// "<data folder>/learning-assets".
QString learningAssetsDataFolder(const QString& supportDir);
// Where an entry's local file is looked up, in order: the learner's own copies
// in the data folder, then what the program ships beside it (assetsFolder).
QStringList learningAssetFolders(const QString& supportDir, const QString& assetsFolder);
// The entry's file in the first folder that holds it, else its path in the
// first folder (which does not exist). Throws InvalidResourcePath.
QString locateLearningAssetFile(const QStringList& folders, const CourseResource& entry);
// The entry's file in the folder ("missing" when it names none); the file need not exist.
// Throws InvalidResourcePath.
QString learningAssetFile(const QString& folder, const CourseResource& entry);

// 75 s → "1:15", 5 s → "0:05".
QString formatPlayTime(std::chrono::milliseconds duration);

}  // namespace tarvene
