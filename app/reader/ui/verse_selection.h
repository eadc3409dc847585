#pragma once
// The reader's verse selection and focus on the controller, and what the
// selection bar does with the selected verses.
#include <QCoroTask>
#include <QString>
#include <set>

class QWidget;

namespace tarvene {

class AppController;

bool hasVerseSelection(AppController& controller);
// A new empty selection, then a notification.
void clearVerseSelection(AppController& controller);

// formatVersesForCopy of the current chapter for these verses (the selection
// when none are given).
QString selectionCopyText(AppController& controller);
QString selectionCopyText(AppController& controller, const std::set<int>& verses);

// Copy: the clipboard, then "{0}절 복사했습니다" while `context` is on screen,
// then the selection is cleared in any case.
QCoro::Task<> copyVerseSelection(QWidget* context, AppController& controller);
// Share: the selection's copy text to the share sheet; the selection stays.
void shareVerseSelection(AppController& controller);
// Insert into a note: the selection is cleared before the note flow starts.
void insertVerseSelectionIntoNote(QWidget* context, AppController& controller);
// Hands a passage to the notes' insert flow; nothing without it (its entries are hidden then).
void appendPassageToNote(QWidget* context, AppController& controller, const QString& passage);
// The share sheet, else the clipboard when no share target is registered.
void shareText(const QString& text);

}  // namespace tarvene
