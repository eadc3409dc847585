#pragma once
// What every importer fuzz target shares: the input as text or as a file, and
// the rule that a refusal (an exception the importer throws on purpose) is a
// good answer while a crash, a hang or a memory blow-up is a finding.
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringDecoder>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

namespace tarvene::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QString textOf(const uint8_t* data, size_t size) { return QString::fromUtf8(bytesOf(data, size)); }

// A file of the input in this process's own scratch folder.
inline QString fileOf(const uint8_t* data, size_t size, const char* name) {
  static const QString dir = [] {
    const QString d = QDir::tempPath() + QStringLiteral("/tarvene-fuzz-") + QString::number(::getpid());
    QDir().mkpath(d);
    return d;
  }();
  const QString path = dir + QLatin1Char('/') + QString::fromLatin1(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytesOf(data, size));
  return path;
}

// The input as the file of that name in the folder.
inline void writeInputAs(const QString& path, const uint8_t* data, size_t size) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytesOf(data, size));
}

// Copies the file a seed writer made to where it was asked for, and ends the process.
[[noreturn]] inline void exitWithSeed(const QString& made, const char* asked) {
  std::exit(QFile::copy(made, QString::fromLocal8Bit(asked)) ? 0 : 1);
}

// An empty folder of that name in the scratch folder, emptied again on every call.
inline QString emptyFolder(const char* name) {
  const QString folder = QFileInfo(fileOf(nullptr, 0, "unused")).absolutePath() + QLatin1Char('/') + QString::fromLatin1(name);
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  return folder;
}

template <typename Fn>
void refusalsAreFine(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception&) {
  }
}

}  // namespace tarvene::fuzz
