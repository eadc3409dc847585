#pragma once
// Identity and time of user records. Every synced record has a uid of 16
// lower-case hexadecimal digits; times are stored as ISO-8601 texts of local
// time without a zone designator, the form every device reads and writes.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace tarvene {

// 16 lower-case hexadecimal digits from 8 bytes of the secure random source.
QString newRecordUid();

// The current local time from the process-wide clock.
QDateTime recordNow();

// YYYY-MM-DDTHH:MM:SS.mmm in local time; a UTC time (read from a text with "Z")
// keeps its trailing "Z".
QString formatDateTime(const QDateTime& time);
// Reads an ISO-8601 date-time, with or without "-" and ":", a "T" or a blank
// before the time, a fraction after "." or ",", and an optional zone ("Z" or
// ±hh, ±hhmm, ±hh:mm). Out-of-range fields roll over (02-30 is 03-02). A text
// without a zone is local time. Throws FormatError.
QDateTime parseDateTime(const QString& text);
// The same, giving none for an unreadable text.
std::optional<QDateTime> tryParseDateTime(const QString& text);

// 1970-01-01 00:00 local time: the time of an incoming record that has none.
QDateTime epochDefault();

// The local date of a time as yyyy-mm-dd.
QString formatIsoDate(const QDateTime& time);
QString formatIsoDate(const QDate& date);
// True for a real calendar date written as yyyy-mm-dd (2026-02-30 is not).
bool isValidDayKey(const QString& text);

}  // namespace tarvene
