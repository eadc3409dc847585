#pragma once
// A user database as a student's looks after a while of study: on every
// chapter it is given, a highlighted and starred verse with a memo, a
// bookmark, an underline, two stickies, two ink strokes and a note linking a
// verse. The reader benchmarks read it at every chapter they show.
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "core/db/sqlite.h"
#include "userdb/annotation_records.h"
#include "userdb/note_records.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"

namespace tarvene::bench {

// `chapters`: (book, chapter, verses in it).
inline void annotateChapters(UserDatabase& user, const std::vector<std::tuple<int, int, int>>& chapters) {
  const QDateTime when = QDateTime::fromString(QStringLiteral("2025-03-01T08:00:00.000"), Qt::ISODateWithMs);
  db::inTransaction(user.connection(), [&] {
    for (const auto& [book, chapter, verses] : chapters) {
      const int last = std::max(verses, 1);
      VerseMark marked{book, chapter, 1, false, HighlightColor::yellow, false, QStringLiteral("A memo on this verse"),
                       3, when};
      user.storeVerseMark(marked);
      user.storeVerseMark(VerseMark{book, chapter, (last + 1) / 2, true, std::nullopt, false, std::nullopt, 0, when});
      user.storeVerseMark(VerseMark{book, chapter, last, false, HighlightColor::green, true, std::nullopt, 1, when});
      user.upsertSticky(initSticky(book, chapter, 1, StickyColor::yellow, QStringLiteral("Look at the context"),
                                   std::nullopt, std::nullopt, when, when));
      user.upsertSticky(initSticky(book, chapter, last, StickyColor::blue, QStringLiteral("Compare the parallels"),
                                   std::nullopt, std::nullopt, when, when));
      for (int s = 0; s < 2; ++s) {
        InkStroke stroke;
        stroke.uid = newRecordUid();
        stroke.book = book;
        stroke.chapter = chapter;
        stroke.verse = s == 0 ? 1 : last;
        stroke.color = s == 0 ? 0xFF1E40AFu : 0x80FACC15u;
        stroke.marker = s == 1;
        stroke.width = s == 0 ? 0.12 : 0.6;
        for (int p = 0; p < 40; ++p) stroke.points.emplace_back(0.1 + p * 0.02, 0.5 + 0.1 * std::sin(p * 0.4));
        stroke.created = when;
        user.insertInkStroke(stroke);
      }
      Note note = initNote();
      note.title = QStringLiteral("Study of %1:%2").arg(book).arg(chapter);
      note.body = QStringLiteral("What the chapter says, and what it asks of me.");
      note.created = note.updated = when;
      user.writeNoteRow(note, {NoteLink{book, chapter, (last + 1) / 2, (last + 1) / 2}});
    }
  });
}

// (book, chapter, verses) of every chapter of a Bible module file.
inline std::vector<std::tuple<int, int, int>> chaptersOf(const QString& biblePath) {
  std::vector<std::tuple<int, int, int>> chapters;
  auto bible = db::Database::open(biblePath, db::OpenMode::Untrusted);
  auto st = bible.prepare("SELECT book, chapter, MAX(verse) FROM verses GROUP BY book, chapter ORDER BY book, chapter");
  while (st.step())
    chapters.emplace_back(static_cast<int>(st.integer(0)), static_cast<int>(st.integer(1)),
                          static_cast<int>(st.integer(2)));
  return chapters;
}

}  // namespace tarvene::bench
