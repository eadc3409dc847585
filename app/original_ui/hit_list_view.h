#pragma once
// A list of dense rows inside a scrolling page: the word study's verses, the
// translation graph's verses, the grammar search's hits and the lexicon's
// entries. One model and a painting delegate, not a widget per row; the view
// is as tall as its rows (the page scrolls), and paints only what shows.
#include <QFont>
#include <QListView>
#include <optional>
#include <vector>

namespace tarvene {

struct HitRow {
  QString title;
  // Set after the title in its own font and the primary colour (the grammar hits' forms).
  QString accent;
  std::optional<QFont> accentFont;
  QString subtitle;  // at most two lines, cut with an ellipsis
  // A box before the texts (the lexicon's lemma), centred in its font.
  QString leading;
  std::optional<QFont> leadingFont;
  int leadingWidth = 0;
  bool rightToLeftLeading = false;
};

class HitListView : public QListView {
  Q_OBJECT
 public:
  explicit HitListView(QWidget* parent = nullptr);
  void setRows(std::vector<HitRow> rows);
  int rowCountShown() const;
  const HitRow& row(int index) const;
  // The row's rectangle in the view (tests tap rows through it).
  QRect rowRect(int index) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  void rowActivated(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void fitHeight();
};

}  // namespace tarvene
