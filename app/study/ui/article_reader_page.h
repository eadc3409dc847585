#pragma once
// One article of an article library as a scrolling page: its title, category
// and date, the body's blocks (headings, quotations with their attribution,
// link cards to other articles, list items, paragraphs; verse references in
// the text open a preview of those verses), the source address and the
// library's credit line.
#include <QWidget>
#include <memory>

#include "study/article_library.h"

namespace tarvene {

class AppController;

// The address with its percent-escapes decoded as UTF-8 ("+" stays "+"); an
// address whose escapes do not decode to UTF-8 is shown as stored.
QString articleSourceText(const QString& url);

class ArticleReaderPage : public QWidget {
  Q_OBJECT
 public:
  ArticleReaderPage(std::shared_ptr<AppController> controller, std::shared_ptr<ArticleLibrary> library,
                    Article article, QWidget* parent = nullptr);
  const Article& article() const { return article_; }
  QString titleText() const;

 private:
  std::shared_ptr<AppController> controller_;
  std::shared_ptr<ArticleLibrary> library_;
  Article article_;
  QString categoryName_;
};

}  // namespace tarvene
