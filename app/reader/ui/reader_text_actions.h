#pragma once
// What the text panes open but do not own: the verse action sheet, the sticky
// editor, the go-to panel, the parallel settings and the version chips. The
// reader screen hands its own to the text area it makes, which hands them to
// its panes (tests hand fakes); without one a pane does without it (the chips
// fall back to plain titles).
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "reader/data/bible_version.h"
#include "userdb/annotation_records.h"

class QWidget;

namespace tarvene {

class AppController;

struct ReaderTextActions {
  std::function<void(QWidget* context, AppController&, const VerseRow&)> verseActionSheet;
  std::function<void(QWidget* context, AppController&, const Sticky&, bool isNew)> stickyEditor;
  // The go-to panel; with a pick callback it hands back (book, chapter) instead of navigating.
  std::function<void(QWidget* context, AppController&, std::optional<int> startBook,
                     std::function<void(int book, int chapter)> pick)>
      goToPanel;
  std::function<void(QWidget* context, AppController&)> parallelSettings;
  // The header above inline parallels: the column header (columns) or the chip bar.
  std::function<QWidget*(AppController&, bool columns, QWidget* parent)> versionHeader;
  // A pane's compact version chip and the link toggle of separate panes.
  std::function<QWidget*(AppController&, int paneIndex, QWidget* parent)> paneVersionChip;
  std::function<QWidget*(AppController&, QWidget* parent)> linkToggle;
};

using TextActions = std::shared_ptr<const ReaderTextActions>;
// `actions`, or none when it is null.
inline TextActions textActionsOrNone(TextActions actions) {
  return actions ? std::move(actions) : std::make_shared<const ReaderTextActions>();
}

}  // namespace tarvene
