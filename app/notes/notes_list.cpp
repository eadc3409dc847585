#include "notes/notes_list.h"

#include <algorithm>
#include <map>

#include "core/text_excerpt.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

// \p{L}, \p{N} or "_": what a tag is made of.
bool isTagCharacter(char32_t c) { return c == U'_' || QChar::isLetterOrNumber(c); }

// The code point at `i` and its length in bytes; a broken sequence reads as
// one byte that is no letter.
char32_t codePointAt(std::string_view text, size_t i, size_t* length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  *length = 1;
  if (lead < 0x80) return lead;
  const size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (n == 0 || i + n > text.size()) return 0xFFFD;
  char32_t c = lead & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  *length = n;
  return c;
}

char32_t codePointBefore(std::string_view text, size_t i) {
  if (i == 0) return 0;
  size_t start = i - 1;
  while (start > 0 && i - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  size_t length = 0;
  const char32_t c = codePointAt(text, start, &length);
  return start + length == i ? c : 0xFFFD;
}

}  // namespace

QStringList extractNoteTagsUtf8(std::string_view text) {
  // A scan for "#" instead of a regular expression: the notes page runs this
  // over every note, long ones too, at each keystroke.
  QStringList tags;
  for (size_t at = text.find('#'); at != std::string_view::npos; at = text.find('#', at + 1)) {
    const char32_t before = codePointBefore(text, at);
    if (before == U'#' || before == U'&' || (before && isTagCharacter(before))) continue;
    size_t end = at + 1, length = 0;
    bool digitsOnly = true;
    while (end < text.size()) {
      const char32_t c = codePointAt(text, end, &length);
      if (!isTagCharacter(c)) break;
      digitsOnly = digitsOnly && c >= U'0' && c <= U'9';
      end += length;
    }
    if (end == at + 1) continue;
    const QString name = QString::fromUtf8(text.data() + at + 1, qsizetype(end - at - 1));
    if (!digitsOnly && !tags.contains(name)) tags.append(name);
    at = end - 1;
  }
  return tags;
}

QStringList extractNoteTags(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return extractNoteTagsUtf8(std::string_view(utf8.constData(), size_t(utf8.size())));
}

QStringList noteTags(const Note& note) { return extractNoteTags(note.title + QLatin1Char('\n') + note.body); }

NotesListing buildNotesListing(UserDatabase& db, const QString& search, const std::optional<QString>& selectedTag) {
  NotesListing listing;
  std::map<QString, int> counts;
  std::vector<QString> firstSeen;
  // Title and body are scanned apart: the "\n" between them starts and ends no tag.
  const UserDatabase::NoteTagReader tagsOf = [](std::string_view title, std::string_view body) {
    QStringList tags = extractNoteTagsUtf8(title);
    for (const QString& tag : extractNoteTagsUtf8(body))
      if (!tags.contains(tag)) tags.append(tag);
    return tags;
  };
  std::vector<NoteSummary> all = db.listNoteSummaries(std::nullopt, tagsOf);
  for (const NoteSummary& note : all) {
    for (const QString& tag : note.tags) {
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
  std::vector<NoteSummary> found =
      trimmed.isEmpty() ? std::move(all) : db.listNoteSummaries(trimmed, listing.selectedTag ? tagsOf : nullptr);
  if (!listing.selectedTag) {
    listing.shown = std::move(found);
  } else {
    for (NoteSummary& note : found)
      if (note.tags.contains(*listing.selectedTag)) listing.shown.push_back(std::move(note));
  }
  return listing;
}

namespace {

QString previewOf(const QString& title, QStringView body) {
  body = body.trimmed();
  if (title.trimmed().isEmpty()) {
    // The first line is the card's title.
    const qsizetype newline = body.indexOf(QLatin1Char('\n'));
    body = newline < 0 ? QStringView() : body.sliced(newline + 1);
  }
  return textExcerpt(body);
}

}  // namespace

QString notePreview(const Note& note) { return previewOf(note.title, note.body); }
QString notePreview(const NoteSummary& note) { return previewOf(note.title, note.bodyStart); }

}  // namespace tarvene
