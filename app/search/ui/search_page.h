#pragma once
// The Bible search screen: the page of the search section and a page of its
// own pushed from the reader and the home screen (with an initial query).
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/deferred_update.h"
#include "search/search_host.h"
#include "search/search_session.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;
class QButtonGroup;

namespace tarvene {

class AppController;

class SearchPage : public QWidget {
  Q_OBJECT
 public:
  SearchPage(AppController& controller, const QString& initialQuery = QString(), QWidget* parent = nullptr);
  SearchPage(std::shared_ptr<SearchHost> host, const QString& initialQuery = QString(), QWidget* parent = nullptr);
  ~SearchPage() override;

  SearchSession& session() { return *session_; }
  // Puts a text into the field as if typed (start panel examples, suggestions).
  void setQueryText(const QString& text);

 Q_SIGNALS:
  // A found verse was opened: a pushed page pops itself.
  void closeRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildHeader();
  void scheduleRebuild();
  void rebuild();
  void rebuildChoices();
  QWidget* buildBody();
  QWidget* buildResultList();
  QWidget* buildMessage(const QString& icon, const QString& text);
  void pickSearchBook();

  std::shared_ptr<SearchHost> host_;
  SearchSession* session_ = nullptr;
  DeferredUpdate rebuild_{this, [this] { rebuild(); }};
  QString choicesShown_;  // the Bible and list the pickers were filled for
  QColor printInk_;       // the print button's icon colour

  QLineEdit* field_ = nullptr;
  QToolButton* clear_ = nullptr;
  QToolButton* print_ = nullptr;
  QPushButton* submit_ = nullptr;
  QButtonGroup* scopeGroup_ = nullptr;
  QWidget* choicesRow_ = nullptr;
  QComboBox* languageBox_ = nullptr;
  QComboBox* bibleBox_ = nullptr;
  QPushButton* bookButton_ = nullptr;
  QButtonGroup* kindGroup_ = nullptr;
  QScrollArea* suggestions_ = nullptr;
  QLabel* info_ = nullptr;
  QWidget* goToRow_ = nullptr;
  QLabel* goToLabel_ = nullptr;
  QVBoxLayout* bodyHost_ = nullptr;
  QWidget* body_ = nullptr;
  // The results the list in body_ shows, when it shows a list: a rebuild with
  // the same results keeps it, so a click in progress and its scroll survive.
  std::optional<quint64> listedResults_;
};

}  // namespace tarvene
