#pragma once
// What changed, as the stores announce it: notices(controller) is the run's one
// Notices object. A store writes, updates the cache it owns, emits one of these
// and asks for a sync; a screen connects to the notices about what it shows and
// updates that in place. AppController's changed() is kept for what touches
// every screen (UI language, theme, a restore of the user data); the modules'
// own channel is AppController::addModuleListener.
#include <QObject>
#include <QString>
#include <set>

namespace tarvene {

class AppController;

// Which annotations of a chapter a change touched.
enum class AnnotationKind : unsigned {
  mark = 1,      // bookmark, highlight, underline, memo, stars
  sticky = 2,    // sticky notes
  ink = 4,       // handwriting strokes
  noteLink = 8,  // a note's verse links (the reader's note marks)
};

struct AnnotationChange {
  int book = 0, chapter = 0;
  std::set<int> verses;  // the verses touched; empty: any verse of the chapter
  unsigned kinds = 0;    // AnnotationKind bits

  bool has(AnnotationKind kind) const { return (kinds & static_cast<unsigned>(kind)) != 0; }
  bool inChapter(int b, int c) const { return book == b && chapter == c; }
  bool touches(int verse) const { return verses.empty() || verses.contains(verse); }
};

class Notices : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 Q_SIGNALS:
  // Marks, stickies, ink or note links of one chapter (from the annotation and note stores).
  void annotationsChanged(const tarvene::AnnotationChange& change);
  // A note stored, edited or deleted, by uid.
  void noteChanged(const QString& uid);
  // The reader's position: book, chapter, the focused or target verse, the selection.
  void positionChanged();
  // The current version or the parallels (and the rows read for them).
  void versionsChanged();
  // The main section shown.
  void sectionChanged();
  // One setting, by its key, written through the reader's or home's settings screens.
  void settingChanged(const QString& key);
  // A sermon, its attachments or its favourite stored or deleted, by uid (the sermon store).
  void sermonChanged(const QString& uid);
  // A prayer stored or deleted, by uid (the prayer store).
  void prayerChanged(const QString& uid);
  // A backup or a merge went into the user data: any record may have changed,
  // lists read theirs afresh.
  void userDataRestored();
};

// The controller's notices (held in its state, made on first use).
Notices& notices(AppController& controller);

}  // namespace tarvene
