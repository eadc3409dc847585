#pragma once
// The user records in the export document's JSON form. Only the export, the
// import and the records themselves include this (and with it the JSON parser).
#include <nlohmann/json.hpp>

#include "userdb/annotation_records.h"
#include "userdb/learning_records.h"
#include "userdb/note_records.h"

namespace tarvene {

// The export object: "uid", "b", "c", "v", "color", "text", "created", "updated".
nlohmann::ordered_json stickyToJson(const Sticky& sticky);
// The export object: "uid", "b", "c", "v", "color", "width", "marker" (only when
// set), "points" (the point text), "created".
nlohmann::ordered_json inkStrokeToJson(const InkStroke& stroke);

// "id", "color", "text", "x", "y".
nlohmann::ordered_json noteStickyToJson(const NoteSticky& sticky);
// Missing members take their defaults (a fresh id); x is clamped to 0–1 and y to
// 0–100,000. A member of the wrong type is a TypeError.
NoteSticky parseNoteSticky(const nlohmann::json& object);

// "date", "language", "bank_version", "words", "sentence", "meaning", "ref".
nlohmann::ordered_json dailyLessonToJson(const DailyLesson& lesson);
// TypeError for a member of the wrong type; FormatError "Invalid daily lesson"
// when the lesson breaks a rule (7 distinct words, a real date, lengths, ref).
DailyLesson parseDailyLesson(const nlohmann::json& object);

}  // namespace tarvene
