/*
 * Builds the article library page, the page of a single category, and the article list that both
 * use. The library page keeps its state in the open library, its categories, the search results
 * and an error text; opening, closing and searching change that state, and rebuild() then draws
 * the whole body from it. The module choice drives opening and closing through two callbacks.
 * Pages pushed on top share the library object, so they check that it is still open before they
 * read from it.
 */
#include "study/ui/article_library_page.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/elided_lines.h"
#include "core/ui/grouped_section.h"
#include "core/ui/icon_badge.h"
#include "core/ui/icons.h"
#include "core/ui/menu_indicator.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"
#include "modules/manager/module_manager_page.h"
#include "modules/module_catalogue.h"
#include "modules/module_choice.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "modules/ui/page_functions.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_modules.h"
#include "study/ui/article_reader_page.h"
#include "study/ui/study_page_bar.h"
#include "study/ui/study_tap_row.h"

namespace tarvene {

namespace {

// Serves both as the module type to look for and as the settings key under which the chosen
// library's id is saved.
const QString kLibraryKind = QStringLiteral("library");
// Walked in a cycle by buildTree(), whose modulus of 5 must match the number of colours here.
const QColor kChildBadges[] = {QColor(0xC8102E), QColor(0x5856D6), QColor(0xFF9500), QColor(0x30B0C7),
                               QColor(0x34C759)};
const QColor kOtherBadge(0x8E8E93);

QScrollArea* pageScroll(QWidget* parent, QWidget* content) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // The content is resized to the viewport's width, so long text wraps and no sideways scrolling
  // is needed.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  return scroll;
}

QLabel* secondaryLine(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Plain text keeps markup in a module's strings from being interpreted as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setTextRole(label, TextRole::bodySmall);
  label->setProperty("inkRole", QStringLiteral("secondary"));
  return label;
}

// Both steps are needed: the auto-fill flag makes the widget paint its background, and the
// palette's Window colour says with what.
void paintPage(QWidget* page) {
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, cardSurfaceColor(currentTheme()));
  page->setPalette(palette);
}

}  // namespace

void openArticle(QWidget* context, const std::shared_ptr<AppController>& controller,
                 const std::shared_ptr<ArticleLibrary>& library, int articleId) {
  // A library a module job has closed since the list was made has nothing to open.
  if (!library || !library->isOpen()) return;
  // Read again by id because the articles in a list carry no body. An id that is no longer found
  // opens nothing.
  const auto article = articleById(*library, articleId);
  if (!article) return;
  pushPage(context, new ArticleReaderPage(controller, library, *article));
}

// Pass categoryNames when the list mixes categories, as search results do; null leaves the
// category out of the meta line. Each row holds its own reference to the library, so the object
// outlives a switch to another library, though it may be closed by then.
QWidget* makeArticleList(const std::shared_ptr<AppController>& controller,
                         const std::shared_ptr<ArticleLibrary>& library, const std::vector<Article>& articles,
                         const std::map<int, QString>* categoryNames, QWidget* parent) {
  auto* list = new QWidget(parent);
  list->setObjectName(QStringLiteral("article-list"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(centeredSheetPadding(parent, QMargins(16, 8, 16, 24)));
  column->setSpacing(0);
  for (size_t i = 0; i < articles.size(); ++i) {
    const Article& a = articles[i];
    const int id = a.id;
    auto* row = new StudyTapRow(
        [list, controller, library, id] { openArticle(list, controller, library, id); }, nullptr);
    row->setObjectName(QStringLiteral("article-row"));
    row->setAccessibleName(a.title);
    auto* texts = new QVBoxLayout(row);
    texts->setContentsMargins(16, 10, 16, 10);
    texts->setSpacing(2);
    auto* title = new ElidedLines(a.title, 2, row);
    title->setObjectName(QStringLiteral("article-row-title"));
    setTextRole(title, TextRole::bodyLarge);
    texts->addWidget(title);
    if (!a.summary.isEmpty()) {
      auto* summary = new ElidedLines(a.summary, 2, row);
      summary->setObjectName(QStringLiteral("article-row-summary"));
      setTextRole(summary, TextRole::bodyMedium);
      texts->addWidget(summary);
    }
    QStringList meta;
    if (categoryNames)
      if (const auto it = categoryNames->find(a.category); it != categoryNames->end()) meta << it->second;
    meta << articleDateLabel(a.date);
    auto* metaLine = secondaryLine(meta.join(QStringLiteral(" · ")), row);
    metaLine->setObjectName(QStringLiteral("article-row-meta"));
    texts->addWidget(metaLine);
    // The first two arguments mark the first and last row. Of three articles, index 0 is first and
    // index 2 last (2 + 1 == 3); a single article is both.
    column->addWidget(new GroupedRow(i == 0, i + 1 == articles.size(), row, 16, list));
  }
  column->addStretch(1);
  return list;
}

ArticleLibraryPage::ArticleLibraryPage(std::shared_ptr<AppController> controller,
                                       std::optional<QString> preferredLibraryId, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), preferredId_(std::move(preferredLibraryId)) {
  setObjectName(QStringLiteral("article-library-page"));
  setProperty(kRetranslatesItself, true);
  paintPage(this);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  const StudyPageBar bar = makeStudyPageBar(this, localize("서고"), "article-library-title");
  title_ = bar.title;
  barRow_ = bar.row;
  column_->addWidget(bar.bar);

  searchBox_ = new QWidget(this);
  auto* searchRow = new QHBoxLayout(searchBox_);
  searchRow->setContentsMargins(centeredSheetPadding(this, QMargins(16, 4, 16, 8)));
  search_ = new QLineEdit(searchBox_);
  search_->setObjectName(QStringLiteral("article-search"));
  search_->addAction(themedIcon(IconKind::search, currentTheme().secondaryInk()), QLineEdit::LeadingPosition);
  search_->setClearButtonEnabled(true);
  search_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 10px; padding: 6px; }")
                             .arg(cssRgba(fillColor(currentTheme()))));
  // Every change of the text runs the query and redraws the body; the field itself lies outside
  // the body, so typing is not interrupted by the redraw.
  connect(search_, &QLineEdit::textChanged, this, guarded([this] { search(); }));
  searchRow->addWidget(search_);
  column_->addWidget(searchBox_);

  // The first callback opens a library and reports whether that worked; the second lets go of the
  // current one and shows the page without it.
  choice_ = std::make_unique<ModuleChoice>(
      *controller_, kLibraryKind, [this](const QString& id) { return openLibrary(id); },
      [this] {
        closeLibrary();
        // Skipped during destruction, when a redraw would create widgets in a page that is going
        // away.
        if (!disposing_) rebuild();
      });
  // The placeholder is set here and nowhere else in the page; the bar and body get their new texts
  // from rebuild().
  onLanguageChange(this, [this] {
    if (search_) search_->setPlaceholderText(localize("제목·본문에서 찾기"));
    rebuild();
  });
  // Comes last because opening a library searches and redraws, which needs the bar, the search
  // field and choice_ in place.
  choice_->start(preferredId_);
}

ArticleLibraryPage::~ArticleLibraryPage() {
  // The flag is set first so that a release callback during the next step does not redraw. The
  // choice goes before the library because its callbacks use this page.
  disposing_ = true;
  choice_.reset();
  closeLibrary();
}

bool ArticleLibraryPage::switchLibrary(const QString& id) { return choice_->choose(id); }

void ArticleLibraryPage::setSearchText(const QString& text) {
  // Goes through the field so that its textChanged signal starts the search, just as typing does.
  if (search_) search_->setText(text);
}

// Works on local variables until both the open and the category read have succeeded. On failure
// the library shown before stays in use, with the error line above it, and false is returned.
bool ArticleLibraryPage::openLibrary(const QString& id) {
  std::shared_ptr<ArticleLibrary> opened;
  std::vector<ArticleCategory> categories;
  try {
    const auto record = installedModule(*controller_, id);
    if (!record || record->type != kLibraryKind) throw LocalizedError(QStringLiteral("받은 서고 자료가 없습니다."));
    opened = ArticleLibrary::open(installedModuleFile(*controller_, *record));
    categories = libraryCategories(*opened);
  } catch (const std::exception&) {
    error_ = localize("서고를 열지 못했습니다: {0}", {errorText(std::current_exception())});
    rebuild();
    return false;
  }
  // Closes the old library and clears its results; the search below then runs the text still in
  // the field against the new one.
  closeLibrary();
  library_ = std::move(opened);
  categories_ = std::move(categories);
  // Reset before search(), which may set an error of its own.
  error_.reset();
  // Saved after a successful open, so a library that fails to open never replaces the stored
  // choice.
  if (controller_->settingsStore) controller_->settings().setString(kLibraryKind, id);
  search();
  return true;
}

void ArticleLibraryPage::closeLibrary() {
  // Closed explicitly because pushed pages and list rows may still hold the object; they find it
  // closed and do nothing.
  if (library_) library_->close();
  library_.reset();
  categories_.clear();
  results_.clear();
}

void ArticleLibraryPage::search() {
  // Cleared first, so a query that throws leaves no results from the previous text.
  results_.clear();
  if (library_ && search_) {
    try {
      results_ = searchArticles(*library_, search_->text());
    } catch (const std::exception&) {
      error_ = localize("서고를 열지 못했습니다: {0}", {errorText(std::current_exception())});
    }
  }
  // Runs on success, on failure and without a library, so callers need no redraw of their own.
  rebuild();
}

void ArticleLibraryPage::updateBar() {
  if (title_) title_->setText(library_ ? library_->titleIn(contentLanguageCode(*controller_)) : localize("서고"));
  // Removed before the test below, so the button also disappears when the library is closed or
  // fewer than two remain installed.
  delete switch_.data();
  const auto installed = installedModulesOfKind(*controller_, kLibraryKind);
  if (!library_ || installed.size() < 2) return;
  auto* button = new QToolButton;
  button->setObjectName(QStringLiteral("article-library-switch"));
  button->setToolTip(localize("서고 바꾸기"));
  button->setAccessibleName(localize("서고 바꾸기"));
  button->setIcon(themedIcon(IconKind::menu, currentTheme().ink()));
  button->setAutoRaise(true);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setStyleSheet(noMenuIndicatorStyle());
  auto* menu = new QMenu(button);
  menu->setObjectName(QStringLiteral("article-library-switch-menu"));
  const QString lang = titleLanguageOf(*controller_);
  const auto& catalogue = controller_->moduleManager ? controller_->moduleManager->catalogue() : std::nullopt;
  for (const InstalledModule& m : installed) {
    // The id stands in when there is no catalogue or it has no entry for the module.
    QString label = m.id;
    if (catalogue)
      if (const CatalogueEntry* entry = catalogueEntryById(*catalogue, m.id))
        label = localizedCatalogueTitle(*entry, lang);
    // A menu reads a single "&" as a shortcut marker, so the label's ampersands are made literal.
    QAction* action = menu->addAction(literalAmpersands(label));
    action->setObjectName(QStringLiteral("article-library-switch-") + m.id);
    action->setCheckable(true);
    action->setChecked(m.id == library_->id());
    // Copied for the handler, which runs after the local list of modules is gone.
    const QString id = m.id;
    connect(action, &QAction::triggered, this, guarded([this, id] { switchLibrary(id); }));
  }
  button->setMenu(menu);
  barRow_->addWidget(button);
  switch_ = button;
}

// Draws the body anew from the page's state. An error line comes on top of whatever follows: the
// no-library message, the search results or their empty message, or the category tree.
void ArticleLibraryPage::rebuild() {
  updateBar();
  if (searchBox_) searchBox_->setVisible(library_ != nullptr);
  if (body_) {
    // Hidden at once so that the old body takes no space beside the new one. Deletion waits for
    // the event loop, so a handler still running in one of its widgets is not cut off.
    body_->hide();
    body_->deleteLater();
  }
  body_ = new QWidget(this);
  body_->setObjectName(QStringLiteral("article-library-body"));
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column_->addWidget(body_, 1);
  if (error_) {
    auto* line = new QLabel(*error_, body_);
    line->setObjectName(QStringLiteral("article-library-error"));
    line->setWordWrap(true);
    line->setContentsMargins(20, 4, 20, 8);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().scheme.error.name()));
    column->addWidget(line);
  }
  if (!library_) {
    column->addWidget(buildNoLibrary(body_), 1);
    return;
  }
  // Trimmed as searchArticles() does: a field holding just spaces shows the tree, not the message
  // that nothing was found.
  if (search_ && !search_->text().trimmed().isEmpty()) {
    if (results_.empty()) {
      column->addWidget(makeStudyPageMessage(localize("찾은 글이 없습니다."), "article-search-none", body_), 1);
      return;
    }
    std::map<int, QString> names;
    // Results can come from different categories, so their names are gathered for the meta lines.
    for (const ArticleCategory& c : categories_) names[c.id] = c.name;
    auto* list = makeArticleList(controller_, library_, results_, &names, body_);
    list->setObjectName(QStringLiteral("article-search-results"));
    column->addWidget(pageScroll(body_, list), 1);
    return;
  }
  column->addWidget(pageScroll(body_, buildTree(body_)), 1);
}

// Root categories with children become sections of their own, in the order of categories_;
// childless roots are collected into one closing section. With roots A (a1, a2), B and C (c1), the
// page shows A, then C, then the others with B.
QWidget* ArticleLibraryPage::buildTree(QWidget* parent) {
  auto* tree = new QWidget(parent);
  tree->setObjectName(QStringLiteral("article-category-tree"));
  auto* column = new QVBoxLayout(tree);
  column->setContentsMargins(centeredSheetPadding(this, QMargins(0, 4, 0, 24)));
  column->setSpacing(0);
  auto categoryRow = [this](const ArticleCategory& category, const QColor& badge) {
    auto* row = new StudyTapRow(
        [this, category] {
          pushPage(this, new ArticleCategoryPage(controller_, library_, category));
        },
        nullptr);
    row->setObjectName(QStringLiteral("article-category-row"));
    row->setAccessibleName(category.name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(14, 8, 12, 8);
    line->setSpacing(14);
    line->addWidget(new IconBadge(IconKind::book, badge, 30, row));
    auto* name = new QLabel(category.name, row);
    name->setTextFormat(Qt::PlainText);
    setTextRole(name, TextRole::bodyLarge);
    line->addWidget(name, 1);
    auto* count = secondaryLine(QString::number(category.articleCount), row);
    count->setWordWrap(false);
    line->addWidget(count);
    auto* chevron = new QLabel(row);
    chevron->setPixmap(iconPixmap(IconKind::chevronRight, currentTheme().secondaryInk(), 16));
    line->addWidget(chevron);
    return row;
  };
  std::vector<const ArticleCategory*> lonely;
  // Counts on across sections, so the colours continue: in the example above a1, a2 and c1 take
  // colours 0, 1 and 2. A sixth child starts over at 0.
  int childRow = 0;
  int total = 0;
  // Each count covers a category's own articles, so the plain sum counts none twice: a root with 4
  // and children with 3 and 5 give 12.
  for (const ArticleCategory& c : categories_) total += c.articleCount;
  for (const ArticleCategory& root : categories_) {
    if (root.parent) continue;
    QList<QWidget*> rows;
    for (const ArticleCategory& child : categories_)
      if (child.parent == root.id) rows << categoryRow(child, kChildBadges[childRow++ % 5]);
    if (rows.isEmpty()) {
      // Pointers into categories_ are fine here, since the vector does not change while the tree
      // is being built.
      lonely.push_back(&root);
      continue;
    }
    auto* section = new GroupedSection(root.name, rows, 60);
    section->setObjectName(QStringLiteral("article-category-section"));
    column->addWidget(section);
  }
  if (!lonely.empty()) {
    QList<QWidget*> rows;
    for (const ArticleCategory* c : lonely) rows << categoryRow(*c, kOtherBadge);
    auto* section = new GroupedSection(localize("그 밖의 분류"), rows, 60);
    section->setObjectName(QStringLiteral("article-category-others"));
    column->addWidget(section);
  }
  QString footer = localize("글 {0}편", {QString::number(total)});
  if (library_->attribution()) footer += QStringLiteral(" · ") + *library_->attribution();
  auto* foot = secondaryLine(footer, tree);
  foot->setObjectName(QStringLiteral("article-library-footer"));
  foot->setContentsMargins(16, 4, 16, 0);
  column->addWidget(foot);
  column->addStretch(1);
  return tree;
}

QWidget* ArticleLibraryPage::buildNoLibrary(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("article-library-none"));
  auto* column = new QVBoxLayout(box);
  // With one part of stretch above and two below, the message sits a third of the way down the
  // free space.
  column->addStretch(1);
  auto* icon = new QLabel(box);
  icon->setPixmap(iconPixmap(IconKind::book, currentTheme().secondaryInk(), 56));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addWidget(makeStudyPageMessage(localize("받은 서고 자료가 없습니다."), "article-library-none-text", box));
  column->addSpacing(12);
  auto* get = new QPushButton(localize("자료 받기"), box);
  get->setObjectName(QStringLiteral("article-library-get"));
  setButtonStyle(get, "filled");
  get->setCursor(Qt::PointingHandCursor);
  connect(get, &QPushButton::clicked, this, guarded([this] { openModuleManagerPage(this, controller_); }));
  column->addWidget(get, 0, Qt::AlignHCenter);
  column->addStretch(2);
  return box;
}

ArticleCategoryPage::ArticleCategoryPage(std::shared_ptr<AppController> controller,
                                         std::shared_ptr<ArticleLibrary> library, const ArticleCategory& category,
                                         QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("article-category-page"));
  paintPage(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeStudyPageBar(this, category.name, "article-category-title").bar);
  std::vector<Article> articles;
  // Read once, when the page is made. A library that is missing or already closed gives an empty
  // list.
  if (library && library->isOpen()) articles = articlesInCategory(*library, category.id);
  // No category names are passed, since the bar already shows the one category.
  column->addWidget(pageScroll(this, makeArticleList(controller, library, articles, nullptr, this)), 1);
}

}  // namespace tarvene
