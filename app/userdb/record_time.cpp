/*
 * Turns times into the text form the records store and reads such texts back. Reading has two
 * stages: a quick reader takes exactly the written form, and what it declines goes to a regular
 * expression whose fields are rolled over by arithmetic. The day-key check uses both directions,
 * accepting a text only if parsing and formatting give it back unchanged.
 */
#include "userdb/record_time.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <stdexcept>

#include "core/clock.h"
#include "core/crypto/crypto.h"
#include "userdb/user_errors.h"

namespace tarvene {

QString newRecordUid() { return crypto::randomHex(8); }

QDateTime recordNow() { return Clock::instance().now(); }

namespace {

QString padded(qint64 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// Years 0–9999 take four digits; others a sign and six, as ISO-8601's expanded form.
QString yearText(int year) {
  if (year >= 0 && year <= 9999) return padded(year, 4);
  if (year > -10000 && year < 0) return QLatin1Char('-') + padded(-year, 4);
  return (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + padded(std::abs(year), 6);
}

// Rounds towards minus infinity, where C++ division cuts towards zero: -1 by 12 is -1 here, not 0.
// Month counts before year 0 need this to land in the right year.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

QString formatDateTime(const QDateTime& time) {
  const bool utc = time.timeSpec() == Qt::UTC;
  // A time with a fixed offset or another zone is first converted to local time, since a text
  // without "Z" is read back as local.
  const QDateTime t = utc ? time : time.toLocalTime();
  const QDate d = t.date();
  const QTime c = t.time();
  QString out = yearText(d.year()) + QLatin1Char('-') + padded(d.month(), 2) + QLatin1Char('-') + padded(d.day(), 2) +
                QLatin1Char('T') + padded(c.hour(), 2) + QLatin1Char(':') + padded(c.minute(), 2) + QLatin1Char(':') +
                padded(c.second(), 2) + QLatin1Char('.') + padded(c.msec(), 3);
  if (utc) out += QLatin1Char('Z');
  return out;
}

namespace {

// The form formatDateTime writes ("2025-01-31T08:00:00.000", "Z" for UTC),
// read without the pattern: lists of thousands of records read a time a row.
// Anything else, or a field out of its range, is none here and left to the
// pattern, which also rolls such fields over.
std::optional<QDateTime> parseWrittenDateTime(const QString& text) {
  // 23 characters is the local form, 24 the one with "Z". The fixed positions read below rely on
  // this check.
  const qsizetype n = text.size();
  if (n != 23 && n != 24) return std::nullopt;
  const QChar* c = text.constData();
  if (n == 24 && c[23] != QLatin1Char('Z')) return std::nullopt;
  if (c[4] != QLatin1Char('-') || c[7] != QLatin1Char('-') || c[10] != QLatin1Char('T') || c[13] != QLatin1Char(':') ||
      c[16] != QLatin1Char(':') || c[19] != QLatin1Char('.'))
    return std::nullopt;
  // Gives -1 at the first character that is not a digit, which the range checks below then refuse.
  const auto digits = [c](int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i) {
      const char16_t d = c[i].unicode();
      if (d < u'0' || d > u'9') return -1;
      value = value * 10 + (d - u'0');
    }
    return value;
  };
  const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
  const int hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2), millis = digits(20, 3);
  if (year < 1 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59 || millis < 0)
    return std::nullopt;
  // The first of the month always exists, so it can be asked for the month's length. 2025-02-30
  // fails here, as 30 is more than 28, and the pattern rolls it over to 2025-03-02.
  const QDate date(year, month, 1);
  if (day > date.daysInMonth()) return std::nullopt;
  // As the pattern's reading builds it: the whole seconds, then the milliseconds added.
  return QDateTime(date.addDays(day - 1), QTime(hour, minute, second), n == 24 ? Qt::UTC : Qt::LocalTime)
      .addMSecs(millis);
}

}  // namespace

std::optional<QDateTime> tryParseDateTime(const QString& text) {
  if (auto written = parseWrittenDateTime(text)) return written;
  // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, and 9 to 11 the
  // offset's sign, hours and minutes. A zone is matched only after a time.
  static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
      R"(([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?)")));
  const auto m = pattern.match(text);
  if (!m.hasMatch()) return std::nullopt;
  // A group that took no part counts as 0, so a bare date means midnight.
  auto num = [&](int group) { return m.captured(group).isEmpty() ? 0 : m.captured(group).toLongLong(); };
  const qint64 year = num(1), month = num(2), day = num(3);
  const qint64 hour = num(4), minute = num(5), second = num(6);
  // Microseconds are read and cut to the milliseconds a time holds.
  qint64 millis = 0;
  // Padding on the right keeps the place value: "5" becomes 500 and "123456" becomes 123.
  if (!m.captured(7).isEmpty()) millis = (m.captured(7) + QStringLiteral("00")).left(3).toLongLong();

  // Month 13 is January of the next year, day 0 the last of the month before, and so on.
  const qint64 months = year * 12 + (month - 1);
  // For 2025-13, months is 2025 * 12 + 12 = 24312, so y is 2026 and mo is 1.
  const qint64 y = floorDiv(months, 12);
  const int mo = static_cast<int>(months - y * 12 + 1);
  // QDate has no year 0, so it is refused along with years of more than six digits.
  if (y < -999999 || y > 999999 || y == 0) return std::nullopt;
  QDate date = QDate(static_cast<int>(y), mo, 1).addDays(day - 1);
  const qint64 seconds = hour * 3600 + minute * 60 + second;
  // Whole days in the time move the date on: 25:30 is 91800 seconds, one day and 01:30.
  date = date.addDays(seconds / 86400);
  const QTime clock = QTime(0, 0).addSecs(static_cast<int>(seconds % 86400));
  if (!date.isValid()) return std::nullopt;

  const bool zoned = !m.captured(8).isEmpty();
  if (!zoned) return QDateTime(date, clock, Qt::LocalTime).addMSecs(millis);
  QDateTime utc = QDateTime(date, clock, Qt::UTC).addMSecs(millis);
  if (!m.captured(9).isEmpty()) {
    const qint64 offset = num(10) * 3600 + num(11) * 60;
    // A place ahead of UTC has the later clock, so a plus sign is subtracted: 08:00+09:00 is 23:00
    // UTC the day before.
    utc = utc.addSecs(m.captured(9) == QLatin1String("-") ? offset : -offset);
  }
  return utc;
}

QDateTime parseDateTime(const QString& text) {
  if (auto t = tryParseDateTime(text)) return *t;
  throw FormatError("Invalid date format: " + text.toStdString());
}

QDateTime epochDefault() { return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime); }

QString formatIsoDate(const QDate& date) {
  return padded(date.year(), 4) + QLatin1Char('-') + padded(date.month(), 2) + QLatin1Char('-') + padded(date.day(), 2);
}

QString formatIsoDate(const QDateTime& time) { return formatIsoDate(time.toLocalTime().date()); }

// The shape is tested first because the parser also takes other forms, such as 20260131. A
// rolled-over date then differs from its text and is refused.
bool isValidDayKey(const QString& text) {
  static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral(R"(\d{4}-\d{2}-\d{2})")));
  if (!shape.match(text).hasMatch()) return false;
  const auto time = tryParseDateTime(text);
  return time && formatIsoDate(*time) == text;
}

}  // namespace tarvene
