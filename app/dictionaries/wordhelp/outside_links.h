#pragma once
// The outside web dictionaries and the web translator for a word, in the
// order the word popup shows them; which ones depends on the UI language.
#include <QString>
#include <QUrl>
#include <vector>

namespace tarvene {

struct OutsideLink {
  QString name;  // as shown
  QUrl url;
  bool operator==(const OutsideLink&) const = default;
};

// `wordHelpLanguage` "zh" gives the Chinese dictionaries, anything else the English ones.
std::vector<OutsideLink> outsideDictionaryLinks(const QString& word, const QString& wordHelpLanguage);

}  // namespace tarvene
