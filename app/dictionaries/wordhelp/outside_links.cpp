/*
 * Turns a word into an ordered list of web lookups, chosen first by the word-help language and
 * then by the UI language. The word is percent-encoded once and that text goes into each address.
 * Links are shown in the order they are pushed, so moving a push_back changes the popup.
 */
#include "dictionaries/wordhelp/outside_links.h"

#include "core/l10n/localize.h"

namespace tarvene {

std::vector<OutsideLink> outsideDictionaryLinks(const QString& word, const QString& wordHelpLanguage) {
  // Encoded as UTF-8 bytes, so 看 becomes %E7%9C%8B, and a space, & or # in the word cannot split
  // the address. The result is plain ASCII, which Latin-1 reads without loss.
  const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(word));
  auto url = [](const QString& text) { return QUrl(text, QUrl::StrictMode); };
  const UiLang ui = uiLang();
  const QString target = ui == UiLang::ko ? QStringLiteral("ko") : ui == UiLang::en ? QStringLiteral("en")
                                                                                    : QStringLiteral("zh-CN");
  const bool chinese = wordHelpLanguage == QLatin1String("zh");
  // One arg call fills the three markers in a single pass, so a %20 inside the encoded word is not
  // taken for a marker.
  const OutsideLink translator{localize(QStringLiteral("구글 번역")),
                               url(QStringLiteral("https://translate.google.com/?sl=%1&tl=%2&text=%3")
                                       .arg(chinese ? QStringLiteral("zh-CN") : QStringLiteral("en"), target, encoded))};
  std::vector<OutsideLink> links;
  if (chinese) {
    // A Korean UI gets four Chinese links, the others three.
    if (ui == UiLang::ko)
      links.push_back({localize(QStringLiteral("네이버 중국어사전")),
                       url(QStringLiteral("https://zh.dict.naver.com/#/search?query=") + encoded)});
    links.push_back(translator);
    links.push_back({QStringLiteral("MDBG"), url(QStringLiteral("https://www.mdbg.net/chinese/dictionary?wdqb=") + encoded)});
    if (ui == UiLang::ko)
      links.push_back({localize(QStringLiteral("다음 중국어사전")),
                       url(QStringLiteral("https://dic.daum.net/search.do?q=%1&dic=ch").arg(encoded))});
    else
      links.push_back({QStringLiteral("Wiktionary"), url(QStringLiteral("https://en.wiktionary.org/wiki/") + encoded)});
    return links;
  }
  if (ui == UiLang::ko) {
    links.push_back({localize(QStringLiteral("네이버 영어사전")),
                     url(QStringLiteral("https://en.dict.naver.com/#/search?query=") + encoded)});
    links.push_back({localize(QStringLiteral("다음 영어사전")),
                     url(QStringLiteral("https://dic.daum.net/search.do?q=%1&dic=eng").arg(encoded))});
  }
  links.push_back(translator);
  links.push_back({QStringLiteral("Cambridge"),
                   url(QStringLiteral("https://dictionary.cambridge.org/dictionary/english/") + encoded)});
  links.push_back({QStringLiteral("Merriam-Webster"),
                   url(QStringLiteral("https://www.merriam-webster.com/dictionary/") + encoded)});
  return links;
}

}  // namespace tarvene
