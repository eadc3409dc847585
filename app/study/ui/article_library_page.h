#pragma once
// "서고": the browser of the installed article libraries. It keeps one library
// open (following module jobs through a ModuleChoice), shows its categories as
// a two-level tree, searches the titles and bodies of all its articles as the
// user types, switches to another installed library, and leads to a
// category's articles and to the article reader.
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>

#include "study/article_library.h"

class QLabel;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace tarvene {

class AppController;
class ModuleChoice;

// Pushes the article reader for that article of the library; nothing when the
// library has no such article (any more).
void openArticle(QWidget* context, const std::shared_ptr<AppController>& controller,
                 const std::shared_ptr<ArticleLibrary>& library, int articleId);

// The rows of a list of articles: title, summary, and the category's name (when
// the map knows it) and the date; a tap opens the article.
QWidget* makeArticleList(const std::shared_ptr<AppController>& controller,
                         const std::shared_ptr<ArticleLibrary>& library, const std::vector<Article>& articles,
                         const std::map<int, QString>* categoryNames, QWidget* parent);

class ArticleLibraryPage : public QWidget {
  Q_OBJECT
 public:
  ArticleLibraryPage(std::shared_ptr<AppController> controller, std::optional<QString> preferredLibraryId,
                     QWidget* parent = nullptr);
  ~ArticleLibraryPage() override;

  // Opens that installed library; one that cannot be opened leaves the page
  // as it was with a line saying why.
  bool switchLibrary(const QString& id);
  void setSearchText(const QString& text);

  ArticleLibrary* library() const { return library_.get(); }
  const std::vector<ArticleCategory>& categories() const { return categories_; }
  const std::vector<Article>& results() const { return results_; }
  const std::optional<QString>& errorLine() const { return error_; }

 private:
  bool openLibrary(const QString& id);
  void closeLibrary();
  void search();
  void rebuild();
  QWidget* buildTree(QWidget* parent);
  QWidget* buildNoLibrary(QWidget* parent);
  void updateBar();

  std::shared_ptr<AppController> controller_;
  std::optional<QString> preferredId_;
  std::shared_ptr<ArticleLibrary> library_;
  std::unique_ptr<ModuleChoice> choice_;
  std::vector<ArticleCategory> categories_;
  std::vector<Article> results_;
  std::optional<QString> error_;
  bool disposing_ = false;

  QPointer<QLabel> title_;
  QPointer<QWidget> switch_;
  QPointer<QWidget> searchBox_;
  QPointer<QLineEdit> search_;
  QPointer<QWidget> body_;
  QVBoxLayout* column_ = nullptr;
  QHBoxLayout* barRow_ = nullptr;
};

class ArticleCategoryPage : public QWidget {
 public:
  ArticleCategoryPage(std::shared_ptr<AppController> controller, std::shared_ptr<ArticleLibrary> library,
                      const ArticleCategory& category, QWidget* parent = nullptr);
};

}  // namespace tarvene
