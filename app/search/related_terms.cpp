/*
 * Turns a typed word into ready-made groups of search words and passages, from a fixed table held
 * in the code. matchRelatedTerms picks the entries that contain the text, whatever language it was
 * typed in. termsInLanguage then gives an entry's words in the language of the Bible to be
 * searched, and relatedTermsLabel gives the one word to show. All of them split the "|"-separated
 * strings with the same helper at each call, while the table itself is built once and does not
 * change afterwards.
 */
#include "search/related_terms.h"

#include <algorithm>

#include "core/l10n/localize.h"

namespace tarvene {

namespace {

using K = SearchKind;

// Each row holds the kind, the Korean, English and Chinese alternatives, and the passages as book,
// chapter, first and last verse. {1, 2, 1, 3} is book 1, chapter 2, verses 1 to 3, and {2, 14, 0,
// 0} is the whole of chapter 14 in book 2. Only the events rows carry passages. Order matters
// twice: results come out in row order, and the first alternative of each language is the entry's
// label.
std::vector<RelatedTerms> buildTable() {
  return {
      {K::related, "사랑|자비|긍휼", "love|compassion|mercy|charity", "爱|慈爱|怜悯", {}},
      {K::related, "믿음|신뢰|믿는", "faith|trust|believe", "信心|信靠|相信", {}},
      {K::related, "소망|희망|기대", "hope|expectation", "盼望|希望", {}},
      {K::related, "기쁨|즐거움|즐거워", "joy|gladness|rejoice", "喜乐|欢喜|快乐", {}},
      {K::related, "평안|평화|화평", "peace|peaceful", "平安|和平", {}},
      {K::related, "용서|사함|사하", "forgive|forgiveness|pardon", "赦免|饶恕", {}},
      {K::related, "지혜|명철|슬기", "wisdom|understanding|wise", "智慧|聪明", {}},
      {K::related, "기도|간구|부르짖", "pray|prayer|supplication", "祷告|祈求|呼求", {}},
      {K::related, "구원|구속|건지", "salvation|redemption|deliver", "救恩|救赎|拯救", {}},
      {K::related, "회개|돌이켜|돌아오", "repent|repentance|turn back", "悔改|回转", {}},
      {K::related, "감사|찬양|찬송", "thank|praise|thanksgiving", "感谢|赞美|称谢", {}},
      {K::related, "고난|환난|고통", "suffer|affliction|trouble", "苦难|患难|痛苦", {}},
      {K::related, "위로|격려|권면", "comfort|encourage|exhort", "安慰|劝勉", {}},
      {K::related, "인내|오래 참|참으", "patience|endurance|perseverance", "忍耐|恒心", {}},
      {K::related, "거룩|성결|깨끗", "holy|holiness|sanctify|clean", "圣洁|洁净", {}},
      {K::related, "영생|영원한 생명|생명", "eternal life|everlasting life|life", "永生|生命", {}},

      {K::events, "천지창조|창조", "creation|create", "创造|创世", {{1, 1, 0, 0}, {1, 2, 1, 3}}},
      {K::events, "타락|선악과", "fall of man|forbidden fruit", "堕落|禁果", {{1, 3, 0, 0}}},
      {K::events, "홍수|노아의 방주", "flood|Noah's ark", "洪水|方舟", {{1, 6, 0, 0}, {1, 7, 0, 0}, {1, 8, 0, 0}}},
      {K::events, "바벨탑|바벨", "tower of Babel|Babel", "巴别塔|巴别", {{1, 11, 1, 9}}},
      {K::events, "출애굽|유월절", "exodus|Passover", "出埃及|逾越节", {{2, 12, 1, 42}}},
      {K::events, "홍해|바다를 건넘", "Red Sea|crossing the sea", "红海|过红海", {{2, 14, 0, 0}}},
      {K::events, "십계명", "Ten Commandments", "十诫", {{2, 20, 1, 17}}},
      {K::events, "다윗과 골리앗|골리앗", "David and Goliath|Goliath", "大卫与歌利亚|歌利亚", {{9, 17, 0, 0}}},
      {K::events, "바벨론 포로|포로", "Babylonian exile|captivity", "被掳|巴比伦之囚", {{12, 25, 0, 0}}},
      {K::events, "예수 탄생|성탄|탄생", "birth of Jesus|nativity", "耶稣降生|降生", {{42, 2, 1, 20}}},
      {K::events,
       "산상수훈|팔복",
       "Sermon on the Mount|Beatitudes",
       "登山宝训|八福",
       {{40, 5, 0, 0}, {40, 6, 0, 0}, {40, 7, 0, 0}}},
      {K::events, "오병이어|오천 명", "feeding the five thousand|five loaves", "五饼二鱼", {{43, 6, 1, 15}}},
      {K::events, "최후의 만찬|성찬", "Last Supper|Lord's Supper", "最后的晚餐|圣餐", {{42, 22, 7, 23}}},
      {K::events, "십자가|십자가형", "crucifixion|cross", "十字架|钉十字架", {{40, 27, 32, 56}}},
      {K::events, "부활|빈 무덤", "resurrection|empty tomb", "复活|空坟墓", {{40, 28, 1, 15}, {43, 20, 0, 0}}},
      {K::events, "오순절|성령 강림", "Pentecost", "五旬节|圣灵降临", {{44, 2, 1, 41}}},
      {K::events, "바울의 회심|다메섹", "conversion of Paul|Damascus road", "保罗归主|大马士革路", {{44, 9, 1, 22}}},

      {K::geography, "산|산지|언덕", "mountain|hill", "山|山地", {}},
      {K::geography, "강|시내|요단", "river|stream|Jordan", "河|溪|约旦", {}},
      {K::geography, "바다|해변", "sea|shore|coast", "海|海边", {}},
      {K::geography, "광야|사막", "wilderness|desert", "旷野|沙漠", {}},
      {K::geography, "골짜기|평야|들", "valley|plain|field", "谷|平原|田野", {}},
      {K::geography, "예루살렘|시온", "Jerusalem|Zion|Sion", "耶路撒冷|锡安", {}},
      {K::geography, "갈릴리|갈릴리 바다", "Galilee|Sea of Galilee", "加利利|加利利海", {}},
      {K::geography, "베들레헴", "Bethlehem", "伯利恒", {}},
      {K::geography, "감람산", "Mount of Olives|Olivet", "橄榄山", {}},
      {K::geography, "시내산|시내 산", "Mount Sinai|Sinai", "西奈山|西奈", {}},

      {K::people, "아담", "Adam", "亚当", {}},
      {K::people, "하와", "Eve", "夏娃", {}},
      {K::people, "노아", "Noah|Noe", "挪亚", {}},
      {K::people, "아브라함|아브람", "Abraham|Abram", "亚伯拉罕|亚伯兰", {}},
      {K::people, "모세", "Moses", "摩西", {}},
      {K::people, "여호수아", "Joshua", "约书亚", {}},
      {K::people, "다윗", "David", "大卫", {}},
      {K::people, "솔로몬", "Solomon", "所罗门", {}},
      {K::people, "엘리야", "Elijah|Elias", "以利亚", {}},
      {K::people, "마리아", "Mary", "马利亚", {}},
      {K::people, "예수|그리스도", "Jesus|Christ", "耶稣|基督", {}},
      {K::people, "베드로|시몬", "Peter|Simon", "彼得|西门", {}},
      {K::people, "바울|사울", "Paul|Saul", "保罗|扫罗", {}},

      {K::climate, "비|이른 비|늦은 비", "rain|shower", "雨|秋雨|春雨", {}},
      {K::climate, "가뭄|기근", "drought|famine", "干旱|饥荒", {}},
      {K::climate, "바람|광풍|폭풍", "wind|storm|tempest", "风|暴风|风浪", {}},
      {K::climate, "눈|우박|서리", "snow|hail|frost", "雪|雹|霜", {}},
      {K::climate, "이슬|안개", "dew|mist", "露|雾", {}},
      {K::climate, "더위|추위|겨울|여름", "heat|cold|winter|summer", "炎热|寒冷|冬天|夏天", {}},

      {K::plants, "감람나무|감람|올리브", "olive|olive tree", "橄榄|橄榄树", {}},
      {K::plants, "포도나무|포도|포도원", "vine|grape|vineyard", "葡萄|葡萄树|葡萄园", {}},
      {K::plants, "무화과|무화과나무", "fig|fig tree", "无花果|无花果树", {}},
      {K::plants, "백향목|백향", "cedar", "香柏|香柏树", {}},
      {K::plants, "백합|꽃|들풀", "lily|lilies|flower|grass", "百合花|花|草", {}},
      {K::plants, "밀|보리|곡식", "wheat|barley|grain", "麦子|大麦|五谷", {}},
      {K::plants, "겨자|겨자씨", "mustard|mustard seed", "芥菜|芥菜种", {}},
      {K::plants, "종려나무|종려", "palm|palm tree", "棕树|棕", {}},

      {K::animals, "양|어린 양|양떼", "sheep|lamb|flock", "羊|羔羊|羊群", {}},
      {K::animals, "사자|사자 새끼", "lion|lions", "狮子|狮", {}},
      {K::animals, "독수리|매", "eagle|hawk", "鹰|鹫", {}},
      {K::animals, "비둘기|산비둘기", "dove|pigeon|turtledove", "鸽|斑鸠", {}},
      {K::animals, "뱀|독사", "serpent|snake|viper", "蛇|毒蛇", {}},
      {K::animals, "물고기|고기", "fish|fishes", "鱼", {}},
      {K::animals, "낙타|약대", "camel", "骆驼", {}},
      {K::animals, "나귀|당나귀", "donkey|ass|colt", "驴|驴驹", {}},
      {K::animals, "메뚜기|황충", "locust|locusts", "蝗虫|蚂蚱", {}},
      {K::animals, "까마귀|참새", "raven|sparrow", "乌鸦|麻雀", {}},
  };
}

// Splitting neither trims nor drops empty parts, so the table must have no spaces around "|" and
// no stray "|" at an end. The list has at least one element even for an empty string, which lets
// relatedTermsLabel call first() without a test.
QStringList alternatives(const char* utf8) { return QString::fromUtf8(utf8).split(QLatin1Char('|')); }

}  // namespace

const std::vector<RelatedTerms>& relatedTermsTable() {
  // Built on the first call and kept until the program ends. matchRelatedTerms hands out pointers
  // into this vector, so it must stay const: adding or removing rows later could leave those
  // pointers dangling.
  static const std::vector<RelatedTerms> table = buildTable();
  return table;
}

std::vector<const RelatedTerms*> matchRelatedTerms(const QString& text, SearchKind kind) {
  // Each alternative is lowered the same way before it is compared, so "eve" finds "Eve".
  const QString t = text.trimmed().toLower();
  std::vector<const RelatedTerms*> matched;
  for (const RelatedTerms& entry : relatedTermsTable()) {
    // related serves both as a kind of its own and as a request for every kind. "eve" asked as
    // people gives the Eve entry alone; asked as related it also gives entries of other kinds,
    // such as the one with "believe".
    if (kind != SearchKind::related && entry.kind != kind) continue;
    // Text that is empty after trimming skips the comparison, which leaves the kind as the only
    // filter.
    if (!t.isEmpty()) {
      // All three languages are tried, so "mercy" finds the first row even for a Korean Bible, and
      // termsInLanguage then supplies the Korean words to search for.
      const QStringList all = alternatives(entry.ko) + alternatives(entry.en) + alternatives(entry.zh);
      // The alternative must contain the typed text, not the reverse: "forgiv" finds "forgive",
      // but "forgiven" does not.
      const bool hit =
          std::any_of(all.begin(), all.end(), [&t](const QString& alt) { return alt.toLower().contains(t); });
      if (!hit) continue;
    }
    matched.push_back(&entry);
  }
  return matched;
}

// Only the start of the code is compared, and case counts: "zh-Hant" gives the Chinese words,
// while "KO", an empty code or any other language gives the English ones.
QStringList termsInLanguage(const RelatedTerms& entry, const QString& languageCode) {
  if (languageCode.startsWith(QLatin1String("ko"))) return alternatives(entry.ko);
  if (languageCode.startsWith(QLatin1String("zh"))) return alternatives(entry.zh);
  return alternatives(entry.en);
}

// Follows the language of the UI, unlike termsInLanguage, which follows the code it is given. A
// label can therefore be in another language than the words searched for.
QString relatedTermsLabel(const RelatedTerms& entry) {
  switch (uiLang()) {
    case UiLang::ko: return alternatives(entry.ko).first();
    case UiLang::zh: return alternatives(entry.zh).first();
    case UiLang::en: return alternatives(entry.en).first();
  }
  // Reached only if uiLang() gives a value without a case above; the Korean label then stands in,
  // so a new UI language needs its own case.
  return alternatives(entry.ko).first();
}

}  // namespace tarvene
