#pragma once
// The plain header above inline parallels: each version's language badge and
// title, over its column in the columns layout, side by side otherwise. It
// stands in until the version chips are registered in the reader text hooks.
#include <QPointer>
#include <QWidget>

namespace tarvene {

class AppController;
class VerseListView;

class VersionTitlesHeader : public QWidget {
  Q_OBJECT
 public:
  VersionTitlesHeader(AppController& controller, VerseListView* view, bool columns, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QStringList titles() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppController& controller_;
  QPointer<VerseListView> view_;
  bool columns_;
};

// The title of a version as chips show it: in the content language, else
// English, else its id.
QString versionDisplayTitle(AppController& controller, const QString& id, const std::map<QString, QString>& titles);

}  // namespace tarvene
