#include "notes/notes_list.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>

#include "userdb/user_database.h"

namespace tarvene {

QStringList extractNoteTags(const QString& text) {
  static const QRegularExpression tag(QStringLiteral(R"((?<![\p{L}\p{N}_#&])#([\p{L}\p{N}_]+))"),
                                      QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
  QStringList tags;
  for (auto it = tag.globalMatch(text); it.hasNext();) {
    const QString name = it.next().captured(1);
    if (number.match(name).hasMatch() || tags.contains(name)) continue;
    tags.append(name);
  }
  return tags;
}

QStringList noteTags(const Note& note) { return extractNoteTags(note.title + QLatin1Char('\n') + note.body); }

NotesListing buildNotesListing(UserDatabase& db, const QString& search, const std::optional<QString>& selectedTag) {
  NotesListing listing;
  std::map<QString, int> counts;
  std::vector<QString> firstSeen;
  std::vector<Note> all = db.listNotes();
  for (const Note& note : all) {
    for (const QString& tag : noteTags(note)) {
      if (counts[tag]++ == 0) firstSeen.push_back(tag);
    }
  }
  // Equal counts keep the order in which the newest notes first name them.
  for (const QString& tag : firstSeen) listing.tags.emplace_back(tag, counts[tag]);
  std::stable_sort(listing.tags.begin(), listing.tags.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (selectedTag && counts.contains(*selectedTag)) listing.selectedTag = selectedTag;

  const QString trimmed = search.trimmed();
  // Without a search every note shows: the list already read serves.
  std::vector<Note> found = trimmed.isEmpty() ? std::move(all) : db.listNotes(trimmed);
  if (!listing.selectedTag) {
    listing.shown = std::move(found);
  } else {
    for (Note& note : found)
      if (noteTags(note).contains(*listing.selectedTag)) listing.shown.push_back(std::move(note));
  }
  return listing;
}

QString notePreview(const Note& note) {
  const QString body = note.body.trimmed();
  if (!note.title.trimmed().isEmpty()) return QString(body).replace(QLatin1Char('\n'), QLatin1Char(' '));
  QStringList lines = body.split(QLatin1Char('\n'));
  lines.removeFirst();
  return lines.join(QLatin1Char(' '));
}

}  // namespace tarvene
