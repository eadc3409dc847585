#pragma once
// The concise lexicon of one language ("he": Hebrew-Aramaic, else Greek): an
// offline asset searched by word, transliteration, meaning or Strong's number
// on every change of the text, with an entry sheet and a copy with its source.
// Its texts are Korean in every interface language.
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "original/concise_lexicon.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace tarvene {

class ConciseLexiconPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kShownRows = 200;

  explicit ConciseLexiconPage(const QString& language, QWidget* parent = nullptr);

  // Reads the asset (once); the page shows its error text when that fails.
  void loadLexiconAsset();
  const QString& language() const { return language_; }
  const std::optional<ConciseLexicon>& lexicon() const { return lexicon_; }
  const std::vector<const ConciseEntry*>& results() const { return results_; }
  QLineEdit* field() const { return field_; }
  QString statusText() const;
  // The entry sheet of a result row.
  QWidget* openEntry(int row);

 private:
  // None when the asset cannot be read (any thread).
  static std::optional<ConciseLexicon> readLexicon(const QString& path);
  void showLexicon(std::optional<ConciseLexicon> lexicon);
  void search();
  QWidget* entrySheet(const ConciseEntry& entry);

  QString language_;
  std::optional<ConciseLexicon> lexicon_;
  std::vector<const ConciseEntry*> results_;
  bool loaded_ = false;
  QStackedWidget* stack_ = nullptr;
  QLabel* loading_ = nullptr;
  QWidget* content_ = nullptr;
  QLabel* header_ = nullptr;
  QLabel* notice_ = nullptr;
  QLineEdit* field_ = nullptr;
  QLabel* status_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* none_ = nullptr;
  QLabel* attribution_ = nullptr;
};

inline constexpr const char* kConciseLexiconRoute = "dictionary/concise-lexicon";

}  // namespace tarvene
