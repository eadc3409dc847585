// The modern-language course as the build lays it out beside the program:
// modern_course.json made from the tables under tools/course_audio, and a
// recording for every sentence and word in learning/modern_audio, spoken by
// eSpeak NG and encoded by LAME. The tables' own checks are tested on small
// folders of their own.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>

#include "course_tables.h"
#include "support/bundled_library.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

// Checks the course files in the build folder and the code and tool that make them. The fixture
// parses the built JSON for its tests, which go from the lesson and dictionary texts to the
// recording names, from the names to the files on disk, and for one sentence into the decoded
// samples. The table tests take the other direction: they write small table folders and pass them
// to the reader or to the audio tool. Each of those uses a temporary folder of its own, so no test
// depends on what another one wrote.
QString modernAssets() { return QDir(test::buildDir()).filePath(QStringLiteral("runner/assets/learning")); }

// A file that cannot be opened, text that is not JSON and a top level that is no object all come
// back as an empty object, the one condition SetUp looks at.
QJsonObject modernCourseFile() {
  QFile file(QDir(modernAssets()).filePath(QStringLiteral("modern_course.json")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

class ModernCourseAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    course = modernCourseFile();
    if (course.isEmpty()) TARVENE_SKIP_WITHOUT_DATA("modern_course.json was not built (libespeak-ng-dev, libmp3lame-dev)");
  }
  QJsonObject course;
};

TEST_F(ModernCourseAssets, EachLanguageHasItsUnitsDictionaryLinksAndCredit) {
  for (const char* language : {"es", "ms", "id"}) {
    SCOPED_TRACE(language);
    // A language missing from the file gives an empty object here, so it shows up as failed
    // expectations under its trace, not as a crash.
    const QJsonObject c = course.value(QLatin1String(language)).toObject();
    EXPECT_FALSE(c.value("name").toString().isEmpty());
    EXPECT_FALSE(c.value("credit").toString().isEmpty());
    const QJsonArray lessons = c.value("lessons").toArray();
    EXPECT_GE(lessons.size(), 8);
    QStringList ids, titles;
    for (const QJsonValue v : lessons) {
      const QJsonObject lesson = v.toObject();
      // Each id is looked up among those gathered so far and only then added, so the second of two
      // equal ids fails.
      EXPECT_FALSE(ids.contains(lesson.value("id").toString()));
      ids << lesson.value("id").toString();
      titles << lesson.value("title").toString();
      EXPECT_FALSE(lesson.value("title").toString().isEmpty() || lesson.value("note").toString().isEmpty());
      EXPECT_GE(lesson.value("examples").toArray().size(), 1) << lesson.value("id").toString().toStdString();
      for (const QJsonValue e : lesson.value("examples").toArray())
        EXPECT_FALSE(e["text"].toString().isEmpty() || e["ko"].toString().isEmpty());
    }
    for (const char* unit : {"인사", "숫자", "가족", "길 찾기와 장소", "음식과 식당", "시간과 요일", "교회에서 쓰는 말", "주기도문"})
      EXPECT_TRUE(titles.contains(QString::fromUtf8(unit))) << unit;
    const QJsonArray entries = c.value("entries").toArray();
    EXPECT_GE(entries.size(), 150);
    QSet<QString> words;
    for (const QJsonValue v : entries) {
      const QJsonObject entry = v.toObject();
      EXPECT_FALSE(entry["ko"].toString().isEmpty() || entry["category"].toString().isEmpty());
      // Same order as for the lesson ids: look up first, then insert, or every word would be found
      // as its own duplicate.
      EXPECT_FALSE(words.contains(entry["word"].toString())) << "favourites are kept by word";
      words << entry["word"].toString();
    }
    const QJsonArray resources = c.value("resources").toArray();
    EXPECT_GE(resources.size(), 2);
    for (const QJsonValue v : resources) {
      EXPECT_TRUE(v["url"].toString().startsWith(QStringLiteral("https://")));
      EXPECT_FALSE(v["title"].toString().isEmpty() || v["note"].toString().isEmpty());
    }
  }
  // What the course page's own checks stand on.
  const QJsonObject spanish = course.value("es").toObject();
  EXPECT_GE(spanish["lessons"].toArray().at(0).toObject()["examples"].toArray().size(), 3);
  // The quotes are part of the search, so the sentence must be a complete JSON string and not a
  // piece of a longer one. toJson writes UTF-8 and leaves the accents unescaped, which lets the
  // literal match.
  EXPECT_TRUE(QJsonDocument(spanish["lessons"].toArray()).toJson().contains("\"¿Dónde está el baño?\""));
  // The blank after the colon comes from toJson's default indented form; the compact form would
  // write none and this search would miss.
  EXPECT_TRUE(QJsonDocument(spanish["entries"].toArray()).toJson().contains("\"word\": \"café\""));
}

TEST_F(ModernCourseAssets, EverySentenceAndWordHasItsRecordingOnDisk) {
  // Anchored at both ends, so the whole name has to be a language code, an underscore, 20
  // lowercase hex digits and the ending, with no folder in front.
  static const QRegularExpression name(QRegularExpression::anchoredPattern(QStringLiteral("(ms|id|es)_[a-f0-9]{20}\\.mp3")));
  const QDir audioDir(QDir(modernAssets()).filePath(QStringLiteral("modern_audio")));
  for (const char* language : {"es", "ms", "id"}) {
    SCOPED_TRACE(language);
    const QJsonObject c = course.value(QLatin1String(language)).toObject();
    const QJsonObject audio = c.value("audio").toObject();
    // Sentences and dictionary words go through the same checks. A text that occurs in both is
    // looked at twice, which does no harm because the audio object is keyed by the text.
    QStringList texts;
    for (const QJsonValue lesson : c.value("lessons").toArray())
      for (const QJsonValue e : lesson["examples"].toArray()) texts << e["text"].toString();
    for (const QJsonValue entry : c.value("entries").toArray()) texts << entry["word"].toString();
    for (const QString& text : texts) {
      const QJsonObject recording = audio.value(text).toObject();
      const QString file = recording.value("file").toString();
      // A text without an audio entry yields an empty file name, which fails the pattern. The
      // assertion ends the test there, before the checks below run on a useless name.
      ASSERT_TRUE(name.match(file).hasMatch()) << text.toStdString() << " → " << file.toStdString();
      // Malay and Indonesian can share a sentence, so the prefix is compared with the language at
      // hand and not only with the three allowed codes.
      EXPECT_TRUE(file.startsWith(QLatin1String(language) + QLatin1Char('_')));
      // The name follows from the language and the text alone.
      EXPECT_EQ(file.toStdString(), course::recordingName(language, text.toStdString()));
      // Qt's JSON keeps numbers as doubles, hence isDouble. toInt gives 0 for a number that is not
      // whole, so a length of 950.5 would fail the second half.
      EXPECT_TRUE(recording.value("durationMs").isDouble() && recording.value("durationMs").toInt() > 100);
      EXPECT_TRUE(QFileInfo(audioDir.filePath(file)).isFile()) << file.toStdString();
    }
  }
  // Nothing else lies in the folder: a removed line takes its recording with it.
  int expected = 0;
  // The language prefix keeps the three sets of names apart, so their sizes can be added up. With
  // 2, 1 and 1 audio entries the folder must hold exactly 4 recordings.
  for (const char* language : {"es", "ms", "id"}) expected += course.value(QLatin1String(language)).toObject()["audio"].toObject().size();
  EXPECT_EQ(audioDir.entryList({QStringLiteral("*.mp3")}, QDir::Files).size(), expected);
}

// Decoded by LAME's own decoder: speech, not silence, as long as the course says
// (the decoder keeps the encoder's 1,105-sample start, about 50 ms at 22,050 Hz).
TEST_F(ModernCourseAssets, ARecordingDecodesToSpeechOfItsLength) {
  const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
  if (lame.isEmpty()) TARVENE_SKIP_WITHOUT_DATA("lame is not installed (scripts/setup.sh installs it)");
  const QJsonObject recording = course["es"].toObject()["audio"].toObject()[QString::fromUtf8("¿Dónde está el baño?")].toObject();
  const QString mp3 = QDir(modernAssets()).filePath(QStringLiteral("modern_audio/") + recording["file"].toString());
  QTemporaryDir dir;
  const QString wav = dir.filePath(QStringLiteral("decoded.wav"));
  QProcess decoder;
  // The arguments go to the program as a list without a shell, so blanks in the build path need no
  // quoting.
  decoder.start(lame, {QStringLiteral("--quiet"), QStringLiteral("--decode"), mp3, wav});
  // waitForFinished is false both when the program could not be started and when 20 seconds run
  // out, so the exit code below belongs to a run that ended.
  ASSERT_TRUE(decoder.waitForFinished(20000));
  ASSERT_EQ(decoder.exitCode(), 0) << decoder.readAllStandardError().toStdString();
  QFile file(wav);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The tag of the sample chunk is searched for, since other chunks may stand before it. indexOf
  // gives -1 when it is absent, and the assertion stops the test before that is used as an offset.
  const int data = static_cast<int>(bytes.indexOf("data"));
  ASSERT_GT(data, 0);
  // In a WAV header the channel count is the 16-bit number at byte 22 and the sample rate the
  // 32-bit number at byte 24, both little-endian whatever the machine.
  const quint32 rate = qFromLittleEndian<quint32>(bytes.constData() + 24);
  const quint16 channels = qFromLittleEndian<quint16>(bytes.constData() + 22);
  // The sample count below takes two bytes for each moment of sound, which holds for one channel
  // only; stereo would come out twice as long.
  ASSERT_EQ(channels, 1);
  // Eight bytes are skipped from the tag on: four for the tag itself and four for the chunk's
  // length.
  const char* pcm = bytes.constData() + data + 8;
  const qsizetype samples = (bytes.size() - data - 8) / 2;
  double energy = 0;
  for (qsizetype i = 0; i < samples; ++i) energy += std::pow(qFromLittleEndian<qint16>(pcm + 2 * i), 2);
  // The root of the mean square is the loudness on the 16-bit scale, where 500 is about 1.5
  // percent of the full 32,768. Without samples the division gives NaN, which is not greater than
  // 500 and so fails too.
  EXPECT_GT(std::sqrt(energy / static_cast<double>(samples)), 500.0) << "speech, not silence";
  // Samples divided by the rate are seconds: 22,050 samples at 22,050 Hz make 1,000 ms.
  const double decodedMs = static_cast<double>(samples) * 1000.0 / rate;
  const int durationMs = recording["durationMs"].toInt();
  EXPECT_GT(durationMs, 800);
  // For a course length of 1,000 ms the decoded length may lie between 1,020 and 1,080 ms.
  EXPECT_NEAR(decodedMs, durationMs + 50, 30);
}

// The tables' own faults stop the build with the file and line to mend.
TEST(CourseTables, FaultsNameTheirLine) {
  // The smallest folder that passes: three courses, one lesson for each and one sentence for each
  // lesson. Every faulty case swaps a single table, so the fault it names is the one it brought
  // in.
  const QByteArray courses = "es\tE\tc\tn\nms\tM\tc\tn\nid\tI\tc\tn\n";
  const QByteArray lessons = "es\tes-1\tT\tN\nms\tms-1\tT\tN\nid\tid-1\tT\tN\n";
  const QByteArray examples = "es\tes-1\tHola.\t안녕\nms\tms-1\tHalo.\t안녕\nid\tid-1\tHalo.\t안녕\n";
  const QByteArray dictionary = "# a comment\nes\tcafé\t커피\t음식\n";
  const QByteArray resources = "es\tRAE\tnote\thttps://dle.rae.es/\n";
  // An empty file name means that no table is replaced and the folder must be accepted. Otherwise
  // text takes the place of that table, and mentions must occur somewhere in the error.
  struct Case {
    const char* name;
    const char* file;
    QByteArray text;
    const char* mentions;
  };
  // Rows are counted from 1 within their table, so a row added behind the three sound examples is
  // row 4. In the case of the stray blank the table also leaves ms-1 and id-1 without sentences,
  // so the faulty row has to be reported before lessons are checked for sentences. Faults that
  // belong to no single row, such as a missing course, name none.
  const Case cases[] = {
      {"sound tables", "", {}, ""},
      {"a missing field", "dictionary.tsv", "es\tcafé\t커피\n", "dictionary.tsv:1: 3 fields"},
      {"a word twice", "dictionary.tsv", "es\tcafé\t커피\t음식\nes\tcafé\t카페\t장소\n", "dictionary.tsv:2: the word is listed twice"},
      {"a decomposed accent", "dictionary.tsv", "es\tcafe\xCC\x81\t커피\t음식\n", "dictionary.tsv:1: not in Unicode NFC"},
      {"a blank around a field", "examples.tsv", "es\tes-1\tHola. \t안녕\n", "examples.tsv:1: an empty field"},
      {"a sentence of no lesson", "examples.tsv", examples + "es\tes-9\tAdiós.\t잘 가\n", "examples.tsv:4: no lesson es-9"},
      {"a lesson without sentences", "lessons.tsv", lessons + "es\tes-2\tT\tN\n", "the lesson es-2 has no sentence"},
      {"a plain web address", "resources.tsv", "es\tRAE\tnote\thttp://dle.rae.es/\n", "resources.tsv:1: not an https"},
      {"a course missing", "courses.tsv", "es\tE\tc\tn\nms\tM\tc\tn\n", "courses.tsv: no line for id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const std::map<QString, QByteArray> files{{"courses.tsv", courses},       {"lessons.tsv", lessons},
                                              {"examples.tsv", examples},     {"dictionary.tsv", dictionary},
                                              {"resources.tsv", resources}};
    for (const auto& [name, text] : files) test::writeFile(dir.filePath(name), name == c.file ? c.text : text);
    if (!*c.file) {
      const std::vector<course::Course> read = course::readCourseTables(dir.path().toStdString());
      ASSERT_EQ(read.size(), 3u);
      EXPECT_EQ(read[0].entries.at(0).word, "café");
      // Sentences come first and dictionary words after them. The comment line in the dictionary
      // table adds no entry.
      EXPECT_EQ(course::recordedTexts(read[0]), (std::vector<std::string>{"Hola.", "café"}));
      // A text without its recording is refused rather than shipped silent.
      EXPECT_THROW(course::courseJson(read, {}), course::TableError);
      // The sound folder must not reach the block below, where reading without an exception counts
      // as a failure.
      continue;
    }
    try {
      course::readCourseTables(dir.path().toStdString());
      // Reached only when the reader threw nothing. An exception of another type passes the catch
      // below and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const course::TableError& error) {
      EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos) << error.what();
    }
  }
}

#ifdef TARVENE_COURSE_AUDIO_TOOL
// The build speaks only what changed: a second run makes nothing, an edited
// line gets its new recording and loses its old one, and the course file
// carries the lengths of what is on disk.
TEST(CourseAudioTool, KeepsWhatIsUnchangedAndRemovesWhatIsGone) {
  QTemporaryDir dir;
  const QString tables = dir.filePath(QStringLiteral("tables")), audio = dir.filePath(QStringLiteral("audio"));
  QDir().mkpath(tables);
  // Writes all five tables afresh, but only the Spanish sentences differ between calls. The Malay
  // and Indonesian rows are always appended, because their lessons need a sentence for the tables
  // to be valid.
  const auto write = [&](const QByteArray& examples) {
    test::writeFile(tables + "/courses.tsv", "es\tE\tc\tn\nms\tM\tc\tn\nid\tI\tc\tn\n");
    test::writeFile(tables + "/lessons.tsv", "es\tes-1\tT\tN\nms\tms-1\tT\tN\nid\tid-1\tT\tN\n");
    test::writeFile(tables + "/examples.tsv", examples + "ms\tms-1\tApa khabar?\t안녕\nid\tid-1\tApa kabar?\t안녕\n");
    test::writeFile(tables + "/dictionary.tsv", "es\tcafé\t커피\t음식\n");
    test::writeFile(tables + "/resources.tsv", "");
  };
  // Uses EXPECT and not ASSERT because the lambda returns a value, while ASSERT leaves with a
  // plain return. The trimmed output is the summary line the tests compare.
  const auto run = [&](const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(TARVENE_COURSE_AUDIO_TOOL), arguments);
    EXPECT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
  };
  // The same arguments serve all three Spanish runs, so any difference in the summary comes from
  // the tables and from what is already on disk.
  const QStringList speak{"speak", "--tables", tables, "--lang", "es", "--out", audio, "--stamp", dir.filePath("es.tsv")};
  write("es\tes-1\tHola.\t안녕\n");
  EXPECT_EQ(run(speak), QStringLiteral("es: 2 recordings, 2 made, 0 removed"));
  const QString hola = QDir(audio).filePath(QString::fromStdString(course::recordingName("es", "Hola.")));
  // The count of 0 made is only what the tool reports; the unchanged time shows that the file
  // itself was not written again.
  const QDateTime made = QFileInfo(hola).lastModified();
  EXPECT_EQ(run(speak), QStringLiteral("es: 2 recordings, 0 made, 0 removed"));
  EXPECT_EQ(QFileInfo(hola).lastModified(), made);
  write("es\tes-1\tBuenos días.\t좋은 아침\n");
  // The new sentence is made, the recording of \"Hola.\" goes and the one for \"café\" stays,
  // which leaves 2.
  EXPECT_EQ(run(speak), QStringLiteral("es: 2 recordings, 1 made, 1 removed"));
  EXPECT_FALSE(QFileInfo::exists(hola));
  // Without the other courses' lengths the course file is refused; with them it is written.
  QProcess refused;
  // Started directly because run expects exit code 0, and this call must end with 1. Only the
  // Spanish stamp is handed over.
  refused.start(QStringLiteral(TARVENE_COURSE_AUDIO_TOOL),
                {"json", "--tables", tables, "--out", dir.filePath("course.json"), dir.filePath("es.tsv")});
  ASSERT_TRUE(refused.waitForFinished(60000));
  EXPECT_EQ(refused.exitCode(), 1);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("course.json")));
  for (const char* language : {"ms", "id"})
    run({"speak", "--tables", tables, "--lang", language, "--out", audio, "--stamp",
         dir.filePath(QLatin1String(language) + ".tsv")});
  run({"json", "--tables", tables, "--out", dir.filePath("course.json"), dir.filePath("es.tsv"), dir.filePath("ms.tsv"),
       dir.filePath("id.tsv")});
  QFile json(dir.filePath("course.json"));
  ASSERT_TRUE(json.open(QIODevice::ReadOnly));
  const QJsonObject written = QJsonDocument::fromJson(json.readAll()).object();
  const QJsonObject days = written["es"].toObject()["audio"].toObject()[QString::fromUtf8("Buenos días.")].toObject();
  EXPECT_EQ(days["file"].toString().toStdString(), course::recordingName("es", "Buenos días."));
  EXPECT_GT(days["durationMs"].toInt(), 300);
  // Two Spanish recordings and one each for Malay and Indonesian. All languages share the folder,
  // so speaking one of them must leave the recordings of the others alone.
  EXPECT_EQ(QDir(audio).entryList({"*.mp3"}, QDir::Files).size(), 4);
}
#endif

}  // namespace
}  // namespace tarvene
