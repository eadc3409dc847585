// tarvene-course-audio: the modern-language course's asset and recordings.
//
//   tarvene-course-audio speak --tables DIR --lang es --out AUDIO_DIR --stamp FILE
//     speaks every sentence and word of one course with eSpeak NG and encodes
//     it to MP3 with LAME, in process (a process per recording cost 70 ms of
//     processor time each). A recording whose name is in the stamp, made with
//     the same settings, and still on disk is kept; recordings of lines that
//     are gone are removed. The stamp lists each recording's length.
//   tarvene-course-audio lectures --course ancient_course.json --out DIR --stamp FILE
//     reads each Greek lesson's text aloud (eSpeak NG's Ancient Greek voice).
//   tarvene-course-audio json --tables DIR --out FILE STAMP...
//     writes modern_course.json from the tables and the stamps' lengths.
#include <espeak-ng/speak_lib.h>
#include <lame/lame.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "course_tables.h"

using namespace tarvene::course;

namespace {

constexpr int kSpeechRate = 140;  // words a minute: a learner's pace
constexpr int kBitrate = 32;      // kbit/s, mono: speech at eSpeak's 22,050 Hz

std::vector<short>* g_samples = nullptr;

int collectSamples(short* wav, int count, espeak_EVENT*) {
  if (wav && count > 0) g_samples->insert(g_samples->end(), wav, wav + count);
  return 0;
}

// Leading silence down to 50 ms and trailing silence to 200 ms: the drill's
// pause starts when the voice ends, not after a second of nothing.
void trimSilence(std::vector<short>& samples, int rate) {
  constexpr int kFloor = 200;
  size_t first = 0, last = samples.size();
  while (first < samples.size() && std::abs(samples[first]) < kFloor) ++first;
  while (last > first && std::abs(samples[last - 1]) < kFloor) --last;
  const size_t lead = static_cast<size_t>(rate) / 20, tail = static_cast<size_t>(rate) / 5;
  first = first > lead ? first - lead : 0;
  last = std::min(samples.size(), last + tail);
  samples = std::vector<short>(samples.begin() + static_cast<std::ptrdiff_t>(first),
                               samples.begin() + static_cast<std::ptrdiff_t>(last));
}

QByteArray encodeMp3(const std::vector<short>& samples, int rate) {
  lame_global_flags* lame = lame_init();
  lame_set_num_channels(lame, 1);
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_mode(lame, MONO);
  lame_set_brate(lame, kBitrate);
  lame_set_quality(lame, 7);
  // The info frame carries the encoder delay and padding, so decoders give back the exact length.
  lame_set_bWriteVbrTag(lame, 1);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    throw std::runtime_error("LAME refused its settings");
  }
  QByteArray out(static_cast<int>(samples.size() * 5 / 4 + 7200), Qt::Uninitialized);
  int written = lame_encode_buffer(lame, const_cast<short*>(samples.data()), const_cast<short*>(samples.data()),
                                   static_cast<int>(samples.size()), reinterpret_cast<unsigned char*>(out.data()),
                                   static_cast<int>(out.size()));
  if (written < 0) {
    lame_close(lame);
    throw std::runtime_error("LAME could not encode");
  }
  written += lame_encode_flush(lame, reinterpret_cast<unsigned char*>(out.data()) + written,
                               static_cast<int>(out.size()) - written);
  out.truncate(written);
  unsigned char tag[4096];
  const size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
  if (tagSize > 0 && tagSize <= static_cast<size_t>(out.size())) std::memcpy(out.data(), tag, tagSize);
  lame_close(lame);
  return out;
}

void saveFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error(path.toStdString() + ": " + file.errorString().toStdString());
}

std::string settingsLine(const std::string& voice, int wordsPerMinute) {
  return "# eSpeak NG " + std::string(espeak_Info(nullptr)) + " voice " + voice + " rate " +
         std::to_string(wordsPerMinute) + " | LAME " + get_lame_version() + " mono " + std::to_string(kBitrate) +
         " kbit/s | trimmed v1";
}

// name → (length, digest of the text), when the stamp was written with these settings.
std::map<std::string, std::pair<long long, std::string>> readStamp(const QString& path, const std::string& settings) {
  std::map<std::string, std::pair<long long, std::string>> kept;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return kept;
  if (file.readLine().trimmed().toStdString() != settings) return kept;
  while (!file.atEnd()) {
    const QList<QByteArray> fields = file.readLine().trimmed().split('\t');
    if (fields.size() == 3) kept[fields[0].toStdString()] = {fields[1].toLongLong(), fields[2].toStdString()};
  }
  return kept;
}

Durations readStampLengths(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(path.toStdString() + ": " + file.errorString().toStdString());
  Durations durations;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    if (line.startsWith('#')) continue;
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() == 3) durations[fields[0].toStdString()] = fields[1].toLongLong();
  }
  return durations;
}

struct Utterance {
  std::string name, text;
};

std::string textDigest(const std::string& text) {
  return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha1).toHex().left(12).toStdString();
}

// Speaks each utterance into outDir/name. The stamp's lines are name, length
// and a digest of the text: a recording is kept when all three still hold and
// its file is there. Files matching `pattern` that no utterance names are removed.
int speakAll(const std::string& voice, int wordsPerMinute, const std::vector<Utterance>& utterances,
             const QString& outDir, const QString& pattern, const QString& stampPath) {
  // The voice starts only when a recording is to be made: a build with nothing new stays quick.
  int rate = 0;
  const auto startVoice = [&] {
    rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate <= 0) throw std::runtime_error("eSpeak NG did not start (is espeak-ng-data installed?)");
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) throw std::runtime_error("eSpeak NG has no voice " + voice);
    espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
    espeak_SetSynthCallback(collectSamples);
  };
  const std::string settings = settingsLine(voice, wordsPerMinute);
  const std::map<std::string, std::pair<long long, std::string>> previous = readStamp(stampPath, settings);
  QDir().mkpath(outDir);
  std::map<std::string, std::pair<long long, std::string>> current;
  int made = 0;
  std::vector<short> samples;
  g_samples = &samples;
  for (const Utterance& u : utterances) {
    if (current.count(u.name)) continue;
    const QString path = QDir(outDir).filePath(QString::fromStdString(u.name));
    const std::string digest = textDigest(u.text);
    const auto kept = previous.find(u.name);
    if (kept != previous.end() && kept->second.second == digest && QFile::exists(path)) {
      current[u.name] = kept->second;
      continue;
    }
    if (rate == 0) startVoice();
    samples.clear();
    if (espeak_Synth(u.text.c_str(), u.text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr) !=
            EE_OK ||
        espeak_Synchronize() != EE_OK)
      throw std::runtime_error("eSpeak NG could not speak \"" + u.text + "\"");
    trimSilence(samples, rate);
    if (samples.empty()) throw std::runtime_error("eSpeak NG gave silence for \"" + u.text + "\"");
    saveFile(path, encodeMp3(samples, rate));
    current[u.name] = {std::llround(static_cast<double>(samples.size()) * 1000.0 / rate), digest};
    ++made;
  }
  if (rate != 0) espeak_Terminate();
  int removed = 0;
  for (const QString& file : QDir(outDir).entryList({pattern}, QDir::Files))
    if (!current.count(file.toStdString()) && QFile::remove(QDir(outDir).filePath(file))) ++removed;
  std::string stamp = settings + "\n";
  for (const auto& [name, kept] : current)
    stamp += name + "\t" + std::to_string(kept.first) + "\t" + kept.second + "\n";
  saveFile(stampPath, QByteArray::fromStdString(stamp));
  std::printf("%s: %zu recordings, %d made, %d removed\n", voice.c_str(), current.size(), made, removed);
  return 0;
}

int speak(const std::string& tables, const std::string& language, const QString& outDir, const QString& stampPath) {
  const std::vector<Course> courses = readCourseTables(tables);
  const Course* course = nullptr;
  for (const Course& c : courses)
    if (c.language == language) course = &c;
  if (!course) throw std::runtime_error("no course for " + language);
  std::vector<Utterance> utterances;
  for (const std::string& text : recordedTexts(*course)) utterances.push_back({recordingName(language, text), text});
  return speakAll(language, kSpeechRate, utterances, outDir, QString::fromStdString(language) + "_*.mp3", stampPath);
}

// The Greek course's lesson texts read by eSpeak NG's Ancient Greek voice, one
// recording per lesson named after its id: the lectures tab's readings.
int readLessons(const QString& coursePath, const QString& outDir, const QString& stampPath) {
  QFile file(coursePath);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(coursePath.toStdString() + ": " + file.errorString().toStdString());
  const nlohmann::json course = nlohmann::json::parse(file.readAll().toStdString());
  std::vector<Utterance> utterances;
  for (const nlohmann::json& lesson : course.at("grc").at("lessons"))
    utterances.push_back({lesson.at("id").get<std::string>() + ".mp3", lesson.at("text").get<std::string>()});
  constexpr int kReadingRate = 120;  // a reading to follow in the book, slower than the course's phrases
  return speakAll("grc", kReadingRate, utterances, outDir, QStringLiteral("grc-*.mp3"), stampPath);
}

int writeJson(const std::string& tables, const QString& out, const std::vector<QString>& stamps) {
  Durations durations;
  for (const QString& stamp : stamps) durations.merge(readStampLengths(stamp));
  saveFile(out, QByteArray::fromStdString(courseJson(readCourseTables(tables), durations)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tarvene-course-audio speak|json ...\n");
    return 2;
  }
  const std::string mode = argv[1];
  std::map<std::string, std::string> options;
  std::vector<QString> rest;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--", 0) == 0 && i + 1 < argc)
      options[arg.substr(2)] = argv[++i];
    else
      rest.push_back(QString::fromLocal8Bit(argv[i]));
  }
  try {
    if (mode == "speak")
      return speak(options.at("tables"), options.at("lang"), QString::fromStdString(options.at("out")),
                   QString::fromStdString(options.at("stamp")));
    if (mode == "lectures")
      return readLessons(QString::fromStdString(options.at("course")), QString::fromStdString(options.at("out")),
                         QString::fromStdString(options.at("stamp")));
    if (mode == "json") return writeJson(options.at("tables"), QString::fromStdString(options.at("out")), rest);
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
  } catch (const std::out_of_range&) {
    std::fprintf(stderr, "tarvene-course-audio: a required option is missing\n");
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tarvene-course-audio: %s\n", error.what());
    return 1;
  }
}
