/*
 * Turns the JSON list of resources into records for one language, filters them for a tab and
 * resolves an entry's file name to a local path. Loading reads the whole file and passes its bytes
 * to the parser; both throw rather than return a partial list. Filtering copies the matching
 * records and keeps their order. Looking up a file tries the folders in turn, and each name is
 * checked before the disk is asked about it.
 */
#include "learning/course_resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvene {

namespace {

// Keeps an absent key apart from an empty text: without "file" an entry resolves to "missing",
// while an empty "file" is refused by learningAssetFile.
std::optional<QString> optionalText(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

}  // namespace

std::vector<CourseResource> parseCourseResources(const QByteArray& json, const QString& courseLanguage) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError) throw std::runtime_error(error.errorString().toStdString());
  if (!document.isArray()) throw std::runtime_error("the resource file is not a list");
  std::vector<CourseResource> entries;
  for (const QJsonValue value : document.array()) {
    const QJsonObject o = value.toObject();
    const auto text = [&o](const char* key) { return o.value(QLatin1String(key)).toString(); };
    if (text("language") != courseLanguage) continue;
    // Filled by position, so the order must follow the fields of CourseResource; two swapped texts
    // would still compile.
    entries.push_back({text("language"), text("kind"), text("title"), text("author"), text("license"),
                       text("licenseUrl"), text("source"), optionalText(o, "file"), optionalText(o, "level"),
                       optionalText(o, "category"), optionalText(o, "description"), optionalText(o, "added"),
                       optionalText(o, "module"), optionalText(o, "route"), optionalText(o, "routeText")});
  }
  return entries;
}

std::vector<CourseResource> loadCourseResources(const QString& folder, const QString& courseLanguage) {
  QFile file(QDir(folder).filePath(QStringLiteral("ancient_resources.json")));
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
  return parseCourseResources(file.readAll(), courseLanguage);
}

// The first choice must stay equal to the default level of ResourceFilter, because the filter
// recognises "no level restriction" by comparing with it.
const std::vector<QString>& resourceLevels() {
  static const std::vector<QString> levels{QString::fromUtf8("전체"), QString::fromUtf8("입문"),
                                           QString::fromUtf8("심화"), QString::fromUtf8("참고")};
  return levels;
}

std::vector<CourseResource> filterCourseResources(const std::vector<CourseResource>& entries, bool lectures,
                                                  const ResourceFilter& filter) {
  const QString query = filter.query.toLower();
  std::vector<CourseResource> shown;
  for (const CourseResource& entry : entries) {
    if (entry.isLecture() != lectures) continue;
    if (filter.newOnly && entry.added != QLatin1String(kNewResourcesTag)) continue;
    if (filter.offlineOnly && !entry.file) continue;
    // An entry without a level differs from any text, so it appears only under the first choice.
    if (filter.level != resourceLevels().front() && entry.level != filter.level) continue;
    const QString haystack = QStringList{entry.title, entry.author, entry.description.value_or(QString()),
                                         entry.category.value_or(QString()), entry.level.value_or(QString())}
                                 .join(QLatin1Char(' '))
                                 .toLower();
    // An empty query is contained in any text and so removes nothing.
    if (!haystack.contains(query)) continue;
    shown.push_back(entry);
  }
  return shown;
}

QString learningAssetsDataFolder(const QString& supportDir) {
  return QDir(supportDir).filePath(QStringLiteral("learning-assets"));
}

QStringList learningAssetFolders(const QString& supportDir, const QString& assetsFolder) {
  return {learningAssetsDataFolder(supportDir), assetsFolder};
}

// With no folders the result is an empty string.
QString locateLearningAssetFile(const QStringList& folders, const CourseResource& entry) {
  QString first;
  for (const QString& folder : folders) {
    const QString path = learningAssetFile(folder, entry);
    if (QFileInfo(path).isFile()) return path;
    if (first.isEmpty()) first = path;
  }
  return first;
}

QString learningAssetFile(const QString& folder, const CourseResource& entry) {
  const QString name = entry.file.value_or(QStringLiteral("missing"));
  // Both separators: a list written on another system may use either.
  if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('\\')) ||
      (name.size() > 1 && name.at(1) == QLatin1Char(':')))
    throw InvalidResourcePath();
  const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
  // Compares whole parts, so "a..b" passes while "a/../b" is refused.
  if (parts.contains(QStringLiteral(".."))) throw InvalidResourcePath();
  const QString base = QDir::cleanPath(QDir(folder).absolutePath());
  const QString path = QDir::cleanPath(base + QLatin1Char('/') + parts.join(QLatin1Char('/')));
  // The trailing slash keeps a sibling such as "learning-assets2" from matching, and refuses ".",
  // which resolves to the folder itself.
  if (!path.startsWith(base + QLatin1Char('/'))) throw InvalidResourcePath();
  return path;
}

// Part seconds are cut off, negative durations give "0:00", and minutes are not carried into
// hours: 3725 s becomes "62:05".
QString formatPlayTime(std::chrono::milliseconds duration) {
  const qint64 seconds = std::max<qint64>(0, duration.count() / 1000);
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace tarvene
