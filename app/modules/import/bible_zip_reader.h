#pragma once
// Zip archives of USFM or OSIS files, expanded in memory within fixed limits.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

#include "modules/import/parsed_bible.h"

namespace tarvene::bibleimport {

inline constexpr qint64 kZipTotalLimit = 419430400;  // declared sizes of all members
inline constexpr qint64 kZipInflateSlack = 1024;     // past a member's declared size
inline constexpr qsizetype kZipEndSearch = 65557;

// Member name → bytes in central-directory order, directories left out; an
// equal name later in the directory replaces the earlier bytes.
using ZipMembers = std::vector<std::pair<QString, QByteArray>>;
ZipMembers unzipBibleZip(const QByteArray& bytes);

// The USFM members as one Bible, else the OSIS members (every one of them, so
// a zip of one OSIS file per book gives the whole Bible).
ParsedBible readBibleZip(const QByteArray& bytes);

}  // namespace tarvene::bibleimport
