#pragma once
// The screens the reader's actions open. Those of features still to come show
// a placeholder page until they are part of the build.
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "reader/data/bible_version.h"
#include "userdb/note_records.h"

namespace tarvene {

class AppController;

QWidget* makeVersionComparePage(AppController& controller, int book, int chapter, std::vector<int> verses);
QWidget* makeBookPageView(AppController& controller);
QWidget* makeCommentaryPage(AppController& controller);
QWidget* makeSearchPage(AppController& controller, const QString& query = {});
QWidget* makeVerseWordSheet(AppController& controller, int book, int chapter, int verse);
QWidget* makeChapterMapView(AppController& controller);
QWidget* makeNoteEditorPage(AppController& controller, const Note& note);
// The verse study pane beside the text; `onClose` is its close action. Null
// when the study library is not part of the build.
QWidget* makeStudyPane(AppController& controller, std::function<void()> onClose);
// The full page of the study pane alone, closed by the pane's close action.
QWidget* makeStudyPanePage(AppController& controller);
// Stops a running reading; otherwise asks what to read and starts it.
void openListenDialog(QWidget* context, AppController& controller);

}  // namespace tarvene
