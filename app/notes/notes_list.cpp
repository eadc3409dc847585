#include "notes/notes_list.h"

#include <algorithm>
#include <map>

#include "userdb/user_database.h"

namespace tarvene {

namespace {

// \p{L}, \p{N} or "_": what a tag is made of.
bool isTagCharacter(char32_t c) { return c == U'_' || QChar::isLetterOrNumber(c); }

char32_t codePointAt(const QString& text, qsizetype i, qsizetype* length) {
  const QChar c = text.at(i);
  if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
    *length = 2;
    return QChar::surrogateToUcs4(c, text.at(i + 1));
  }
  *length = 1;
  return c.unicode();
}

char32_t codePointBefore(const QString& text, qsizetype i) {
  if (i <= 0) return 0;
  const QChar c = text.at(i - 1);
  if (c.isLowSurrogate() && i >= 2 && text.at(i - 2).isHighSurrogate())
    return QChar::surrogateToUcs4(text.at(i - 2), c);
  return c.unicode();
}

}  // namespace

QStringList extractNoteTags(const QString& text) {
  // A scan instead of a regular expression: the notes page runs this over
  // every note at each keystroke.
  QStringList tags;
  for (qsizetype at = text.indexOf(QLatin1Char('#')); at >= 0; at = text.indexOf(QLatin1Char('#'), at + 1)) {
    const char32_t before = codePointBefore(text, at);
    if (before == U'#' || before == U'&' || (before && isTagCharacter(before))) continue;
    qsizetype end = at + 1, length = 0;
    bool digitsOnly = true;
    while (end < text.size()) {
      const char32_t c = codePointAt(text, end, &length);
      if (!isTagCharacter(c)) break;
      digitsOnly = digitsOnly && c >= U'0' && c <= U'9';
      end += length;
    }
    if (end == at + 1) continue;
    const QString name = text.mid(at + 1, end - at - 1);
    if (!digitsOnly && !tags.contains(name)) tags.append(name);
    at = end - 1;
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
