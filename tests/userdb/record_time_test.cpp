/*
 * Fixes how times in user records are read and written. Reading is lenient: tryParseDateTime()
 * accepts several ISO forms and rolls out-of-range fields over, while formatDateTime() writes a
 * single form with milliseconds, ending in Z for UTC and without a zone for local time. Day keys
 * are held to a stricter rule. The helpers local() and utc() build the expected values, so the
 * tests do not depend on the machine's time zone setting.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <set>

#include "userdb/record_time.h"
#include "userdb/user_errors.h"

namespace tarvene {
namespace {

QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

struct ParseCase {
  const char* text;
  QDateTime expected;
  const char* written;  // formatDateTime of the result
};

TEST(RecordTime, ReadsTheIsoFormsAndWritesTheOneForm) {
  // An offset is subtracted to reach UTC: 09:30 at +09:00 is 00:30, and at -0130 it is 11:00.
  // Rolling over works through the fields together: 31 April at 24:00 is 1 May plus a day, so 2
  // May, and month 13 with 60 seconds is one minute past midnight on 1 January of the next year.
  const ParseCase cases[] = {
      {"2026-01-05T09:30:00.000", local(2026, 1, 5, 9, 30), "2026-01-05T09:30:00.000"},
      {"20260105T093000", local(2026, 1, 5, 9, 30), "2026-01-05T09:30:00.000"},
      {"2026-01-05 09:30", local(2026, 1, 5, 9, 30), "2026-01-05T09:30:00.000"},
      {"2026-01-05", local(2026, 1, 5), "2026-01-05T00:00:00.000"},
      {"2026-01-05T09", local(2026, 1, 5, 9), "2026-01-05T09:00:00.000"},
      // Microseconds are read; a time keeps milliseconds.
      {"2026-01-05T09:30:00.123456", local(2026, 1, 5, 9, 30, 0, 123), "2026-01-05T09:30:00.123"},
      {"2026-01-05T09:30:00,5", local(2026, 1, 5, 9, 30, 0, 500), "2026-01-05T09:30:00.500"},
      // A zone makes a UTC time, written back with "Z".
      {"2026-01-05T09:30:00Z", utc(2026, 1, 5, 9, 30), "2026-01-05T09:30:00.000Z"},
      {"2026-01-05T09:30:00+09:00", utc(2026, 1, 5, 0, 30), "2026-01-05T00:30:00.000Z"},
      {"2026-01-05T09:30:00-0130", utc(2026, 1, 5, 11, 0), "2026-01-05T11:00:00.000Z"},
      {"2026-01-05T09:30:00+09", utc(2026, 1, 5, 0, 30), "2026-01-05T00:30:00.000Z"},
      // Out-of-range fields roll over.
      {"2026-02-30", local(2026, 3, 2), "2026-03-02T00:00:00.000"},
      {"2026-01-05T24:00", local(2026, 1, 6), "2026-01-06T00:00:00.000"},
      {"2026-13-01", local(2027, 1, 1), "2027-01-01T00:00:00.000"},
      // The written form itself, at the edges of its fields, and its out-of-range
      // fields rolled over as in the other forms.
      {"2024-02-29T23:59:59.999", local(2024, 2, 29, 23, 59, 59, 999), "2024-02-29T23:59:59.999"},
      {"0001-01-01T00:00:00.000Z", utc(1, 1, 1), "0001-01-01T00:00:00.000Z"},
      {"2025-12-31T08:05:09.042Z", utc(2025, 12, 31, 8, 5, 9, 42), "2025-12-31T08:05:09.042Z"},
      {"2025-02-29T10:00:00.000", local(2025, 3, 1, 10), "2025-03-01T10:00:00.000"},
      {"2025-04-31T24:00:00.000Z", utc(2025, 5, 2), "2025-05-02T00:00:00.000Z"},
      {"2025-13-01T00:00:60.000", local(2026, 1, 1, 0, 1), "2026-01-01T00:01:00.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto t = tryParseDateTime(QString::fromLatin1(c.text));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(*t, c.expected);
    // QDateTime compares by moment, so on a machine set to UTC a local and a UTC time could be
    // equal. The time spec is therefore checked on its own, as it decides whether Z is written.
    EXPECT_EQ(t->timeSpec(), c.expected.timeSpec());
    EXPECT_EQ(formatDateTime(*t), QLatin1String(c.written));
  }
}

TEST(RecordTime, RejectsTextsThatAreNoTime) {
  // Lenient reading stops at the layout: fields need their full number of digits, and stray
  // characters before or after are refused, even a single space or newline. The last entries come
  // close to the written form, in case that form is read by a shorter path.
  for (const char* bad : {"", "yesterday", "2026-1-5", "2026-01-05T9:30", "2026-01-05X", "2026-01-05T09:30Q",
                          " 2026-01-05", "2026-01-05\n", "2026-01-05T09:30:00.00x", "2026-01-05T09:30:00.000Q",
                          "2026-01-0xT09:30:00.000"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(tryParseDateTime(QString::fromLatin1(bad)).has_value());
    EXPECT_THROW(parseDateTime(QString::fromLatin1(bad)), FormatError);
  }
}

TEST(RecordTime, WritesLocalTimeWithoutZone) {
  EXPECT_EQ(formatDateTime(local(2026, 1, 5, 9, 5, 7, 42)), "2026-01-05T09:05:07.042");
  // A time in another representation is written as local time.
  EXPECT_EQ(formatDateTime(local(2026, 1, 5, 9).toOffsetFromUtc(3600 * 5)), "2026-01-05T09:00:00.000");
  // Years are padded to four digits, so the texts keep their length and sort in order of time.
  EXPECT_EQ(formatDateTime(local(5, 3, 4)), "0005-03-04T00:00:00.000");
  // The default is midnight of 1 January 1970 in local time, hence no Z.
  EXPECT_EQ(formatDateTime(epochDefault()), "1970-01-01T00:00:00.000");
}

TEST(RecordTime, DayKeys) {
  EXPECT_EQ(formatIsoDate(QDate(2026, 1, 5)), "2026-01-05");
  EXPECT_EQ(formatIsoDate(local(2026, 12, 31, 23, 59)), "2026-12-31");
  // Nothing rolls over here: 2026-02-30 reads as 2 March in tryParseDateTime() but is no day key.
  // The compact 20260105 is refused too, so a day has just one spelling as a key.
  const std::pair<const char*, bool> cases[] = {
      {"2026-01-05", true}, {"2024-02-29", true}, {"2026-02-29", false},       {"2026-02-30", false},
      {"2026-1-05", false}, {"20260105", false},  {"2026-01-05T00:00", false}, {"", false},
  };
  for (const auto& [key, valid] : cases) EXPECT_EQ(isValidDayKey(QString::fromLatin1(key)), valid) << key;
}

TEST(RecordTime, RecordUidsAreSixteenLowerHexDigits) {
  // The pattern is anchored because match() would otherwise be content with sixteen hex digits
  // somewhere inside a longer text.
  static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{16}")));
  std::set<QString> seen;
  for (int i = 0; i < 2000; ++i) {
    const QString uid = newRecordUid();
    ASSERT_TRUE(shape.match(uid).hasMatch()) << uid.toStdString();
    seen.insert(uid);
  }
  EXPECT_EQ(seen.size(), 2000u);
}

}  // namespace
}  // namespace tarvene
