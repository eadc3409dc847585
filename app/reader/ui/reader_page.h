#pragma once
// The reader: the app bar (or the verse selection bar), the text with the study
// pane beside it on wide windows, and the bottom bar with the chapter buttons
// (or the read-aloud controls). It keeps nothing of its own: every notification
// of the controller rebuilds it from the controller and the settings.
#include <QPointer>
#include <QRgb>
#include <QWidget>
#include <optional>
#include <vector>

#include <memory>
#include "reader/ui/reader_more_menu.h"

#include "core/deferred_update.h"
#include "core/l10n/localize.h"
#include "core/ruby_segment.h"
#include "reader/ui/reader_layout.h"
#include "reader/ui/reader_text_area.h"

class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tarvene {

class AppController;

struct VerseRow;
class VersionSwitcher;

// A back navigation: refused while verses are selected, and the refusal clears
// the selection. Returns true when the back was taken here.
bool readerRefusesBack(AppController& controller);

// What the reader's frame is made of. While it stays the same, a notification
// (a chapter change, a parallel chosen) updates the frame's parts in place.
struct ReaderFrameShape {
  bool welcome = false;
  bool selecting = false;  // the selection bar stands in for the app bar
  bool reading = false;    // the read-aloud bar stands in for the bottom bar
  int width = 0;
  std::vector<ReaderAction> actions;
  std::optional<RubyKind> ruby;
  bool studyPane = false;
  bool updateBadge = false;
  bool dark = false;
  QRgb ink = 0, primary = 0;
  UiLang lang = UiLang::ko;
  bool operator==(const ReaderFrameShape&) const = default;
};

class ReaderPage : public QWidget {
  Q_OBJECT
 public:
  explicit ReaderPage(std::shared_ptr<AppController> controller, QWidget* parent = nullptr);
  ~ReaderPage() override;

  AppController& controller() const { return *controller_; }
  // Runs a pending rebuild now (tests; the notification schedules one).
  void rebuildNow();
  // How many times the frame around the text was made (tests).
  int frameBuilds() const { return frameBuilds_; }
  // The parts of the last build.
  QWidget* appBar() const { return appBar_; }
  QWidget* body() const { return body_; }
  QWidget* bottomBar() const { return bottomBar_; }
  bool showsWelcome() const { return welcome_; }
  ReaderTextArea* currentTextArea() const { return textArea_; }
  // The study pane beside the text while the window is wide enough.
  QWidget* studyPane() const { return studyPane_; }
  // Back as the page receives it (Escape, the back key or the mouse's back button).
  bool handleBack();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scheduleRebuild();
  ReaderFrameShape frameShape(int width);
  // The same shape: the title, toggles, version and chapter buttons follow the controller.
  void updateInPlace();
  QWidget* buildAppBar();
  QWidget* buildBottomBar(int width);
  QWidget* buildBody(int width);
  QWidget* darkWhiteButton(QWidget* parent);
  // ↑/↓ and PageUp/PageDown move the current text; false for any other key.
  bool scrollTextByKey(QKeyEvent* event);
  // The chapter's text, made once and kept across rebuilds.
  ReaderTextArea* textArea();
  const VerseRow* rowOf(int verse) const;

  std::shared_ptr<AppController> controller_;
  ReaderMenuBadges menuBadges_;
  QVBoxLayout* column_ = nullptr;
  QPointer<QWidget> appBar_, body_, bottomBar_, content_;
  QPointer<QWidget> watchedWindow_;
  QPointer<ReaderTextArea> textArea_;
  // Kept across rebuilds like the text area (its verse, expanded lists and
  // commentary cache too); deleted when the side column goes.
  QPointer<QWidget> studyPane_;
  QPointer<QWidget> welcomePage_;  // made once while no Bible can be read
  int builtWidth_ = -1;
  std::optional<ReaderFrameShape> builtShape_;
  int frameBuilds_ = 0;
  // The parts updateInPlace changes (null when this build has none).
  QPointer<QToolButton> title_, ruby_, parallel_, listen_;
  QPointer<VersionSwitcher> versionSwitcher_;
  QPointer<QPushButton> previous_, next_;
  bool welcome_ = false;
  DeferredUpdate rebuild_{this, [this] { rebuildNow(); }};
};

}  // namespace tarvene
