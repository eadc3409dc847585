#pragma once
// Reading a file the user picked, or one the program opens as a module, without
// trusting what lies at the path: a FIFO would block the reader forever, a
// device or a symlink to /dev/zero would never end, and a file may grow between
// a size check and the read.
#include <QByteArray>
#include <QString>

namespace tarvene {

// Whether the path, symlinks resolved, names a regular file (not a directory,
// FIFO, socket or device).
bool isRegularFile(const QString& path);

struct BoundedRead {
  enum class Outcome { read, notRegular, tooLarge, unreadable };
  Outcome outcome = Outcome::unreadable;
  QByteArray bytes;  // the whole file when outcome is read
  QString error;     // the system's reason when unreadable
  bool ok() const { return outcome == Outcome::read; }
};

// Opens the path without blocking, checks on the open descriptor that it is a
// regular file, and reads at most limit + 1 bytes: a file over the limit (or
// one that grew past it while read) is tooLarge, whatever its size said.
BoundedRead readBoundedFile(const QString& path, qint64 limit);

}  // namespace tarvene
