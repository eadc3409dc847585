#pragma once
// The data of the note's own embeds (tables and shapes) and the plain text a
// note and its embeds give: the note's plain body, searched for verse links and
// used by copy, share and export.
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <nlohmann/json.hpp>
#include <vector>

#include "notes/note_document.h"

namespace tarvene {

// The key/value map of an embed's data: a JSON text is decoded first. Anything
// that is not a map, or does not decode, gives an empty map; never fails.
nlohmann::ordered_json embedDataMap(const nlohmann::ordered_json& data);

// The rows of a table embed's data: up to 12 rows of the same number (1 to 8) of
// cell texts, each cut to 2000 characters; 3 rows of 2 empty cells when there are none.
std::vector<QStringList> parseTableCells(const nlohmann::ordered_json& data);
// The first `count` user-perceived characters (grapheme clusters) of `text`.
QString firstGraphemes(const QString& text, int count);

// A table as its rows (cells joined by a tab, rows by a line break), a shape as
// its text, anything else as nothing.
QString embedPlainText(const std::string& type, const nlohmann::ordered_json& value);

// Text inserts as they are, tables and shapes by embedPlainText, pictures and
// other embeds as nothing; white space at the end removed.
QString notePlainText(const NoteOps& ops);
QString notePlainText(const QTextDocument& document);

// What a store of the editor's document writes: the rich body and the plain
// body, from one walk of the document.
struct NoteBodies {
  QString rich;
  QString body;
};
NoteBodies noteBodiesOf(const QTextDocument& document);

}  // namespace tarvene
