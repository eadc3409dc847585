#pragma once
// The views of the topical index: a topic's page and body, its outline lines,
// reference chips that preview their verses on hover, the verse preview popup,
// the topics of one verse (the reader's verse sheet embeds them) and the notice
// shown while no topical index is installed. Every build reads the controller's
// one open index; nothing here writes.
#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "search/topical_index.h"

class QLabel;
class QVBoxLayout;

namespace tarvene {

class AppController;

// The verse a topic was opened from: its lines and references are marked.
struct ContextVerse {
  int book = 0;
  int chapter = 0;
  int verse = 0;
};

struct RefVerse {
  int chapter = 0;
  int verse = 0;
  QString text;
};

// The verses of a reference in the current Bible, at most max; a chapter ends
// at its first missing verse. Empty without a current Bible.
std::vector<RefVerse> refVerses(AppController& app, const TopicRef& ref, int max);
// The book's abbreviation (name) in the content language, else its number.
QString topicBookAbbreviation(AppController& app, int book);
QString topicBookName(AppController& app, int book);
// "Gen 1:1": the chips' and the verse rows' label.
QString topicRefLabel(AppController& app, const TopicRef& ref);

// The verses of a reference: a title and one paragraph of at most max verses,
// "…" when there are more.
class RefPreview : public QWidget {
  Q_OBJECT
 public:
  RefPreview(AppController& app, const TopicRef& ref, int max, QWidget* parent = nullptr);
  // The paragraph as plain text ("본문이 없습니다." without verses).
  QString plainText() const;
  int shownVerses() const { return shown_; }

 private:
  QLabel* body_ = nullptr;
  int shown_ = 0;
};

// Opens the preview of a reference: a dialog from 700 px of window width,
// else a bottom sheet. Returns the dialog or sheet (closed by itself).
QWidget* showRefPreview(QWidget* context, AppController& app, const TopicRef& ref);
// "성경에서 보기": the reader at the reference, with the popup and every page
// pushed over the home frame closed.
void goToRefInBible(QWidget* context, AppController& app, const TopicRef& ref);

class TopicRefChip : public QAbstractButton {
  Q_OBJECT
 public:
  TopicRefChip(AppController& app, const TopicRef& ref, const QString& label, bool highlighted,
               QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  bool highlighted() const { return highlighted_; }
  const TopicRef& ref() const { return ref_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  AppController& app_;
  TopicRef ref_;
  bool highlighted_;
};

class TopicLineView : public QFrame {
  Q_OBJECT
 public:
  TopicLineView(AppController& app, TopicLine line, std::optional<ContextVerse> context, QWidget* parent = nullptr);
  bool expanded() const { return expanded_; }
  bool highlighted() const { return highlighted_; }
  const TopicLine& line() const { return line_; }
  void setExpanded(bool expanded);

 private:
  void rebuild();

  AppController& app_;
  TopicLine line_;
  std::optional<ContextVerse> context_;
  bool expanded_ = false;
  bool highlighted_ = false;
  QWidget* content_ = nullptr;
};

// One topic's body: info line, the lines that contain the context verse (when
// some but not all of several do), every line, and the source's credit.
class TopicView : public QScrollArea {
  Q_OBJECT
 public:
  TopicView(AppController& app, int topicId, std::optional<ContextVerse> context, bool showTitle,
            QWidget* parent = nullptr);
  int topicId() const { return topicId_; }

 private:
  int topicId_;
};

// The pushed page of one topic; the missing notice when it cannot be shown.
class TopicPage : public QWidget {
  Q_OBJECT
 public:
  TopicPage(AppController& app, int topicId, std::optional<ContextVerse> context = std::nullopt,
            QWidget* parent = nullptr);
  QString title() const { return title_; }

 private:
  QString title_;
};

// The topics whose lines contain one verse, as at most maxTopics chips.
class VerseTopicList : public QWidget {
  Q_OBJECT
 public:
  VerseTopicList(AppController& app, int book, int chapter, int verse, int maxTopics = 10, QWidget* parent = nullptr);
};

class TopicalIndexMissingNotice : public QWidget {
  Q_OBJECT
 public:
  explicit TopicalIndexMissingNotice(AppController& app, QWidget* parent = nullptr);
};

// Pushes a TopicPage over the screen of context.
QWidget* openTopicPage(QWidget* context, AppController& app, int topicId,
                       std::optional<ContextVerse> contextVerse = std::nullopt);

// The page's bar: a back button (closes the page holding it) and a title.
QWidget* topicAppBar(QWidget* page, const QString& title);

}  // namespace tarvene
