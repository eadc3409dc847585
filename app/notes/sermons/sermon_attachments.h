#pragma once
// Opening a sermon's attachment in the system's program, and the sermon date
// rule of the info dialog.
#include <QString>

#include "notes/sermons/sermon_store.h"

namespace tarvene {

// A folder only this user may enter (mode 0700), under the runtime folder, else
// the cache folder; never a predictable name in the shared temporary folder,
// where another user could plant a link or read the document.
QString privateAttachmentFolder();

// Writes the attachment to `<sha256(uid)>.<ext>` in the private folder and asks
// the URL launcher to open it. Throws FormatError "Unsupported file" for a name
// that is not a sermon document and std::runtime_error when writing or opening
// fails. Returns false when the attachment is gone.
bool openSermonAttachment(SermonStore& store, const SermonFile& file);

// A real calendar date written yyyy-mm-dd (surrounding blanks ignored), the
// year 0001 or later.
bool isValidSermonDate(const QString& text);

}  // namespace tarvene
