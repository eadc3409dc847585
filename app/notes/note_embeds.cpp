/*
 * Reads table and shape data in whatever JSON form it arrives and turns a note into plain text.
 * embedDataMap brings the data to a map, parseTableCells makes a regular grid from it, and
 * embedPlainText writes either kind as text. notePlainText walks the ops and joins text inserts
 * with those results. noteBodiesOf derives the rich and the plain body from a single list of ops.
 */
#include "notes/note_embeds.h"

#include <QTextBoundaryFinder>
#include <algorithm>

#include "core/json_depth.h"

namespace tarvene {

using nlohmann::ordered_json;

namespace {

constexpr int kMaxRows = 12, kMaxColumns = 8, kMaxCellLength = 2000;

QString embedText(const std::string& text) { return QString::fromStdString(text); }

// A value's text form: a text as it is, anything else as its JSON (5 → "5", null → "null").
QString textForm(const ordered_json& value) {
  if (value.is_string()) return embedText(value.get<std::string>());
  // The replace handler matters: by default dump throws on text that is not valid UTF-8, while
  // here the bad bytes become replacement characters.
  return embedText(value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

QString embedTrimEnd(QString text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  text.truncate(end);
  return text;
}

}  // namespace

QString firstGraphemes(const QString& text, int count) {
  // A grapheme takes at least one UTF-16 unit, so a text with no more units than `count` has
  // nothing to cut and needs no finder.
  if (text.size() <= count) return text;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int seen = 0;
  qsizetype at = 0;
  while (seen < count) {
    const qsizetype next = finder.toNextBoundary();
    // The finder gives -1 past the end, which happens when many units form few graphemes: a letter
    // with a combining accent is two units but one grapheme. The text is then short enough whole.
    if (next < 0) return text;
    at = next;
    ++seen;
  }
  return text.left(at);
}

ordered_json embedDataMap(const ordered_json& data) {
  try {
    if (data.is_string()) {
      // Decoding may throw; the handler below turns a JSON exception into the empty map.
      auto decoded = parseJsonWithin<ordered_json>(data.get<std::string>());
      if (decoded.is_object()) return decoded;
      return ordered_json::object();
    }
    if (data.is_object()) return data;
  } catch (const ordered_json::exception&) {
  }
  return ordered_json::object();
}

std::vector<QStringList> parseTableCells(const ordered_json& data) {
  const ordered_json map = embedDataMap(data);
  const auto cells = map.find("cells");
  if (cells == map.end() || !cells->is_array() || cells->empty())
    return std::vector<QStringList>(3, QStringList{QString(), QString()});
  const auto& first = cells->front();
  // The first row sets the width for all rows: 20 cells give 8 columns, an empty row gives 1, and
  // a first element that is no array gives 2. Later rows are cut or filled with empty cells to
  // match.
  const int columns = first.is_array() ? std::clamp(static_cast<int>(first.size()), 1, kMaxColumns) : 2;
  std::vector<QStringList> rows;
  for (const auto& element : *cells) {
    // Rows after the twelfth are dropped.
    if (static_cast<int>(rows.size()) == kMaxRows) break;
    QStringList row;
    for (int j = 0; j < columns; ++j) {
      if (element.is_array() && j < static_cast<int>(element.size()))
        row << firstGraphemes(textForm(element[static_cast<size_t>(j)]), kMaxCellLength);
      else
        row << QString();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

QString embedPlainText(const std::string& type, const ordered_json& value) {
  if (type == "tarvene-table") {
    QStringList lines;
    for (const QStringList& row : parseTableCells(value)) lines << row.join(QLatin1Char('\t'));
    return lines.join(QLatin1Char('\n'));
  }
  if (type == "tarvene-shape") {
    const ordered_json map = embedDataMap(value);
    const auto text = map.find("text");
    if (text == map.end() || text->is_null()) return {};
    return textForm(*text);
  }
  return {};
}

QString notePlainText(const NoteOps& ops) {
  QString out;
  if (!ops.is_array()) return out;
  for (const auto& op : ops) {
    if (!op.is_object()) continue;
    const auto insert = op.find("insert");
    if (insert == op.end()) continue;
    if (insert->is_string()) {
      out += embedText(insert->get<std::string>());
    } else if (insert->is_object()) {
      // An insert gives the text of one embed at most, with the table looked up first. No line
      // break is added around it; breaks come from the text inserts beside it.
      for (const char* key : {"tarvene-table", "tarvene-shape"})
        if (const auto it = insert->find(key); it != insert->end()) {
          out += embedPlainText(key, *it);
          break;
        }
    }
  }
  return embedTrimEnd(std::move(out));
}

QString notePlainText(const QTextDocument& document) { return notePlainText(noteOpsFromDocument(document)); }

NoteBodies noteBodiesOf(const QTextDocument& document) {
  // Both bodies come from the same ops, so the stored plain text cannot describe another state
  // than the rich one.
  const NoteOps ops = noteOpsFromDocument(document);
  return {encodeNoteOps(ops), notePlainText(ops)};
}

}  // namespace tarvene
