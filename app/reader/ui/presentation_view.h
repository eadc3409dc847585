#pragma once
// The full-screen presentation of verses or of slides cut from a note: one
// slide at a time in large light text on black, stepped with the keys and taps.
// Everything it shows comes in with its inputs; it reads nothing else.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "reader/data/bible_version.h"

class QToolButton;

namespace tarvene {

struct Slide {
  QString text;
  QString caption;                 // may be empty
  std::optional<QString> heading;  // verse slides have none
  bool operator==(const Slide&) const = default;
};

struct PresentationInput {
  QString title;         // e.g. "요한복음 3장"; empty from the note editor
  QString versionTitle;  // empty from the note editor
  std::vector<VerseRow> verseRows;
  std::optional<std::vector<Slide>> slides;  // when given, the three above are not used
  std::optional<QString> fontFamily;         // none: the theme font
  int startIndex = 0;
};

// One slide per verse, captioned "{0} {1}절 · {2}" (title, verse, version).
std::vector<Slide> slidesFromVerses(const QString& title, const QString& versionTitle,
                                    const std::vector<VerseRow>& rows);

// The slides and the one shown, with the view's keys and taps; no window needed.
class PresentationDeck {
 public:
  enum class KeyResult { ignored, handled, close };

  explicit PresentationDeck(const PresentationInput& input);
  PresentationDeck(std::vector<Slide> slides, int startIndex);

  const std::vector<Slide>& slides() const { return slides_; }
  bool isEmpty() const { return slides_.empty(); }
  int current() const { return current_; }
  const Slide* currentSlide() const { return slides_.empty() ? nullptr : &slides_[current_]; }
  // "<current + 1> / <count>".
  QString counterText() const;

  // Moves by delta, held to the first and the last slide (no wrap-around).
  void stepSlide(int delta);
  // Key-down only: a repeat is passed on, so holding a key steps once.
  KeyResult handleKey(int key, bool autoRepeat);
  // A tap released left of a third of the width goes back, anywhere else forward.
  void handleTapRelease(double x, double width);

 private:
  std::vector<Slide> slides_;
  int current_ = 0;
};

// Sizes of one slide for a window width; wide means strictly more than 900.
struct PresentationMetrics {
  bool wide = false;
  int headingSize = 24;
  int bodySize = 34;
};
PresentationMetrics presentationMetrics(double windowWidth);

class PresentationView : public QWidget {
  Q_OBJECT
 public:
  explicit PresentationView(const PresentationInput& input, QWidget* parent = nullptr);
  ~PresentationView() override;

  const PresentationDeck& deck() const { return deck_; }
  void stepSlide(int delta);
  // The factor the slide's block is drawn at (1 unless it had to shrink to fit).
  double blockScale() const;
  QToolButton* closeButton() const { return close_; }
  // Closes the view: the opener's closeRequested() handler pops its page; without
  // one, a view that is its own window closes and any other is deleted.
  void requestClose();

 Q_SIGNALS:
  void closeRequested();
  void slideChanged(int current);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct BlockLayout;
  BlockLayout layoutBlock() const;
  void enterImmersive();

  PresentationDeck deck_;
  std::optional<QString> fontFamily_;
  QToolButton* close_ = nullptr;
  QWidget* emptyPage_ = nullptr;
  // The window the view made full screen and the state to give it back.
  QPointer<QWidget> host_;
  Qt::WindowStates savedState_;
  bool immersed_ = false;
};

// Opens the view as a full-screen window of its own over `context`'s window;
// it is deleted when it closes.
PresentationView* openPresentationView(QWidget* context, const PresentationInput& input);

}  // namespace tarvene
