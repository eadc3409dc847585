// Pictures of notes: rows written at paste time, pruned when the body stops
// naming them, and carried with the note through export and merge.
#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>

#include "notes/note_document.h"
#include "notes/note_embeds.h"
#include "notes/note_images.h"
#include "notes/note_store.h"
#include "notes_fixture.h"

namespace tarvene {
namespace {

class NoteImagesTest : public test::NotesTest {
 protected:
  // What the editor stores: the document's operations and plain text on the note.
  std::optional<Note> store(const Note& note, const QTextDocument& document) {
    const NoteBodies bodies = noteBodiesOf(document);
    NoteChanges changes;
    changes.rich = bodies.rich;
    changes.body = bodies.body;
    return saveNoteAndPruneImages(*controller, copyNoteWith(note, changes, controller->clock().now()));
  }
};

TEST_F(NoteImagesTest, APastedPictureIsARowBeforeTheNoteAndGoesWithItsLastEmbed) {
  Note note = initNote();
  note.title = QStringLiteral("사진");
  auto document = documentFromNote(note);
  const NoteImageHook paste = noteImageHook(db(), note.uid);
  const QString source = paste("\x89PNG bytes");
  EXPECT_TRUE(source.startsWith("tarvene-img:"));
  EXPECT_EQ(source.size(), 12 + 16);
  insertImageEmbed(*document, {}, source);
  // The row exists at once; the note row comes with the next store.
  EXPECT_EQ(count("note_images", note.uid), 1);
  EXPECT_FALSE(db().findNoteByUid(note.uid));
  EXPECT_EQ(loadNoteImage(db(), source), QByteArray("\x89PNG bytes"));
  EXPECT_EQ(loadNoteImage(db(), source.mid(12)), QByteArray("\x89PNG bytes"));

  // Copied within the note: one copy deleted keeps the row.
  insertImageEmbed(*document, {}, source);
  ASSERT_TRUE(store(note, *document));
  QTextCursor cursor(document.get());
  cursor.setPosition(0);
  cursor.deleteChar();
  ASSERT_TRUE(store(note, *document));
  EXPECT_EQ(count("note_images", note.uid), 1);

  // The last one deleted: the row goes at the next store; other notes' rows stay.
  const Note other = initNote();
  addNoteImage(db(), other.uid, "other");
  cursor.setPosition(0);
  cursor.deleteChar();
  EXPECT_TRUE(store(note, *document));  // the title keeps it
  EXPECT_EQ(count("note_images", note.uid), 0);
  EXPECT_EQ(count("note_images", other.uid), 1);
  EXPECT_FALSE(loadNoteImage(db(), source));
}

TEST_F(NoteImagesTest, ABrandNewNoteEmptiedAfterAPasteLeavesNothing) {
  const Note note = initNote();
  auto document = documentFromNote(note);
  insertImageEmbed(*document, {}, addNoteImage(db(), note.uid, "png"));
  QTextCursor(document.get()).deleteChar();
  EXPECT_FALSE(store(note, *document));
  EXPECT_EQ(count("note_images"), 0);
  EXPECT_EQ(count("notes"), 0);
  EXPECT_EQ(count("deleted"), 0);
}

TEST_F(NoteImagesTest, PicturesAndLinksSurviveExportAndMerge) {
  Note note = initNote();
  note.title = QStringLiteral("John 3:16");
  auto document = documentFromNote(note);
  const QByteArray bytes("\x00\x01\xff picture", 12);
  insertImageEmbed(*document, {}, addNoteImage(db(), note.uid, bytes));
  insertEmbedAtCursor(*document, {}, {{"tarvene-table", R"({"cells":[["Romans 8:28","b"]]})"}});
  const auto stored = store(note, *document);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->body, QStringLiteral("Romans 8:28\tb"));
  const QByteArray exported = db().exportUserData();

  auto fake = clock;
  auto other = UserDatabase::init(db::Database::openMemory(), [fake] { return fake->now(); });
  other->importUserData(exported);
  const auto merged = other->findNoteByUid(note.uid);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->rich, stored->rich);
  EXPECT_EQ(other->noteRefsOf(note.uid), (std::vector<NoteLink>{{43, 3, 16, 16}, {45, 8, 28, 28}}));
  const auto sources = referencedImageSources(merged->rich);
  ASSERT_EQ(sources.size(), 1);
  EXPECT_EQ(loadNoteImage(*other, *sources.begin()), bytes);
  // The merged body opens as the same document.
  EXPECT_EQ(noteRichText(*documentFromNote(*merged)), *stored->rich);
}

}  // namespace
}  // namespace tarvene
