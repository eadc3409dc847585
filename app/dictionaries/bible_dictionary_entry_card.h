#pragma once
// "성경 사전": the Bible dictionary's entry for a person or place, inside the
// atlas pages that find one (findBibleDictionaryEntry). The explanation shows
// six lines with "더 읽기" under them; a tap anywhere shows it whole, the next
// tap shortens it again.
#include <QFrame>

#include "original/dictionary_module.h"

class QLabel;

namespace tarvene {

class ElidedLines;

class BibleDictionaryEntryCard : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kCollapsedLines = 6;

  explicit BibleDictionaryEntryCard(DictionaryEntry entry, QWidget* parent = nullptr);

  bool isExpanded() const { return expanded_; }
  void toggle();
  QString bodyText() const;
  bool readMoreShown() const;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void apply();

  DictionaryEntry entry_;
  bool expanded_ = false;
  QLabel* label_ = nullptr;
  ElidedLines* preview_ = nullptr;
  QLabel* body_ = nullptr;
  QLabel* more_ = nullptr;
};

}  // namespace tarvene
