// The course as shipped beside the program: each language has its lessons
// and letters, and every lesson built on a verse carries that verse exactly as
// the bundled Greek and Hebrew Bibles have it (accents and points included),
// every common word is one the bundled texts use.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/db/sqlite.h"
#include "core/normalize_original_text.h"
#include "learning/ancient_course.h"
#include "learning/course_resources.h"
#include "support/bundled_library.h"

namespace tarvene {
namespace {

QString shippedAssets() { return QDir(test::buildDir()).filePath(QStringLiteral("runner/assets/learning")); }

QJsonObject shippedCourse() {
  QFile file(QDir(shippedAssets()).filePath(QStringLiteral("ancient_course.json")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Cantillation and meteg are not part of a lesson text; the loose form drops them with the points.
QString withoutCantillation(QString text) {
  static const QRegularExpression accents(QStringLiteral("[\\x{0591}-\\x{05AF}\\x{05BD}]| \\x{05C0}"));
  return text.remove(accents).simplified();
}

TEST(CourseAssets, BothCoursesHaveLessonsLettersAndStableIds) {
  for (const char* language : {"grc", "he"}) {
    const AncientCourse course = loadAncientCourse(shippedAssets(), QString::fromLatin1(language));
    EXPECT_GE(course.lessons.size(), 12u) << language;
    EXPECT_GE(course.letters.size(), 22u) << language;
    QStringList ids;
    for (const CourseLesson& lesson : course.lessons) {
      EXPECT_FALSE(lesson.id.isEmpty() || lesson.title.isEmpty() || lesson.text.isEmpty() || lesson.meaning.isEmpty())
          << language << " " << lesson.id.toStdString();
      EXPECT_FALSE(ids.contains(lesson.id)) << lesson.id.toStdString();
      ids << lesson.id;
    }
    // The resources open in the program or at a web address; none names a file outside its folder.
    for (const CourseResource& entry : loadCourseResources(shippedAssets(), QString::fromLatin1(language))) {
      EXPECT_TRUE(entry.module || entry.route || entry.source.startsWith(QStringLiteral("https://")))
          << entry.title.toStdString();
      EXPECT_TRUE(entry.source.startsWith(QStringLiteral("https://")) && entry.licenseUrl.startsWith(QStringLiteral("https://")))
          << entry.title.toStdString();
      // The lectures are the Greek lessons read aloud, shipped beside the program.
      if (entry.isLecture()) {
        EXPECT_TRUE(QFileInfo(learningAssetFile(shippedAssets(), entry)).isFile()) << entry.title.toStdString();
      }
    }
  }
}

class BundledCourseTexts : public test::BundledSuite<BundledCourseTexts> {
 public:
  static bool install(AppController& c) {
    return test::installBundled(c, {"grc-sblgnt", "hbo-oshb", "vocab-grc-sblgnt"});
  }

 protected:
  db::Database open(const QString& id) {
    return db::Database::open(controller->moduleManager->moduleFilePath(*controller->moduleManager->installedRecord(id)),
                              db::OpenMode::ReadOnly);
  }
  QString verse(db::Database& bible, const QString& ref) {
    const QStringList parts = ref.split(QLatin1Char(':'));
    auto row = bible.prepare("SELECT text FROM verses WHERE book = ? AND chapter = ? AND verse = ?");
    row.bindAll(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    return row.step() ? row.text(0) : QString();
  }
};

TEST_F(BundledCourseTexts, LessonVersesAreTheBundledTextsWordForWord) {
  const QJsonObject course = shippedCourse();
  ASSERT_FALSE(course.isEmpty()) << "the course asset beside the program";
  const struct {
    const char* language;
    const char* bible;
  } courses[] = {{"grc", "grc-sblgnt"}, {"he", "hbo-oshb"}};
  for (const auto& c : courses) {
    db::Database bible = open(QString::fromLatin1(c.bible));
    db::Database vocab;
    int verses = 0;
    for (const QJsonValue value : course.value(QLatin1String(c.language)).toObject().value("lessons").toArray()) {
      const QJsonObject lesson = value.toObject();
      const QString id = lesson.value("id").toString(), text = lesson.value("text").toString();
      if (lesson.contains("ref")) {
        ++verses;
        const QString bundled = verse(bible, lesson.value("ref").toString());
        ASSERT_FALSE(bundled.isEmpty()) << id.toStdString();
        EXPECT_EQ(text, withoutCantillation(bundled)) << id.toStdString();
      }
      if (lesson.contains("vocab")) {
        if (!vocab.isOpen()) vocab = open(lesson.value("vocab").toString());
        for (const QString& word : text.split(QLatin1Char(' '))) {
          auto row = vocab.prepare("SELECT count(*) FROM words WHERE lemma = ?");
          row.bindAll(word);
          ASSERT_TRUE(row.step());
          EXPECT_EQ(row.integer(0), 1) << id.toStdString() << " " << word.toStdString();
        }
      }
      if (lesson.contains("occursIn")) {
        QString place;
        for (const QJsonValue ref : lesson.value("occursIn").toArray())
          place += normalizeOriginalText(verse(bible, ref.toString()), false) + QLatin1Char(' ');
        for (const QString& word : text.split(QLatin1Char(' ')))
          EXPECT_TRUE(place.contains(normalizeOriginalText(word, false))) << id.toStdString() << " " << word.toStdString();
      }
    }
    EXPECT_GE(verses, 8) << c.language << ": most lessons read a verse of the bundled text";
  }
}

}  // namespace
}  // namespace tarvene
