#pragma once
// The one way a screen shows the start of user text in a row, card or tile:
// a bounded piece, so a note or sticky of many megabytes costs what a short
// one does. Callers that read from the database ask SQL for the first
// kExcerptChars characters (substr) and hand those here.
#include <QString>
#include <QStringView>

namespace tarvene {

// More than three lines of the widest preview hold; what is cut is never seen.
inline constexpr qsizetype kExcerptChars = 400;

// The first `chars` UTF-16 units of `text` (never half of a surrogate pair),
// line breaks and tabs as spaces, trimmed. Reads only that much of `text`.
QString textExcerpt(QStringView text, qsizetype chars = kExcerptChars);

}  // namespace tarvene
