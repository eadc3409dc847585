#pragma once
// Text in which every verse reference is a link to a preview sheet of the
// referenced verses (at most 15) in the current version.
#include <QLabel>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "reader/data/verse_ref.h"

class QColor;

namespace tarvene {

class AppController;
class BottomSheet;

// The rich text of a plain text with its references as links "ref:<n>", n the
// index into `refs`; every piece of the text is HTML-escaped, line breaks kept.
// `underline` marks the links where the text around them has the same colour.
QString verseLinkHtml(const QString& text, const std::vector<FoundVerseRef>& refs, const QColor& linkColor,
                      bool underline = false);
// The reference a "ref:<n>" link stands for.
std::optional<VerseRef> verseLinkTarget(const QString& href, const std::vector<FoundVerseRef>& refs);

class VerseLinkText : public QLabel {
  Q_OBJECT
 public:
  VerseLinkText(AppController& controller, const QString& text, QWidget* parent = nullptr);
  void setLinkedText(const QString& text);
  const std::vector<FoundVerseRef>& references() const { return refs_; }

 private:
  AppController& controller_;
  std::vector<FoundVerseRef> refs_;
};

// What the preview sheet shows, read when it opens: the verses come from the
// version that was current then, so a later switch (which closes that handle)
// cannot leave the sheet reading a closed file.
struct VersePreview {
  QString title;
  bool hasVersion = false;
  std::vector<std::pair<int, QString>> verses;
  int book = 0, chapter = 1, firstVerse = 1;
};
VersePreview readVersePreview(AppController& controller, const VerseRef& ref);

BottomSheet* showVerseRangePreview(QWidget* context, AppController& controller, const VerseRef& ref);

}  // namespace tarvene
