#pragma once
// "사전": every dictionary in one place, as the dictionaries section's page.
// The concise lexicons beside the program, the Strong's lexicon, the installed
// dictionary modules, the topical index and the outside web dictionaries; a
// card opens its screen or the site in the browser. Cards of screens that are
// not part of the build are left out. Its texts are Korean in every interface
// language. The cards follow the registry: the page rebuilds them when a
// module job ends.
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace tarvene {

class AppController;

struct DictionaryListCard {
  QString name;  // object name of the card ("dictionary-card-…")
  QString title;
  QString subtitle;
  QString route;  // the screen it opens, or empty for a site
  QString routeText;
  QVariantMap routeValues;
  QString site;  // the address a site card opens
  bool operator==(const DictionaryListCard&) const = default;
};

struct DictionaryListItem {
  enum class Kind { heading, card };
  Kind kind = Kind::card;
  QString text;  // a heading's text
  int headingSize = 18;
  DictionaryListCard card;
  bool operator==(const DictionaryListItem&) const = default;
};

// The page's items in order for the registry and routes as they are now.
std::vector<DictionaryListItem> dictionaryListItems(AppController& app);

class DictionaryListPage : public QWidget {
  Q_OBJECT
 public:
  explicit DictionaryListPage(std::shared_ptr<AppController> app, QWidget* parent = nullptr);
  void rebuild();
  const std::vector<DictionaryListItem>& items() const { return items_; }

 private:
  void openCard(const DictionaryListCard& card);

  std::shared_ptr<AppController> app_;
  std::vector<DictionaryListItem> items_;
  QVBoxLayout* column_ = nullptr;
};

}  // namespace tarvene
