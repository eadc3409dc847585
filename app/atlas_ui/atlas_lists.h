#pragma once
// The atlas hub's lists: people, places and the timeline. Each is a model the
// hub fills from one facts search per change of its search text, shown by a
// list view whose delegate paints the rows (a grouped panel for the people
// and places, the time line with its era headings for the events), so a
// keystroke costs one query and one model reset, never a widget per row.
#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>
#include <vector>

#include "atlas/facts_module.h"

namespace tarvene {

class AppController;

// A circle with a grey gradient and the name's first character (one grapheme), white.
void paintNameAvatar(QPainter& painter, const QRectF& circle, const QString& name);
QString firstGrapheme(const QString& text);

// The life span "birth ~ death" when either year is known, else empty.
QString lifeSpanText(const Person& person);
// A person's row subtitle: the English name unless it equals the Korean one,
// the life span, "{0}절".
QString personSubtitle(const Person& person);
QString placeSubtitle(const Place& place);

// The era an event belongs to (its Korean title; localised when shown): the
// last era begun by its year, the first for none or earlier years. An era that
// begins in a year two eras share (AD 33: the crucifixion and Pentecost) holds
// that year's events only when they are told in its book (Acts) or after it;
// lastBook is the last book that tells the event (0: not known).
QString timelineEraOf(std::optional<int> year, int lastBook = 0);

struct AtlasListRow {
  int id = 0;
  QString title;
  QString subtitle;
  enum class Leading { avatar, locatedPlace, unlocatedPlace, timeline, message } leading = Leading::avatar;
  // Timeline rows: the year's text and the era heading shown above, if any.
  QString year;
  std::optional<QString> heading;
};

class AtlasListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { idRole = Qt::UserRole + 1, subtitleRole, leadingRole, yearRole, headingRole };
  using QAbstractListModel::QAbstractListModel;
  void setRows(std::vector<AtlasListRow> rows);
  const std::vector<AtlasListRow>& rows() const { return rows_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<AtlasListRow> rows_;
};

// The rows of each list for a search text; a module that cannot be read gives
// its one line in `error` and no rows.
struct AtlasRows {
  std::vector<AtlasListRow> rows;
  std::optional<QString> error;
};
AtlasRows peopleRows(FactsModule& module, const QString& query);
AtlasRows placeRows(FactsModule& module, const QString& query);
AtlasRows timelineRows(FactsModule& module, const QString& query);

// One of the hub's three lists. A row's tap (click, Enter) calls `open` with its id.
class AtlasListView : public QListView {
  Q_OBJECT
 public:
  enum class Kind { people, places, timeline };
  AtlasListView(Kind kind, std::function<void(int id)> open, QWidget* parent = nullptr);
  Kind kind() const { return kind_; }
  AtlasListModel* listModel() const { return model_; }
  // Runs the search and shows its rows; the error line, if any, stands in for them.
  void search(FactsModule& module, const QString& query);
  const std::optional<QString>& error() const { return error_; }
  // The row's rectangle in the viewport (tests tap there).
  QRect rowRect(int row) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Kind kind_;
  AtlasListModel* model_;
  std::function<void(int)> open_;
  std::optional<QString> error_;
};

}  // namespace tarvene
