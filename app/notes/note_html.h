#pragma once
// A note as a self-contained web page: the body converted from its rich form,
// the page around it with the paper's colours and the note's stickies, and the
// file name it is saved under. Every text is escaped and style values get in
// only through whole-string patterns, so nothing in a note (or in a synced note
// from elsewhere) can add markup, a script or a style of its own.
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "userdb/note_records.h"

namespace tarvene {

class AppController;
class UserDatabase;

// The text escaped as escapeHtmlText does ("&", "<", ">"), and the double quote too; nothing else.
QString escapeNoteAttribute(const QString& text);

// A number above 0 and below 2000 (an integer as digits, a float with its
// fraction: 17.0 stays "17.0"), or a text of up to three digits with up to two
// decimals; else none.
std::optional<QString> cssSizeOrNull(const nlohmann::ordered_json& value);
// A font name of letters and digits of any script, blanks, "_", "-" and "."; else none.
std::optional<QString> cssNameOrNull(const nlohmann::ordered_json& value);
std::optional<QString> cssNameOrNull(const QString& value);
// "#" and 3 to 8 hexadecimal digits; else none.
std::optional<QString> cssColorOrNull(const nlohmann::ordered_json& value);

// A table or shape embed as HTML; other types give nothing.
QString embedToHtml(const std::string& type, const nlohmann::ordered_json& value);
// The body part of the page: one block per line of the note. Pictures come from
// the user database (none: they are left out).
QString noteBodyToHtml(UserDatabase* userDb, const Note& note);

// The family a note font id names: a loaded font module's family, a system
// family, or none (the page then names only its fallbacks).
std::optional<QString> noteFontFamily(const AppController& controller, const std::optional<QString>& fontId);

// The whole page. With a nonce it is the print page (a print button and the one
// script the nonce allows); without, the export page, which runs nothing.
QString buildNoteHtmlPage(AppController& controller, const Note& note, const std::optional<QString>& nonce);

// A file name from a title: characters that file systems refuse become blanks,
// trimmed, "노트" when nothing is left, at most 40 user-perceived characters.
QString safeFileName(const QString& title);

}  // namespace tarvene
