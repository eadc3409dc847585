/*
 * Copies a stored attachment into a private folder and hands the finished file to the URL launcher
 * and, independently of that, checks a typed sermon date by its shape and by the calendar.
 */
#include "notes/sermons/sermon_attachments.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <stdexcept>

#include "core/file_write.h"
#include "core/platform/plugins.h"
#include "userdb/record_time.h"
#include "userdb/user_errors.h"

namespace tarvene {

QString privateAttachmentFolder() { return privateRuntimeFolder(QStringLiteral("sermon-attachments")); }

bool openSermonAttachment(SermonStore& store, const SermonFile& file) {
  const auto bytes = store.readSermonFileData(file.uid);
  if (!bytes) return false;
  if (!isSermonDocument(file.name)) throw FormatError("Unsupported file");
  // Hashing turns any uid into 64 hex digits, so no character of it can act as a path separator in
  // the file name.
  const QString digest =
      QString::fromLatin1(QCryptographicHash::hash(file.uid.toUtf8(), QCryptographicHash::Sha256).toHex());
  const QString path = QDir(privateAttachmentFolder()).filePath(digest + u'.' + fileExtensionOf(file.name));
  // QSaveFile replaces an earlier copy only at commit, so a failed write leaves that copy whole.
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit())
    throw std::runtime_error("Cannot write the attachment");
  const auto& launcher = platform::plugins().urls;
  if (!launcher || !launcher->openUrl(QUrl::fromLocalFile(path))) throw std::runtime_error("No document viewer");
  return true;
}

bool isValidSermonDate(const QString& text) {
  static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
  const QString t = text.trimmed();
  if (!shape.match(t).hasMatch()) return false;
  // Year 0 has no calendar date here: Qt's calendar has no year 0.
  const QDate date = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
  // The right shape is not enough: 2023-02-29 passes the pattern but gives an invalid QDate.
  return date.isValid() && date.year() >= 1 && formatIsoDate(date) == t;
}

}  // namespace tarvene
