#pragma once
// The full-page editor of one note. It stores the note by itself: 800 ms after
// the last change (2 s after the first unsaved one at the latest), on the save
// commands, and when the page is left; leaving
// never drops what was typed, only deleting the note does.
#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QTextCursor>
#include <QWidget>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "notes/note_journal.h"
#include "reader/data/verse_ref.h"
#include "userdb/note_records.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QBoxLayout;
class QTextDocument;

namespace tarvene {

class AppController;
class BibleSidePanel;
class NoteBodyEdit;
class NoteAppearanceSheet;
class NotePageView;
class NoteRunCache;
class Timer;
struct NoteBodyStyle;

// The side panel stands beside the page from this width of the page area, below it under it.
inline constexpr int kSidePanelBesideWidth = 980;
inline constexpr int kSidePanelWidth = 360;

class NoteEditorPage : public QWidget {
  Q_OBJECT
 public:
  NoteEditorPage(AppController& controller, Note note, QWidget* parent = nullptr);
  ~NoteEditorPage() override;

  // Stores pending changes now; false when a store was due and failed.
  bool saveNoteNow();
  // The change listener of the title field and the body.
  void markNoteDirty();
  // The note as the editor holds it, updated now.
  Note noteFromEditor() const;

  // The menu's entries by value; other values do nothing.
  void handleNoteMenu(const QString& value);
  // Ctrl+S and the save button: store even an unchanged note.
  void quickSave();
  void saveWithTime();
  void insertNoteDate();
  void setBiblePanelOpen(bool open);

  QCoro::Task<> replaceAllInNote();
  QCoro::Task<> pasteIntoNote();
  QCoro::Task<> insertImageFromFile();
  QCoro::Task<> insertPassageHere();
  QCoro::Task<> confirmDeleteNote();
  QCoro::Task<> editImageEmbed(int position);
  // "도형 넣기" / "표 넣기": the dialog without data, then the embed at the cursor.
  QCoro::Task<> insertTableOrShape(std::string type);
  // A tap on a shape or table: its dialog on its data, then replace or remove it.
  QCoro::Task<> editBlockEmbed(int position);
  void copyNote();
  void shareNote();
  // "txt" or "html": stores the note, then saves it as a file the user picks.
  void exportNoteToFile(const QString& format);
  // Ctrl+P and the print button: stores the note, then opens its print page in the browser.
  QCoro::Task<> printNote();
  // The note as slides in the full-screen presentation; nothing for a note without any.
  void presentSlides();
  // The note with its verses' texts filled in, on the clipboard.
  void copyManuscript();

  // A new look on the note, stored at once and drawn (the appearance sheet and the stickies).
  void applyNoteLook(const NoteLook& look);
  // "포스트잇 붙이기": a new sticky below the top of the visible page, then its dialog.
  void addNoteSticky();
  QCoro::Task<> editNoteSticky(QString id);
  // A drag step of a sticky moves it without storing; the drag's end stores it.
  void moveNoteSticky(const QString& id, double dx, double dy);
  void endStickyDrag();
  // "노트 모양 (종이·글꼴)": the appearance sheet over the editor until it is closed.
  QCoro::Task<> openAppearanceSheet();
  NoteAppearanceSheet* appearanceSheet() const;
  NotePageView* pageView() const { return pageView_; }

  const Note& note() const { return note_; }
  bool isDirty() const { return dirty_; }
  // A store is on its way off the UI thread.
  bool isSaving() const { return saving_; }
  bool isDiscarded() const { return discarded_; }
  bool biblePanelOpen() const { return biblePanelOpen_; }
  QString appBarTitle() const;
  QString dateLineText() const;
  NoteBodyEdit* body() const { return body_; }
  QLineEdit* titleField() const { return title_; }
  BibleSidePanel* sidePanel() const { return panel_; }
  QWidget* pageArea() const { return pageArea_; }
  QWidget* page() const { return page_; }
  // The last message the editor showed (the snackbar may be gone).
  const QString& lastMessage() const { return lastMessage_; }

  // "Gen 1:3" or "Gen 1:3-5": the book's abbreviation in the book list.
  static QString noteRefLabel(AppController& controller, int book, int chapter, int verse, std::optional<int> verseEnd);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The bars and hints in the UI language; the note's title, body and place stay.
  void retranslate();
  void setHints();
  void buildAppBar(QBoxLayout* column);
  void buildActionRow(QBoxLayout* column);
  void buildFormatRow(QBoxLayout* column);
  void rebuild();
  void rebuildBars();
  void rebuildChips();
  void rebuildChips(const QString& bodyText);  // the body's plain text as given
  // The bars, and the chips from the links a store found.
  void rebuildWithLinks(const std::vector<NoteLink>& links);
  void showChips(std::vector<VerseRef> refs);
  // The timer's save: the store runs off the UI thread, one at a time; typing
  // meanwhile is saved again as soon as it lands.
  QCoro::Task<> saveInBackground();
  void saveFailed(const std::exception& error);
  // The note as stored (none: the blank note was deleted) becomes the editor's.
  void adoptStored(const std::optional<Note>& stored);
  void layoutPageArea();
  // Page, fonts and block styles from the note's look.
  NoteBodyStyle makeBodyStyle() const;
  // The page's paper and grid; restyle: every line of the body too (false when it has its styles).
  void applyPageLook(bool restyle = true);
  // The lines holding positions from..from + added get the body's styles back on the next turn.
  void restyleBody(int from, int added);
  void showMessage(const QString& text);
  void forcedSave();
  QWidget* makeChip(const VerseRef& ref, QWidget* strip);
  void walkAheadSoon();
  // The journal exists once the note is stored (and its database is a file).
  bool journalOn();
  // A change of the body or the title into the journal, synced within a second.
  void journalChange(const NoteJournalChange& change);
  // The changes the journal kept over the stored note, made again in the
  // note's document before the editor has it (a kill left them unstored);
  // false when there were none.
  bool replayJournal(QTextDocument& document);
  void armSaveTimer(std::chrono::milliseconds delay);
  // Applies one run attribute to the selection (or what is typed next).
  void toggleInline(const char* key, const nlohmann::ordered_json& on);
  void setInline(const char* key, const nlohmann::ordered_json& value);
  void setLine(const char* key, const nlohmann::ordered_json& value);
  void toggleLine(const char* key, const nlohmann::ordered_json& on);
  void stepIndent(int step);
  QCoro::Task<> editLink();
  QCoro::Task<> searchInBody();

  QPointer<AppController> controller_;
  Note note_;
  bool dirty_ = false;
  bool discarded_ = false;
  bool biblePanelOpen_ = false;
  bool shown_ = false;
  std::optional<QDateTime> lastSavedAt_;
  std::unique_ptr<Timer> saveTimer_;
  // When the pending save is due at the latest, whatever the typing does.
  std::optional<QDateTime> saveDeadline_;
  // A save is running off the UI thread.
  bool saving_ = false;
  // Every save asked for takes the next revision; a save that lands after a
  // newer one has is not taken as the editor's note.
  quint64 revision_ = 0;
  quint64 landedRevision_ = 0;
  // The body's walk kept between saves (a child of the body's document).
  NoteRunCache* runCache_ = nullptr;
  bool chipsShown_ = false;
  std::vector<VerseRef> shownRefs_;
  // The strip's row and its chips, one per shown verse in order.
  QHBoxLayout* chipRow_ = nullptr;
  std::vector<QWidget*> chips_;
  QString lastMessage_;

  QLabel* barTitle_ = nullptr;
  QPushButton* bibleToggle_ = nullptr;
  QWidget* pageArea_ = nullptr;
  QBoxLayout* pageLayout_ = nullptr;
  QWidget* page_ = nullptr;
  QFrame* panelDivider_ = nullptr;
  BibleSidePanel* panel_ = nullptr;
  QLineEdit* title_ = nullptr;
  QLabel* dateLine_ = nullptr;
  NoteBodyEdit* body_ = nullptr;
  NotePageView* pageView_ = nullptr;
  std::unique_ptr<NoteBodyStyle> bodyStyle_;
  bool restyleQueued_ = false;
  // The stretch the queued restyle covers.
  QTextCursor restyleStart_, restyleEnd_;
  bool restyling_ = false;
  QPointer<NoteAppearanceSheet> appearance_;
  NoteJournal journal_;
  std::unique_ptr<Timer> journalTimer_;
  QScrollArea* chipStrip_ = nullptr;
};

}  // namespace tarvene
