/*
 * Reads the selected verses from ReaderState, formats them as text and passes that text to the
 * clipboard, the share plugin or the notes. The functions share the selection held on the
 * controller, and those that end it take the text first, since an empty selection has nothing to
 * format.
 */
#include "reader/ui/verse_selection.h"

#include <QClipboard>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <vector>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/platform/plugins.h"
#include "core/ui/snackbar.h"
#include "notes/note_links.h"
#include "reader/data/copy_text.h"
#include "reader/reader_state.h"
#include "reader/ui/reader_host.h"

namespace tarvene {

bool hasVerseSelection(AppController& controller) { return !controller.state<ReaderState>().selectedVerses.empty(); }

void clearVerseSelection(AppController& controller) {
  controller.state<ReaderState>().selectedVerses = {};
  Q_EMIT notices(controller).positionChanged();
  controller.notifyListeners();
}

QString selectionCopyText(AppController& controller) {
  return selectionCopyText(controller, controller.state<ReaderState>().selectedVerses);
}

QString selectionCopyText(AppController& controller, const std::set<int>& verses) {
  const auto& state = controller.state<ReaderState>();
  // A std::set iterates in ascending order, so verses tapped as 7, 2, 4 are passed on as 2, 4, 7.
  return formatVersesForCopy(controller, state.book, state.chapter, std::vector<int>(verses.begin(), verses.end()));
}

QCoro::Task<> copyVerseSelection(QWidget* context, AppController& controller) {
  // The widget may be destroyed while the coroutine is suspended; QPointer then turns null and the
  // message is skipped. The controller is held by plain reference and has to outlive the wait.
  QPointer<QWidget> screen(context);
  const QString text = selectionCopyText(controller);
  QGuiApplication::clipboard()->setText(text);
  // The clipboard write completes on the event loop; the count is read after it.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (screen && screen->isVisible()) {
    const int count = static_cast<int>(controller.state<ReaderState>().selectedVerses.size());
    appMessenger().show(localize("{0}절 복사했습니다", {QString::number(count)}));
  }
  // Clearing comes last because the count above is read from the same selection and would
  // otherwise be 0.
  clearVerseSelection(controller);
}

void shareText(const QString& text) {
  const auto& share = platform::plugins().share;
  // The clipboard also takes over when a share plugin exists but its shareText returns false.
  if (!share || !share->shareText(text)) QGuiApplication::clipboard()->setText(text);
}

void shareVerseSelection(AppController& controller) { shareText(selectionCopyText(controller)); }

void appendPassageToNote(QWidget* context, AppController& controller, const QString& passage) {
  // Offered only while the notes can take it.
  if (const auto& append = noteLinks().appendToChosenNote) append(context, controller, passage);
}

void insertVerseSelectionIntoNote(QWidget* context, AppController& controller) {
  // The text is taken before the clearing, which empties the set it is built from.
  const QString text = selectionCopyText(controller);
  clearVerseSelection(controller);
  appendPassageToNote(context, controller, text);
}

}  // namespace tarvene
