/*
 * Turns prayers into what is shown or printed, keeping no state between calls. buildPrayerListing
 * drives the list: it collects the categories of the chosen group, drops a category filter that no
 * longer fits, passes each prayer through prayerMatchesFilters and sorts last. Card subtitles,
 * print columns and the first language walk prayerLanguages(), so its order decides theirs. The
 * text import hands back a whole file or throws a message ready to display.
 */
#include "notes/prayer_forms.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <stdexcept>

#include "core/text_excerpt.h"
#include "core/l10n/localize.h"
#include "userdb/record_time.h"
#include "core/bounded_file.h"

namespace tarvene {

QString prayerGroupLabel(const QString& group) {
  if (group == u"season") return localize("절기 기도문");
  if (group == u"other") return localize("기타 기도문");
  return localize("상황별 기도문");
}

bool prayerMatchesFilters(const Prayer& p, const PrayerFilters& f) {
  if (f.group != u"all" && p.group != f.group) return false;
  if (f.favoritesOnly && !p.favorite) return false;
  // Only "all" and "answered" are told apart here, so another value acts as praying: with
  // "praying" the right side is false, and a prayer with answered = true is turned away.
  if (f.answer != u"all" && p.answered != (f.answer == u"answered")) return false;
  if (f.category && p.category != *f.category) return false;
  if (f.language != u"all" && prayerText(p, f.language).trimmed().isEmpty()) return false;
  const QString query = f.query.toLower().trimmed();
  if (query.isEmpty()) return true;
  QStringList parts{p.title, p.category};
  for (const auto& language : prayerLanguages()) parts << prayerText(p, language.code);
  parts << p.answerNote;
  // The parts are joined with line breaks so that a one-line query cannot match across the end of
  // one field and the start of the next.
  return parts.join(QLatin1Char('\n')).toLower().contains(query);
}

QStringList prayerCategoryChoices(const std::vector<Prayer>& all, const QString& group) {
  QStringList choices;
  for (const Prayer& p : all)
    if ((group == u"all" || p.group == group) && !p.category.isEmpty()) choices << p.category;
  std::sort(choices.begin(), choices.end());  // QString compares UTF-16 code units
  // std::unique removes only neighbouring duplicates, so the sort has to come first.
  choices.erase(std::unique(choices.begin(), choices.end()), choices.end());
  return choices;
}

PrayerListing buildPrayerListing(const std::vector<Prayer>& all, PrayerFilters& filters) {
  PrayerListing listing;
  listing.categories = prayerCategoryChoices(all, filters.group);
  // This must precede the filtering below. With a category left over from another group, no prayer
  // would match and the list would come out empty.
  if (filters.category && !listing.categories.contains(*filters.category)) filters.category.reset();
  for (const Prayer& p : all)
    if (prayerMatchesFilters(p, filters)) listing.shown.push_back(p);
  // Other order values keep the sequence of `all`. The stable sort also leaves prayers with equal
  // titles in that sequence.
  if (filters.order == u"title")
    std::stable_sort(listing.shown.begin(), listing.shown.end(),
                     [](const Prayer& a, const Prayer& b) { return a.title < b.title; });
  return listing;
}

QString prayerCardSubtitle(const Prayer& p) {
  QString first =
      (p.answered ? localize("응답받음") : localize("기도 중")) + QStringLiteral(" · ") + prayerGroupLabel(p.group);
  if (!p.category.isEmpty()) first += QStringLiteral(" · ") + textExcerpt(p.category);
  QStringList second;
  for (const auto& language : prayerLanguages())
    if (!QStringView(prayerText(p, language.code)).trimmed().isEmpty()) second << language.label;
  // `updated` counts microseconds and Qt takes milliseconds: 1500000 becomes 1500. The date is
  // then taken in local time, so it can differ from the UTC date around midnight.
  const QDateTime updated = QDateTime::fromMSecsSinceEpoch(p.updated / 1000, Qt::UTC);
  return first + QLatin1Char('\n') + second.join(QStringLiteral(" · ")) + QStringLiteral(" · ") +
         formatIsoDate(updated.toLocalTime());
}

QString initialPrayerLanguage(const Prayer& prayer) {
  for (const auto& language : prayerLanguages())
    if (!prayerText(prayer, language.code).isEmpty()) return language.code;
  return QStringLiteral("ko");
}

QStringList prayerCategorySuggestions(const QString& group) {
  QStringList sources;
  if (group == u"situation")
    sources = {QStringLiteral("감사"), QStringLiteral("가정"), QStringLiteral("치유"),
               QStringLiteral("위로"), QStringLiteral("예배"), QStringLiteral("중보")};
  else if (group == u"season")
    sources = {QStringLiteral("성탄절"), QStringLiteral("부활절"), QStringLiteral("사순절"),
               QStringLiteral("추수감사절"), QStringLiteral("새해")};
  // Groups without a branch above, such as "other", leave the sources empty and get no
  // suggestions.
  QStringList labels;
  for (const QString& source : sources) labels << localize(source);
  return labels;
}

PrintTable prayerPrintTable(const Prayer& form) {
  PrintTable table;
  QStringList row;
  for (const auto& language : prayerLanguages()) {
    const QString& text = prayerText(form, language.code);
    if (text.trimmed().isEmpty()) continue;
    table.headers << language.label;
    // Header and cell are added together, so the single row has exactly one cell for each header.
    row << text;
  }
  if (!row.isEmpty()) table.rows.push_back(row);
  table.description = prayerGroupLabel(form.group) + QStringLiteral(" · ") + form.category;
  table.title = form.title;
  table.footer = form.answerNote;
  return table;
}

QString readPrayerTextFile(const QString& path) {
  // A huge file would freeze the editor's text field; it is refused unread, and
  // a FIFO or a device is refused before it can block or run on.
  const BoundedRead read = readBoundedFile(path, kPrayerTextFileLimit);
  if (read.outcome == BoundedRead::Outcome::tooLarge)
    throw std::runtime_error(
        localize("파일이 너무 큽니다 (최대 {0}MB)", {QString::number(kPrayerTextFileLimit / (1024 * 1024))})
            .toStdString());
  if (read.outcome == BoundedRead::Outcome::notRegular)
    throw std::runtime_error(localize("일반 파일이 아닙니다").toStdString());
  if (!read.ok()) throw std::runtime_error(read.error.toStdString());
  const QByteArray& bytes = read.bytes;
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder.decode(bytes);
  // decode() converts only when its result is turned into a QString, so the error flag means
  // something only after that line. Invalid bytes become replacement characters instead of
  // stopping the conversion, hence the explicit check.
  if (decoder.hasError()) throw std::runtime_error(localize("UTF-8 텍스트 파일이 아닙니다").toStdString());
  return text;
}

}  // namespace tarvene
