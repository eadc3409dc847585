/*
 * Makes, reads and writes notes, their look and the stickies on their pages, and filters incoming
 * rich bodies. The look is kept as JSON text: noteLookToJson writes it and parseNoteLook reads it
 * leniently, so a damaged look falls back to the default without costing the note. The member
 * helpers throw TypeError for a wrong type; parseNoteLook catches it, but a direct caller of
 * parseNoteSticky receives it. The rich body is carried as text and decoded only in
 * sanitizeRichBody.
 */
#include "userdb/note_records.h"

#include <algorithm>

#include "userdb/record_time.h"
#include "userdb/records_json.h"
#include "userdb/row_values.h"
#include "userdb/user_errors.h"
#include "core/json_depth.h"

namespace tarvene {

namespace {

// A new NotePaper value must be added here as well, or notePaperByName would read its name back as
// lined.
constexpr std::array kPapers{NotePaper::plain, NotePaper::lined, NotePaper::legal,     NotePaper::grid,
                             NotePaper::dots,  NotePaper::kraft, NotePaper::blackboard};

// Null and absent members count as missing; any other type than the one asked is a TypeError.
const nlohmann::json* jsonMember(const nlohmann::json& object, const char* name) {
  // The returned pointer refers into object, so it holds only while that object lives unchanged.
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<QString> textMember(const nlohmann::json& object, const char* name) {
  const auto* v = jsonMember(object, name);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw TypeError(std::string(name) + " is not a text");
  return QString::fromStdString(v->get<std::string>());
}

std::optional<double> numberMember(const nlohmann::json& object, const char* name) {
  const auto* v = jsonMember(object, name);
  if (!v) return std::nullopt;
  // Whole numbers pass too: 17 is read as 17.0.
  if (!v->is_number()) throw TypeError(std::string(name) + " is not a number");
  return v->get<double>();
}

}  // namespace

QString notePaperName(NotePaper paper) {
  switch (paper) {
    case NotePaper::plain: return QStringLiteral("plain");
    case NotePaper::lined: return QStringLiteral("lined");
    case NotePaper::legal: return QStringLiteral("legal");
    case NotePaper::grid: return QStringLiteral("grid");
    case NotePaper::dots: return QStringLiteral("dots");
    case NotePaper::kraft: return QStringLiteral("kraft");
    case NotePaper::blackboard: return QStringLiteral("blackboard");
  }
  return {};
}

NotePaper notePaperByName(const std::optional<QString>& name) {
  // The match is exact, case included, so "Grid" gives lined.
  if (name)
    for (const auto p : kPapers)
      if (notePaperName(p) == *name) return p;
  return NotePaper::lined;
}

// x and y are taken as given; only parseNoteSticky clamps them.
NoteSticky initNoteSticky(StickyColor color, double y, std::optional<QString> id, QString text, double x) {
  return NoteSticky{id ? *id : newRecordUid(), color, std::move(text), x, y};
}

nlohmann::ordered_json noteStickyToJson(const NoteSticky& s) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["id"] = s.id.toStdString();
  o["color"] = stickyColorName(s.color).toStdString();
  o["text"] = s.text.toStdString();
  o["x"] = s.x;
  o["y"] = s.y;
  return o;
}

NoteSticky parseNoteSticky(const nlohmann::json& object) {
  if (!object.is_object()) throw TypeError("note sticky is not an object");
  NoteSticky s;
  s.id = textMember(object, "id").value_or(QString());
  // A sticky stored without an id gets a new one at each reading, so two reads of the same text do
  // not compare equal.
  if (s.id.isNull()) s.id = newRecordUid();
  const auto* color = jsonMember(object, "color");
  // A mistyped colour is forgiven, unlike the other members: a color of 3 gives yellow, while a
  // text of 3 throws TypeError.
  s.color = color && color->is_string() ? stickyColorByName(QString::fromStdString(color->get<std::string>()))
                                        : StickyColor::yellow;
  s.text = textMember(object, "text").value_or(QString(""));
  // Out-of-range positions are moved to the nearest limit: x = 1.4 becomes 1.0 and y = -5 becomes
  // 0.
  s.x = std::clamp(numberMember(object, "x").value_or(0.6), 0.0, 1.0);
  s.y = std::clamp(numberMember(object, "y").value_or(24.0), 0.0, 100000.0);
  return s;
}

QString noteLookToJson(const NoteLook& look) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  o["paper"] = notePaperName(look.paper).toStdString();
  // Leaving out a missing font or an empty sticky list loses nothing, since parseNoteLook reads an
  // absent member as just that.
  if (look.font) o["font"] = look.font->toStdString();
  o["size"] = look.size;
  o["lineSpacing"] = look.lineSpacing;
  if (!look.stickies.empty()) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& s : look.stickies) list.push_back(noteStickyToJson(s));
    o["stickies"] = std::move(list);
  }
  return QString::fromStdString(o.dump());
}

NoteLook parseNoteLook(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return {};
  try {
    const auto o = parseJsonWithin(text->toStdString());
    if (!o.is_object()) return {};
    NoteLook look;
    look.paper = notePaperByName(textMember(o, "paper"));
    look.font = textMember(o, "font");
    // The fallbacks here and below repeat the defaults of NoteLook and must stay equal to them.
    // Given values are clamped: a size of 60 becomes 48, one of 4 becomes 10.
    look.size = std::clamp(numberMember(o, "size").value_or(17.0), 10.0, 48.0);
    look.lineSpacing = std::clamp(numberMember(o, "lineSpacing").value_or(1.7), 1.3, 2.5);
    if (const auto* list = jsonMember(o, "stickies")) {
      // A wrong type here, or a sticky object with a mistyped member, gives up the whole look,
      // paper and font included. A list element that is not an object is merely skipped.
      if (!list->is_array()) return {};
      for (const auto& s : *list)
        if (s.is_object()) look.stickies.push_back(parseNoteSticky(s));
    }
    return look;
  } catch (const nlohmann::json::exception&) {
  } catch (const TypeError&) {
  }
  // Both handlers end here. The half-filled look was local to the try block, so none of it is
  // returned.
  return {};
}

Note initNote() {
  Note n;
  n.uid = newRecordUid();
  n.title = QString("");
  n.body = QString("");
  n.created = n.updated = recordNow();
  return n;
}

Note parseNoteRow(const db::Statement& row) {
  Note n;
  n.id = rows::optInt(row, "id");
  n.uid = rows::text(row, "uid");
  n.title = rows::text(row, "title");
  n.body = rows::text(row, "body");
  n.rich = rows::optText(row, "rich");
  n.look = parseNoteLook(rows::optText(row, "look"));
  n.created = rows::time(row, "created");
  n.updated = rows::time(row, "updated");
  return n;
}

bool isBlankNote(const Note& note) {
  if (!note.title.trimmed().isEmpty() || !note.body.trimmed().isEmpty() || !note.look.stickies.empty()) return false;
  if (!note.rich) return true;
  // An embed may leave no words in the title or plain body, so its marker is searched for in the
  // raw rich text, without decoding it. A note holding only a picture is therefore not blank.
  for (const char* embed : {"tarvene-img:", "tarvene-shape", "tarvene-table"})
    if (note.rich->contains(QLatin1String(embed))) return false;
  return true;
}

std::optional<QString> sanitizeRichBody(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  nlohmann::ordered_json ops;
  try {
    ops = parseJsonWithin<nlohmann::ordered_json>(text->toStdString());
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  // The result is the same as for a note without a rich body, so a caller cannot tell the two
  // apart.
  if (!ops.is_array()) return std::nullopt;

  // Limits the length of the whole data: text, prefix included, not the decoded image; 524288
  // Base64 characters hold at most 393216 bytes.
  constexpr qsizetype kMaxDataImage = 524288;
  // Text inserts, operations without an insert and embeds of other kinds pass. Video is tested
  // first, so an insert with both a video and an acceptable image is dropped. An image given by a
  // web address is dropped too.
  auto keep = [](const nlohmann::ordered_json& op) {
    if (!op.is_object()) return false;
    const auto insert = op.find("insert");
    if (insert == op.end() || !insert->is_object()) return true;
    if (insert->contains("video")) return false;
    const auto image = insert->find("image");
    if (image == insert->end()) return true;
    if (!image->is_string()) return false;
    const QString src = QString::fromStdString(image->get<std::string>());
    return src.startsWith(QLatin1String("tarvene-img:")) ||
           (src.startsWith(QLatin1String("data:image/")) && src.size() <= kMaxDataImage);
  };

  auto kept = nlohmann::ordered_json::array();
  for (const auto& op : ops)
    if (keep(op)) kept.push_back(op);
  // Nothing was dropped, so the text goes back exactly as it came, without being written anew.
  if (kept.size() == ops.size()) return text;

  const auto endsLine = [](const nlohmann::ordered_json& op) {
    const auto insert = op.find("insert");
    // The test for empty must precede back(), which is undefined on an empty string. If a video is
    // dropped after "a", the list no longer ends a line and gets one more insert; after "a\n" it
    // stays as it is.
    return insert != op.end() && insert->is_string() && !insert->get<std::string>().empty() &&
           insert->get<std::string>().back() == '\n';
  };
  // A rich-text document must end with a line break.
  if (kept.empty() || !endsLine(kept.back())) kept.push_back(nlohmann::ordered_json{{"insert", "\n"}});
  // With the replace handler, invalid UTF-8 is written as the replacement character; the default
  // handler would throw.
  return QString::fromStdString(kept.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QByteArray base64ToBytes(const QString& text) {
  auto result = QByteArray::fromBase64Encoding(text.toLatin1(),
                                               QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  // The decoder alone can accept text whose fill is missing, hence the length test: "TQ==" gives
  // one byte, while "TQ" is refused for its length of 2.
  if (!result || text.size() % 4 != 0) throw FormatError("Invalid base64 data");
  return *result;
}

QString bytesToBase64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

}  // namespace tarvene
