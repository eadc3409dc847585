#pragma once
// "주제 성구 사전": find a topic by its Korean or English name, or browse the
// topics with the most references, and read it. From 840 px of body width the
// list and the chosen topic stand side by side; narrower, a topic opens as a
// pushed TopicPage.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "search/search_sources.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;

namespace tarvene {

class AppController;
class TopicView;
class TopicalIndex;

class TopicalIndexPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideWidth = 840;
  static constexpr int kListWidth = 340;

  explicit TopicalIndexPage(AppController& app, const QString& query = QString(), QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  QListWidget* list() const { return list_; }
  bool isWide() const { return wide_; }
  std::optional<int> selectedTopic() const { return selected_; }
  // The topics the list shows, in order.
  const std::vector<Topic>& topics() const { return topics_; }
  // The shown topic of the wide layout, or null.
  TopicView* detailView() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void refreshList();
  void refreshDetail();
  void applyWidth();
  void openRow(int row);

  AppController& app_;
  QStackedWidget* stack_ = nullptr;
  QWidget* notice_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* listPane_ = nullptr;
  QWidget* divider_ = nullptr;
  QWidget* detailPane_ = nullptr;
  QPointer<QWidget> detail_;
  QLineEdit* field_ = nullptr;
  QToolButton* clear_ = nullptr;
  QLabel* largestLabel_ = nullptr;
  QLabel* emptyLabel_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QListWidget* list_ = nullptr;
  std::vector<Topic> topics_;
  std::weak_ptr<TopicalIndex> shownIndex_;  // the index the list and the topic were read from
  std::optional<int> selected_;
  std::optional<int> detailShown_;
  bool wide_ = false;
  bool focused_ = false;
};

// Pushes the topical index screen over the screen of context; the study tools,
// the help page and the reader's menu open it through here.
QWidget* openTopicsScreen(QWidget* context, AppController& app, const QString& query = QString());

}  // namespace tarvene
