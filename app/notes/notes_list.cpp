#include "notes/notes_list.h"

#include <algorithm>
#include <unordered_set>

#include "core/text_excerpt.h"
#include "notes/note_links.h"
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

namespace {

// Title and body are scanned apart: the "\n" between them starts and ends no tag.
QStringList tagsOfNote(std::string_view title, std::string_view body) {
  QStringList tags = extractNoteTagsUtf8(title);
  for (const QString& tag : extractNoteTagsUtf8(body))
    if (!tags.contains(tag)) tags.append(tag);
  return tags;
}

// The list's order: latest updated first, then the later row.
bool newer(const NoteSummary& a, const NoteSummary& b) {
  if (a.updated != b.updated) return a.updated > b.updated;
  return a.id > b.id;
}

}  // namespace

NotesListModel::NotesListModel(QObject* parent) : QAbstractListModel(parent) {}

void NotesListModel::reload(UserDatabase* db) {
  beginResetModel();
  db_ = db;
  all_.clear();
  shown_.clear();
  counts_.clear();
  texts_.clear();
  tagOrder_.reset();
  if (db_) {
    db_->readNoteTexts([this](qint64 id, std::string_view title, std::string_view body) { keepText(id, title, body); });
    const std::unordered_map<qint64, int> links = db_->noteLinkCounts();
    for (NoteSummary& note : db_->listNoteSummaries(std::nullopt, tagsOfNote)) {
      if (const auto it = links.find(note.id); it != links.end()) note.links = it->second;
      count(note, 1);
      all_.push_back(std::make_shared<const NoteSummary>(std::move(note)));
    }
  }
  if (tag_ && !counts_.contains(*tag_)) tag_.reset();
  refilter();
  endResetModel();
  Q_EMIT tagsChanged();
}

void NotesListModel::setFilter(const QString& search, const std::optional<QString>& tag) {
  beginResetModel();
  search_ = search.trimmed();
  searchUtf8_ = search_.toStdString();
  tag_ = tag && counts_.contains(*tag) ? tag : std::nullopt;
  refilter();
  endResetModel();
}

void NotesListModel::refilter() {
  shown_.clear();
  if (search_.isEmpty() && !tag_) {
    shown_ = all_;
    return;
  }
  for (const Entry& note : all_)
    if (passes(*note)) shown_.push_back(note);
}

void NotesListModel::keepText(qint64 id, std::string_view title, std::string_view body) {
  texts_[id] = Text{std::string(title), std::string(body)};
}

bool NotesListModel::holdsSearch(const NoteSummary& note) const {
  if (search_.isEmpty()) return true;
  // A search of the UTF-8 bytes instead of a comparison at every character: a
  // valid needle begins and ends on character boundaries, so a match of the
  // bytes is a match of the characters.
  const auto it = texts_.find(note.id);
  return it != texts_.end() && (it->second.title.find(searchUtf8_) != std::string::npos ||
                                it->second.body.find(searchUtf8_) != std::string::npos);
}

bool NotesListModel::passes(const NoteSummary& note) const {
  return (!tag_ || note.tags.contains(*tag_)) && holdsSearch(note);
}

void NotesListModel::count(const NoteSummary& note, int by) {
  for (const QString& tag : note.tags) {
    int& n = counts_[tag];
    n += by;
    if (n <= 0) counts_.erase(tag);
  }
}

void NotesListModel::noteChanged(const QString& uid) {
  if (!db_) return;
  std::optional<NoteSummary> fresh = db_->noteSummaryByUid(uid, tagsOfNote);
  const auto inAll = std::find_if(all_.begin(), all_.end(), [&](const Entry& e) { return e->uid == uid; });
  if (inAll != all_.end()) texts_.erase((*inAll)->id);
  if (fresh)
    db_->readNoteTexts([this](qint64 id, std::string_view title, std::string_view body) { keepText(id, title, body); },
                       fresh->id);
  const int oldRow = rowOf(uid);
  bool tagsMoved = false;
  if (inAll != all_.end()) {
    tagsMoved = !(*inAll)->tags.isEmpty();
    count(**inAll, -1);
    all_.erase(inAll);
  }
  Entry entry;
  if (fresh) {
    tagsMoved = tagsMoved || !fresh->tags.isEmpty();
    count(*fresh, 1);
    entry = std::make_shared<const NoteSummary>(std::move(*fresh));
    all_.insert(std::lower_bound(all_.begin(), all_.end(), entry,
                                 [](const Entry& a, const Entry& b) { return newer(*a, *b); }),
                entry);
  }
  if (tagsMoved) tagOrder_.reset();
  if (tag_ && !counts_.contains(*tag_)) {
    // The chosen tag went with this note: every note shows again.
    beginResetModel();
    tag_.reset();
    refilter();
    endResetModel();
    Q_EMIT tagsChanged();
    return;
  }
  const bool show = entry && passes(*entry);
  int newRow = -1;
  if (show) {
    // Where it goes among the others shown (the list is in order, its old row included).
    newRow = int(std::lower_bound(shown_.begin(), shown_.end(), entry,
                                  [](const Entry& a, const Entry& b) { return newer(*a, *b); }) -
                 shown_.begin());
    if (oldRow >= 0 && oldRow < newRow) --newRow;
  }
  if (oldRow >= 0 && newRow == oldRow) {
    shown_[size_t(oldRow)] = entry;
    Q_EMIT dataChanged(index(oldRow), index(oldRow));
  } else {
    if (oldRow >= 0) {
      beginRemoveRows({}, oldRow, oldRow);
      shown_.erase(shown_.begin() + oldRow);
      endRemoveRows();
    }
    if (newRow >= 0) {
      beginInsertRows({}, newRow, newRow);
      shown_.insert(shown_.begin() + newRow, entry);
      endInsertRows();
    }
  }
  if (tagsMoved) Q_EMIT tagsChanged();
}

int NotesListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

QVariant NotesListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(shown_.size())) return {};
  const NoteSummary& note = *shown_[size_t(index.row())];
  if (role == Qt::DisplayRole) return noteDisplayTitle(note);
  if (role == uidRole) return note.uid;
  return {};
}

int NotesListModel::rowOf(const QString& uid) const {
  for (size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i]->uid == uid) return int(i);
  return -1;
}

const std::vector<std::pair<QString, int>>& NotesListModel::tags() const {
  if (!tagOrder_) {
    // The counts are kept as notes change; only the order of the chips is worked out here, in memory.
    std::vector<std::pair<QString, int>> order;
    std::unordered_set<QString> seen;
    for (const Entry& note : all_)
      for (const QString& tag : note->tags)
        if (seen.insert(tag).second) order.emplace_back(tag, counts_.at(tag));
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    tagOrder_ = std::move(order);
  }
  return *tagOrder_;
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
