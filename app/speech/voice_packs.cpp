/*
 * Turns installed voice modules into a folder of plain files that a speech worker can load. The
 * resolve functions look up the module files a voice needs and derive a key from their versions,
 * and that key becomes the folder name through voicePackFolderName. extractVoicePack then copies
 * the rows of each pack database into the folder, builds the final model files from them and
 * writes the marker as its last step. The marker is the only sign of a finished folder, so each
 * step before it has to throw on failure.
 */
#include "speech/voice_packs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtConcurrent>
#include <QtEndian>

#include <QCoroFuture>

#include "core/db/sqlite.h"
#include "modules/module_catalogue.h"
#include "modules/module_manager.h"

namespace tarvene {

namespace {

// Real packs hold a few hundred files; a pack listing more is not one.
constexpr int kMaxVoicePackFiles = 20000;

// The order fixes each voice's position in voice.bin and has to agree with
// supertonicSpeakerNumber, where F1 is 0 and M5 is 9. The count is also written as the literal 10
// in the header of voice.bin.
const char* const kSupertonicVoices[] = {"F1", "F2", "F3", "F4", "F5", "M1", "M2", "M3", "M4", "M5"};

QByteArray readWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw VoicePackError("Cannot read " + path.toStdString());
  return file.readAll();
}

// Creates the parent folders first, so a stored name such as "voice_styles/F1.json" gets its
// subfolder. A short write or a failed flush throws too, which keeps extractVoicePack from marking
// a folder with a truncated file as complete.
void writeWhole(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
    throw VoicePackError("Cannot write " + path.toStdString());
}

QJsonDocument readJson(const QString& path) {
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(readWhole(path), &error);
  if (error.error != QJsonParseError::NoError) throw VoicePackError("Invalid JSON in " + path.toStdString());
  return doc;
}

// Walks nested arrays depth first, so [[1,2],[3]] appends 1, 2, 3 and the shape is lost; the
// style's "dims" carry it instead. Anything but a number or an array throws, and so does a missing
// "data" entry, which arrives as an undefined value.
void flattenNumbers(const QJsonValue& value, std::vector<float>& out) {
  if (value.isArray()) {
    for (const QJsonValue& item : value.toArray()) flattenNumbers(item, out);
  } else if (value.isDouble()) {
    out.push_back(static_cast<float>(value.toDouble()));
  } else {
    throw VoicePackError("Invalid voice style");
  }
}

// The byte order is fixed whatever the machine: 10 becomes 0A followed by seven zero bytes.
void appendInt64(QByteArray& out, qint64 v) {
  char b[8];
  qToLittleEndian(v, b);
  out.append(b, 8);
}

void appendFloats(QByteArray& out, const std::vector<float>& values) {
  for (float f : values) {
    char b[4];
    qToLittleEndian(f, b);
    out.append(b, 4);
  }
}

QString joinedPath(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

}  // namespace

// Both modules must be installed. Versions 1.2 and 1.0 give the key "1.2-1.0", so an update of
// either one leads to a new folder. The styles file comes second and therefore wins where both
// packs store the same name.
std::optional<VoicePackFiles> resolveMultilingualVoicePack(const ModuleManager& modules) {
  const InstalledModule* main = modules.installedRecord(QStringLiteral("voice-supertonic"));
  const InstalledModule* styles = modules.installedRecord(QStringLiteral("voice-supertonic-ve"));
  if (!main || !styles) return std::nullopt;
  return VoicePackFiles{{modules.moduleFilePath(*main), modules.moduleFilePath(*styles)},
                        main->version + QLatin1Char('-') + styles->version};
}

std::optional<VoicePackFiles> resolveChineseVoicePack(const ModuleManager& modules) {
  const QString mainId = QStringLiteral("voice-kokoro-zh");
  if (!modules.installedRecord(mainId)) return std::nullopt;
  QStringList ids;
  // Without a catalogue, or without an entry in it, the parts are assumed to be the four numbered
  // ones.
  const CatalogueEntry* entry = modules.catalogue() ? catalogueEntryById(*modules.catalogue(), mainId) : nullptr;
  if (entry) {
    for (const QString& id : entry->requirements)
      if (id.startsWith(mainId + QLatin1Char('-'))) ids << id;
  } else {
    for (int i = 1; i <= 4; ++i) ids << QStringLiteral("voice-kokoro-zh-model-%1").arg(i);
  }
  ids << mainId;
  // Sorting makes the key and the unpacking order independent of the order in the catalogue. The
  // main id is a prefix of the part ids, so it comes first.
  ids.sort();
  // Only the main id is left when the catalogue entry names no parts, and that is not a usable
  // pack.
  if (ids.size() == 1) return std::nullopt;
  VoicePackFiles files;
  QStringList pieces;
  for (const QString& id : ids) {
    const InstalledModule* record = modules.installedRecord(id);
    if (!record) return std::nullopt;
    files.files << modules.moduleFilePath(*record);
    pieces << record->version + QLatin1Char('-') + id;
  }
  // The hashed text joins pieces like "1.0-voice-kokoro-zh" with "_", so a change in any version
  // or in the set of parts changes the key. 24 hex digits keep 96 bits of the hash.
  files.key = QString::fromLatin1(
      QCryptographicHash::hash(pieces.join(QLatin1Char('_')).toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
  return files;
}

// "1.2-1.0" is returned as it is, while "1/2" becomes "k-" and 24 hex digits. A lone "." would
// pass the pattern and name the cache folder itself, hence the extra test.
QString voicePackFolderName(const QString& key) {
  static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z.+_-]+$"));
  if (plain.match(key).hasMatch() && !key.contains(QLatin1String("..")) && key != QLatin1String("."))
    return key;
  return QStringLiteral("k-") +
         QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

void removeOtherVoicePackFolders(const QString& engineFolder, const QString& keepName) {
  const QDir dir(engineFolder);
  // Hidden entries are listed as well, because a key may begin with a dot.
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden)) {
    if (entry.fileName() == keepName || entry.isSymLink()) continue;
    // Only what lies inside the engine's own folder.
    if (QFileInfo(entry.absolutePath()).canonicalFilePath() != QFileInfo(engineFolder).canonicalFilePath()) continue;
    QDir(entry.absoluteFilePath()).removeRecursively();
  }
}

// Stricter than path rules need: "a..b" is refused along with "../b". Refusing ":" rules out drive
// letters, and the split catches "a//b" and "./a".
bool isSafeVoicePackName(const QString& name) {
  if (name.isEmpty() || name.endsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('/'))) return false;
  if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')) || name.contains(QChar(0))) return false;
  if (name.contains(QLatin1String(".."))) return false;
  if (QDir::isAbsolutePath(name)) return false;
  for (const QString& part : name.split(QLatin1Char('/')))
    if (part.isEmpty() || part == QLatin1String(".")) return false;
  return true;
}

void extractVoicePack(const QStringList& files, const QString& keyFolder) {
  const QString marker = joinedPath(keyFolder, QStringLiteral(".complete-v2"));
  // Files already unpacked are not compared again; the marker alone decides.
  if (QFileInfo::exists(marker)) return;
  if (!QDir().mkpath(keyFolder)) throw VoicePackError("Cannot create " + keyFolder.toStdString());
  // A pack is outside input: opened untrusted (no view or trigger runs for us),
  // and what it unpacks is held to the bytes of the installed files, whose
  // size the catalogue entry fixed at install, and to a bounded file count.
  qint64 budget = 0;
  // The budget is one sum for all files: packs of 300 and 100 bytes may together unpack 400. The
  // counters below run across the packs in the same way.
  for (const QString& path : files) budget += QFileInfo(path).size();
  qint64 written = 0;
  int count = 0;
  for (const QString& path : files) {
    try {
      db::Database db = db::Database::open(path, db::OpenMode::Untrusted);
      db.allowValuesUpTo(QFileInfo(path).size());  // a voice model is one value
      db::Statement rows = db.prepare("SELECT name, data FROM files");
      while (rows.step()) {
        // Bytes as stored: a NUL inside the name must not cut it short.
        const QString name = rows.text(0);
        if (!isSafeVoicePackName(name)) throw VoicePackError("Invalid voice resource path");
        const QByteArray data = rows.blob(1);
        written += data.size();
        // Tested before the write, so the row that exceeds a limit never reaches the disk.
        if (++count > kMaxVoicePackFiles || written > budget) throw VoicePackError("Voice pack larger than its module");
        writeWhole(joinedPath(keyFolder, name), data);
      }
    } catch (const db::SqliteError&) {
      // Database errors become VoicePackError, the type callers are told to expect. A
      // VoicePackError thrown inside the loop is not caught here and passes through unchanged.
      throw VoicePackError("Invalid voice pack " + path.toStdString());
    }
  }
  const QString kokoro = joinedPath(keyFolder, QStringLiteral("kokoro.json"));
  // The presence of kokoro.json tells the two kinds of pack apart.
  if (QFileInfo::exists(kokoro)) {
    const QJsonObject info = readJson(kokoro).object();
    static const QRegularExpression part(QStringLiteral("^model\\.onnx\\.part[0-9]+$"));
    QByteArray model;
    for (const QJsonValue& v : info.value(QStringLiteral("model_parts")).toArray()) {
      // The pattern holds no "/", so a listed part can only be a file directly in the key folder.
      if (!v.isString() || !part.match(v.toString()).hasMatch()) throw VoicePackError("Invalid voice model part");
      // The parts are joined in the order of the JSON list, not by their numbers.
      model += readWhole(joinedPath(keyFolder, v.toString()));
    }
    // toHex gives lower-case digits and the comparison is exact, so the expected sum must be in
    // lower case too.
    const QString sum = QString::fromLatin1(QCryptographicHash::hash(model, QCryptographicHash::Sha256).toHex());
    if (sum != info.value(QStringLiteral("model_sha256")).toString())
      throw VoicePackError("Voice model checksum mismatch");
    writeWhole(joinedPath(keyFolder, QStringLiteral("model.onnx")), model);
  } else {
    convertSupertonicAssets(keyFolder);
  }
  // Must stay last. After an earlier failure the folder has no marker, and the next call unpacks
  // everything again over what is there.
  writeWhole(marker, QByteArrayLiteral("ok"));
}

// The arguments are taken by value and copied into the lambda, because the pool thread may still
// use them after the caller's own strings are gone.
QCoro::Task<> extractVoicePackInBackground(QStringList files, QString keyFolder) {
  auto future = QtConcurrent::run([files, keyFolder] { extractVoicePack(files, keyFolder); });
  co_await future;  // a failure is rethrown here
}

void convertSupertonicAssets(const QString& folder) {
  const QJsonDocument indexer = readJson(joinedPath(folder, QStringLiteral("unicode_indexer.json")));
  if (!indexer.isArray()) throw VoicePackError("Invalid unicode indexer");
  QByteArray indexBytes;
  // Entry i of the list ends up at byte 4 * i as a 32-bit little-endian integer.
  for (const QJsonValue& v : indexer.array()) {
    char b[4];
    qToLittleEndian(static_cast<qint32>(v.toInteger()), b);
    indexBytes.append(b, 4);
  }
  writeWhole(joinedPath(folder, QStringLiteral("unicode_indexer.bin")), indexBytes);

  // The numbers of all voices are gathered back to back, in the order of kSupertonicVoices.
  std::vector<float> ttl, dp;
  QJsonArray ttlDims, dpDims;
  bool first = true;
  for (const char* voice : kSupertonicVoices) {
    const QJsonObject style =
        readJson(joinedPath(folder, QStringLiteral("voice_styles/%1.json").arg(QLatin1String(voice)))).object();
    const QJsonObject t = style.value(QStringLiteral("style_ttl")).toObject();
    const QJsonObject d = style.value(QStringLiteral("style_dp")).toObject();
    // The dimensions come from F1 alone. Three of them are required because the header below reads
    // positions 1 and 2.
    if (first) {
      ttlDims = t.value(QStringLiteral("dims")).toArray();
      dpDims = d.value(QStringLiteral("dims")).toArray();
      if (ttlDims.size() < 3 || dpDims.size() < 3) throw VoicePackError("Invalid voice style");
      first = false;
    }
    flattenNumbers(t.value(QStringLiteral("data")), ttl);
    flattenNumbers(d.value(QStringLiteral("data")), dp);
  }
  // The file starts with six 64-bit integers, 48 bytes in all, followed by all style_ttl floats
  // and then all style_dp floats. Dims of [1, 2, 3] give 10, 2, 3 in the header, so voice n begins
  // at float n * 6 of its block.
  QByteArray voiceBytes;
  appendInt64(voiceBytes, 10);
  appendInt64(voiceBytes, ttlDims.at(1).toInteger());
  appendInt64(voiceBytes, ttlDims.at(2).toInteger());
  appendInt64(voiceBytes, 10);
  appendInt64(voiceBytes, dpDims.at(1).toInteger());
  appendInt64(voiceBytes, dpDims.at(2).toInteger());
  appendFloats(voiceBytes, ttl);
  appendFloats(voiceBytes, dp);
  writeWhole(joinedPath(folder, QStringLiteral("voice.bin")), voiceBytes);
}

}  // namespace tarvene
