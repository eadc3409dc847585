#pragma once
// "사전": one installed dictionary module at a time. A search field, the
// headwords that begin with the text (or, when none does, the explanations
// that hold it, under a note), and the chosen entry in full; from 900 px of
// page width the list and the entry stand side by side. The menu at the top
// switches to another installed dictionary; the one shown is remembered in the
// setting "dictionary". A module job that replaces the open dictionary closes
// it (the page then offers "사전 받기") and the page takes it up again after.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "original/dictionary_module.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace tarvene {

class AppController;
class ElidedToolButton;
class ModuleChoice;

class DictionaryScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideWidth = 900;
  static constexpr int kListWidth = 320;

  DictionaryScreen(std::shared_ptr<AppController> app, std::optional<QString> initialQuery = std::nullopt,
                   std::optional<QString> dictionaryId = std::nullopt, QWidget* parent = nullptr);
  ~DictionaryScreen() override;

  // Shows the installed dictionary of this id; a failure to open it leaves the
  // page as it was and says so on the page.
  bool switchDictionary(const QString& id);
  void runDictionarySearch();
  // Back: with an entry shown in the narrow layout, the list returns; else the page closes.
  void goBack();

  const DictionaryModule* module() const { return module_.get(); }
  const std::vector<DictionaryEntry>& results() const { return results_; }
  bool foundInBodies() const { return foundInBodies_; }
  const std::optional<DictionaryEntry>& selectedEntry() const { return selected_; }
  bool isWide() const { return wide_; }
  QLineEdit* field() const { return field_; }
  // The error line of the last failed switch; empty when the last one worked.
  QString errorText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Escape with an entry shown in the narrow layout brings the list back; else the frame closes the page.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool openModule(const QString& id);
  void closeModule();
  void selectRow(int row);
  void retranslate();
  void refreshMenu();
  void refreshList();
  void refreshEntry();
  void applyLayout();
  QString moduleTitle() const;

  std::shared_ptr<AppController> app_;
  std::optional<QString> initialQuery_;
  std::unique_ptr<DictionaryModule> module_;
  std::unique_ptr<ModuleChoice> choice_;
  std::vector<DictionaryEntry> results_;
  bool foundInBodies_ = false;
  std::optional<DictionaryEntry> selected_;
  bool wide_ = false;
  bool disposing_ = false;
  bool focusTaken_ = false;

  QLabel* title_ = nullptr;
  QToolButton* back_ = nullptr;
  ElidedToolButton* menuButton_ = nullptr;
  QLabel* error_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QWidget* getButton_ = nullptr;
  QWidget* content_ = nullptr;
  QLineEdit* field_ = nullptr;
  QWidget* listPane_ = nullptr;
  QLabel* bodyNote_ = nullptr;
  QLabel* listStatus_ = nullptr;
  QListWidget* list_ = nullptr;
  QWidget* divider_ = nullptr;
  QWidget* entryPane_ = nullptr;
  QLabel* choose_ = nullptr;
  QScrollArea* entryScroll_ = nullptr;
  QLabel* entryText_ = nullptr;
};

// The route's arguments: the text is the word to look up at once, the value
// "dictionary" the module to show first.
inline constexpr const char* kDictionaryScreenRoute = "dictionary/screen";

// A line of an entry as rich text that keeps its order: a line holding any
// left-to-right letter is laid out left to right (an English line that opens
// with a Hebrew word stays English), and each run of Hebrew words is isolated
// (U+2067 … U+2069) so that the text between two of them ("אֵמֶר, מִלָּה")
// keeps the line's order.
QString entryLineHtml(const QString& line, double bodySize);

}  // namespace tarvene
