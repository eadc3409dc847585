#pragma once
// Helpers the writers of the original-language modules share: plain text out of
// mixed XML content, and the loose form of Greek and Hebrew words used to match
// lemmas of different sources.
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <functional>
#include <utility>
#include <vector>

namespace tarvene::library {

// Called at each child element's start; returns true when it has taken care of
// the element (and read up to its end), false to have its text appended as is.
using ElementHook = std::function<bool(QXmlStreamReader& reader, QString& out)>;

// Appends the text of the element whose start the reader is at, up to its end.
// With lineBreaksAreSpaces, a line break of the file's own layout inside the
// text is a space: only the markup (a hook's "\n") makes a new line.
void appendElementText(QXmlStreamReader& reader, QString& out, const ElementHook& hook = {},
                       bool lineBreaksAreSpaces = false);

// Every run of blanks inside a line becomes one blank; lines are trimmed and
// empty ones dropped; lines are joined with "\n".
QString tidyLines(const QString& text);

// Greek and Hebrew without marks or letter case, for matching one source's
// lemmas with another's: Greek letters are decomposed, everything lower-cased,
// then combining marks and Hebrew points and accents removed. Final sigma stays
// distinct from sigma.
QString looseOriginalText(const QString& text);

// Throws std::runtime_error with the file and line when the reader stopped on an error.
void throwIfXmlError(const QXmlStreamReader& reader, const QString& path);

// The lines of a table of tab-separated fields ("#" starts a comment line),
// each with its line number; throws unless each has `fields` fields, none empty
// (`what` names the table in the error, `shape` says what a line must hold).
std::vector<std::pair<int, QStringList>> tableLines(const QString& path, qsizetype fields, const char* what,
                                                    const char* shape);

}  // namespace tarvene::library
