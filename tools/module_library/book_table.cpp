/*
 * Holds one fixed table of 66 Bible books, each with its number, short code, testament, chapter
 * count and its names in Korean, English and Chinese, and gives read access to it. Rows stand in
 * book order, so a caller can go from a number to a row by position, or from a code to a row
 * through bookByOsis. In each name the strings are the language, the full name, the abbreviation
 * and the aliases; the aliases share one string, parted by bars, which splitAliases takes apart.
 * Lookups hand out references and pointers into the table, so callers own nothing.
 */
#include "module_library/book_table.h"

namespace tarvene::library {
namespace {

// Names: Korean as in the common Protestant Korean Bibles (aliases: Catholic and
// other familiar forms), English with SBL-style abbreviations, Chinese as in the
// Simplified Union Version (aliases: the Traditional forms). Aliases leave out
// short forms that are ordinary words ("Is", "Am", "He"), since references are
// also found inside running text.
const std::vector<BookEntry> kBooks = {
    {1, "Gen", "OT", 50, {{{"ko", "창세기", "창", ""}, {"en", "Genesis", "Gen", "Gn|Ge"}, {"zh", "创世记", "创", "創世記|創"}}}},
    {2, "Exod", "OT", 40, {{{"ko", "출애굽기", "출", "탈출기"}, {"en", "Exodus", "Exod", "Ex|Exo"}, {"zh", "出埃及记", "出", "出埃及記"}}}},
    {3, "Lev", "OT", 27, {{{"ko", "레위기", "레", ""}, {"en", "Leviticus", "Lev", "Lv"}, {"zh", "利未记", "利", "利未記"}}}},
    {4, "Num", "OT", 36, {{{"ko", "민수기", "민", ""}, {"en", "Numbers", "Num", "Nm"}, {"zh", "民数记", "民", "民數記"}}}},
    {5, "Deut", "OT", 34, {{{"ko", "신명기", "신", ""}, {"en", "Deuteronomy", "Deut", "Dt|Deu"}, {"zh", "申命记", "申", "申命記"}}}},
    {6, "Josh", "OT", 24, {{{"ko", "여호수아", "수", "여호수아기"}, {"en", "Joshua", "Josh", "Jos|Jsh"}, {"zh", "约书亚记", "书", "約書亞記|書"}}}},
    {7, "Judg", "OT", 21, {{{"ko", "사사기", "삿", "판관기"}, {"en", "Judges", "Judg", "Jdg|Jg"}, {"zh", "士师记", "士", "士師記"}}}},
    {8, "Ruth", "OT", 4, {{{"ko", "룻기", "룻", ""}, {"en", "Ruth", "Ruth", "Rt|Rth"}, {"zh", "路得记", "得", "路得記"}}}},
    {9, "1Sam", "OT", 31, {{{"ko", "사무엘상", "삼상", ""}, {"en", "1 Samuel", "1 Sam", "1Sa|I Samuel"}, {"zh", "撒母耳记上", "撒上", "撒母耳記上"}}}},
    {10, "2Sam", "OT", 24, {{{"ko", "사무엘하", "삼하", ""}, {"en", "2 Samuel", "2 Sam", "2Sa|II Samuel"}, {"zh", "撒母耳记下", "撒下", "撒母耳記下"}}}},
    {11, "1Kgs", "OT", 22, {{{"ko", "열왕기상", "왕상", ""}, {"en", "1 Kings", "1 Kgs", "1Ki|1Kin|I Kings"}, {"zh", "列王纪上", "王上", "列王紀上"}}}},
    {12, "2Kgs", "OT", 25, {{{"ko", "열왕기하", "왕하", ""}, {"en", "2 Kings", "2 Kgs", "2Ki|2Kin|II Kings"}, {"zh", "列王纪下", "王下", "列王紀下"}}}},
    {13, "1Chr", "OT", 29, {{{"ko", "역대상", "대상", ""}, {"en", "1 Chronicles", "1 Chr", "1Ch|1Chron|I Chronicles"}, {"zh", "历代志上", "代上", "歷代志上"}}}},
    {14, "2Chr", "OT", 36, {{{"ko", "역대하", "대하", ""}, {"en", "2 Chronicles", "2 Chr", "2Ch|2Chron|II Chronicles"}, {"zh", "历代志下", "代下", "歷代志下"}}}},
    {15, "Ezra", "OT", 10, {{{"ko", "에스라", "스", "에즈라기"}, {"en", "Ezra", "Ezra", "Ezr"}, {"zh", "以斯拉记", "拉", "以斯拉記"}}}},
    {16, "Neh", "OT", 13, {{{"ko", "느헤미야", "느", "느헤미야기"}, {"en", "Nehemiah", "Neh", ""}, {"zh", "尼希米记", "尼", "尼希米記"}}}},
    {17, "Esth", "OT", 10, {{{"ko", "에스더", "에", "에스테르기"}, {"en", "Esther", "Esth", "Est"}, {"zh", "以斯帖记", "斯", "以斯帖記"}}}},
    {18, "Job", "OT", 42, {{{"ko", "욥기", "욥", ""}, {"en", "Job", "Job", "Jb"}, {"zh", "约伯记", "伯", "約伯記"}}}},
    {19, "Ps", "OT", 150, {{{"ko", "시편", "시", ""}, {"en", "Psalms", "Ps", "Psalm|Psa|Pss"}, {"zh", "诗篇", "诗", "詩篇|詩"}}}},
    {20, "Prov", "OT", 31, {{{"ko", "잠언", "잠", ""}, {"en", "Proverbs", "Prov", "Prv"}, {"zh", "箴言", "箴", ""}}}},
    {21, "Eccl", "OT", 12, {{{"ko", "전도서", "전", "코헬렛"}, {"en", "Ecclesiastes", "Eccl", "Ecc|Eccles|Qoheleth"}, {"zh", "传道书", "传", "傳道書|傳"}}}},
    {22, "Song", "OT", 8, {{{"ko", "아가", "아", "아가서"}, {"en", "Song of Solomon", "Song", "Song of Songs|Sng|Canticles"}, {"zh", "雅歌", "歌", ""}}}},
    {23, "Isa", "OT", 66, {{{"ko", "이사야", "사", "이사야서"}, {"en", "Isaiah", "Isa", ""}, {"zh", "以赛亚书", "赛", "以賽亞書|賽"}}}},
    {24, "Jer", "OT", 52, {{{"ko", "예레미야", "렘", "예레미야서"}, {"en", "Jeremiah", "Jer", "Jr"}, {"zh", "耶利米书", "耶", "耶利米書"}}}},
    {25, "Lam", "OT", 5, {{{"ko", "예레미야애가", "애", "애가"}, {"en", "Lamentations", "Lam", ""}, {"zh", "耶利米哀歌", "哀", ""}}}},
    {26, "Ezek", "OT", 48, {{{"ko", "에스겔", "겔", "에제키엘서"}, {"en", "Ezekiel", "Ezek", "Ezk|Eze"}, {"zh", "以西结书", "结", "以西結書|結"}}}},
    {27, "Dan", "OT", 12, {{{"ko", "다니엘", "단", "다니엘서"}, {"en", "Daniel", "Dan", "Dn"}, {"zh", "但以理书", "但", "但以理書"}}}},
    {28, "Hos", "OT", 14, {{{"ko", "호세아", "호", "호세아서"}, {"en", "Hosea", "Hos", ""}, {"zh", "何西阿书", "何", "何西阿書"}}}},
    {29, "Joel", "OT", 3, {{{"ko", "요엘", "욜", "요엘서"}, {"en", "Joel", "Joel", "Jl|Jol"}, {"zh", "约珥书", "珥", "約珥書"}}}},
    {30, "Amos", "OT", 9, {{{"ko", "아모스", "암", "아모스서"}, {"en", "Amos", "Amos", "Amo"}, {"zh", "阿摩司书", "摩", "阿摩司書"}}}},
    {31, "Obad", "OT", 1, {{{"ko", "오바댜", "옵", ""}, {"en", "Obadiah", "Obad", "Oba"}, {"zh", "俄巴底亚书", "俄", "俄巴底亞書"}}}},
    {32, "Jonah", "OT", 4, {{{"ko", "요나", "욘", "요나서"}, {"en", "Jonah", "Jonah", "Jnh"}, {"zh", "约拿书", "拿", "約拿書"}}}},
    {33, "Mic", "OT", 7, {{{"ko", "미가", "미", ""}, {"en", "Micah", "Mic", "Mc"}, {"zh", "弥迦书", "弥", "彌迦書|彌"}}}},
    {34, "Nah", "OT", 3, {{{"ko", "나훔", "나", ""}, {"en", "Nahum", "Nah", "Nam"}, {"zh", "那鸿书", "鸿", "那鴻書|鴻"}}}},
    {35, "Hab", "OT", 3, {{{"ko", "하박국", "합", ""}, {"en", "Habakkuk", "Hab", "Hb"}, {"zh", "哈巴谷书", "哈", "哈巴谷書"}}}},
    {36, "Zeph", "OT", 3, {{{"ko", "스바냐", "습", ""}, {"en", "Zephaniah", "Zeph", "Zep|Zp"}, {"zh", "西番雅书", "番", "西番雅書"}}}},
    {37, "Hag", "OT", 2, {{{"ko", "학개", "학", ""}, {"en", "Haggai", "Hag", "Hg"}, {"zh", "哈该书", "该", "哈該書|該"}}}},
    {38, "Zech", "OT", 14, {{{"ko", "스가랴", "슥", ""}, {"en", "Zechariah", "Zech", "Zec|Zc"}, {"zh", "撒迦利亚书", "亚", "撒迦利亞書|亞"}}}},
    {39, "Mal", "OT", 4, {{{"ko", "말라기", "말", ""}, {"en", "Malachi", "Mal", "Ml"}, {"zh", "玛拉基书", "玛", "瑪拉基書|瑪"}}}},
    {40, "Matt", "NT", 28, {{{"ko", "마태복음", "마", "마태오 복음서"}, {"en", "Matthew", "Matt", "Mt|Mat"}, {"zh", "马太福音", "太", "馬太福音"}}}},
    {41, "Mark", "NT", 16, {{{"ko", "마가복음", "막", "마르코 복음서"}, {"en", "Mark", "Mark", "Mk|Mrk"}, {"zh", "马可福音", "可", "馬可福音"}}}},
    {42, "Luke", "NT", 24, {{{"ko", "누가복음", "눅", "루카 복음서"}, {"en", "Luke", "Luke", "Lk|Luk"}, {"zh", "路加福音", "路", ""}}}},
    {43, "John", "NT", 21, {{{"ko", "요한복음", "요", "요한 복음서"}, {"en", "John", "John", "Jn|Jhn|Joh"}, {"zh", "约翰福音", "约", "約翰福音|約"}}}},
    {44, "Acts", "NT", 28, {{{"ko", "사도행전", "행", ""}, {"en", "Acts", "Acts", "Act"}, {"zh", "使徒行传", "徒", "使徒行傳"}}}},
    {45, "Rom", "NT", 16, {{{"ko", "로마서", "롬", ""}, {"en", "Romans", "Rom", "Rm"}, {"zh", "罗马书", "罗", "羅馬書|羅"}}}},
    {46, "1Cor", "NT", 16, {{{"ko", "고린도전서", "고전", ""}, {"en", "1 Corinthians", "1 Cor", "1Co|I Corinthians"}, {"zh", "哥林多前书", "林前", "哥林多前書"}}}},
    {47, "2Cor", "NT", 13, {{{"ko", "고린도후서", "고후", ""}, {"en", "2 Corinthians", "2 Cor", "2Co|II Corinthians"}, {"zh", "哥林多后书", "林后", "哥林多後書|林後"}}}},
    {48, "Gal", "NT", 6, {{{"ko", "갈라디아서", "갈", ""}, {"en", "Galatians", "Gal", ""}, {"zh", "加拉太书", "加", "加拉太書"}}}},
    {49, "Eph", "NT", 6, {{{"ko", "에베소서", "엡", ""}, {"en", "Ephesians", "Eph", "Ephes"}, {"zh", "以弗所书", "弗", "以弗所書"}}}},
    {50, "Phil", "NT", 4, {{{"ko", "빌립보서", "빌", ""}, {"en", "Philippians", "Phil", "Php"}, {"zh", "腓立比书", "腓", "腓立比書"}}}},
    {51, "Col", "NT", 4, {{{"ko", "골로새서", "골", ""}, {"en", "Colossians", "Col", ""}, {"zh", "歌罗西书", "西", "歌羅西書"}}}},
    {52, "1Thess", "NT", 5, {{{"ko", "데살로니가전서", "살전", ""}, {"en", "1 Thessalonians", "1 Thess", "1Th|1Thes|I Thessalonians"}, {"zh", "帖撒罗尼迦前书", "帖前", "帖撒羅尼迦前書"}}}},
    {53, "2Thess", "NT", 3, {{{"ko", "데살로니가후서", "살후", ""}, {"en", "2 Thessalonians", "2 Thess", "2Th|2Thes|II Thessalonians"}, {"zh", "帖撒罗尼迦后书", "帖后", "帖撒羅尼迦後書|帖後"}}}},
    {54, "1Tim", "NT", 6, {{{"ko", "디모데전서", "딤전", ""}, {"en", "1 Timothy", "1 Tim", "1Ti|I Timothy"}, {"zh", "提摩太前书", "提前", "提摩太前書"}}}},
    {55, "2Tim", "NT", 4, {{{"ko", "디모데후서", "딤후", ""}, {"en", "2 Timothy", "2 Tim", "2Ti|II Timothy"}, {"zh", "提摩太后书", "提后", "提摩太後書|提後"}}}},
    {56, "Titus", "NT", 3, {{{"ko", "디도서", "딛", ""}, {"en", "Titus", "Titus", "Tit"}, {"zh", "提多书", "多", "提多書"}}}},
    {57, "Phlm", "NT", 1, {{{"ko", "빌레몬서", "몬", ""}, {"en", "Philemon", "Phlm", "Phm|Philem"}, {"zh", "腓利门书", "门", "腓利門書|門"}}}},
    {58, "Heb", "NT", 13, {{{"ko", "히브리서", "히", ""}, {"en", "Hebrews", "Heb", "Hebr"}, {"zh", "希伯来书", "来", "希伯來書|來"}}}},
    {59, "Jas", "NT", 5, {{{"ko", "야고보서", "약", ""}, {"en", "James", "Jas", "Jm"}, {"zh", "雅各书", "雅", "雅各書"}}}},
    {60, "1Pet", "NT", 5, {{{"ko", "베드로전서", "벧전", ""}, {"en", "1 Peter", "1 Pet", "1Pe|1Pt|I Peter"}, {"zh", "彼得前书", "彼前", "彼得前書"}}}},
    {61, "2Pet", "NT", 3, {{{"ko", "베드로후서", "벧후", ""}, {"en", "2 Peter", "2 Pet", "2Pe|2Pt|II Peter"}, {"zh", "彼得后书", "彼后", "彼得後書|彼後"}}}},
    {62, "1John", "NT", 5, {{{"ko", "요한일서", "요일", ""}, {"en", "1 John", "1 John", "1Jn|1Jo|I John"}, {"zh", "约翰一书", "约一", "約翰一書|約壹"}}}},
    {63, "2John", "NT", 1, {{{"ko", "요한이서", "요이", ""}, {"en", "2 John", "2 John", "2Jn|2Jo|II John"}, {"zh", "约翰二书", "约二", "約翰二書|約貳"}}}},
    {64, "3John", "NT", 1, {{{"ko", "요한삼서", "요삼", ""}, {"en", "3 John", "3 John", "3Jn|3Jo|III John"}, {"zh", "约翰三书", "约三", "約翰三書|約參"}}}},
    {65, "Jude", "NT", 1, {{{"ko", "유다서", "유", ""}, {"en", "Jude", "Jude", ""}, {"zh", "犹大书", "犹", "猶大書|猶"}}}},
    {66, "Rev", "NT", 22, {{{"ko", "요한계시록", "계", "계시록"}, {"en", "Revelation", "Rev", "Rv|Revelations|Revelation of John|Apocalypse"}, {"zh", "启示录", "启", "啟示錄|啟"}}}},
};

}  // namespace

// Callers rely on the row order: row i holds book i + 1, so book 1 is at index 0 and book 66 at
// index 65, with the Old Testament in rows 0 to 38 and the New in 39 to 65. The Bible-names writer
// indexes by book - 1, so a row inserted or moved would give its verses the wrong book name. The
// table is const and never resized, so the reference holds for the rest of the run, but it is
// built during static initialization and should not be used from another file's static
// initializers.
const std::vector<BookEntry>& bookTable() { return kBooks; }

// Scans the rows for an exact, case-sensitive match on the code alone. "1Sam" finds book 9, while
// "1 Sam" and "1sam" find nothing, because abbreviations and aliases are not looked at. The
// pointer leads into the shared table: it must not be freed, and it stays valid as long as the
// table does.
const BookEntry* bookByOsis(std::string_view osis) {
  // Bound by reference so that the address returned below is that of the row in the table; a copy
  // would be gone once the function returned.
  for (const BookEntry& b : kBooks) {
    // Codes are unique in the table, so the first match is the only one. The whole code has to
    // agree: "John" finds book 43 and does not stop at "1John", nor does "Phil" match "Phlm".
    if (b.osis == osis) return &b;
  }
  // An unknown code is an ordinary outcome, so callers must check for null before using the row.
  // An empty code ends here too, since every row has one.
  return nullptr;
}

// Cuts a bar-separated list into its parts, in order and untrimmed: "1Sa|I Samuel" gives "1Sa" and
// "I Samuel", with the inner space kept. The parts are views into the characters passed in, so
// that text must outlive the result; a temporary string would not do.
std::vector<std::string_view> splitAliases(std::string_view aliases) {
  std::vector<std::string_view> out;
  // An empty list skips the loop and gives no parts, rather than one empty part; many names in the
  // table have no aliases and depend on this. For the same reason a bar at the very end adds
  // nothing, while two bars in a row give an empty part between them.
  while (!aliases.empty()) {
    const size_t bar = aliases.find('|');
    // For the last alias bar is npos, and substr then runs to the end of the text, so the last
    // part needs no case of its own.
    out.push_back(aliases.substr(0, bar));
    // Has to come before the prefix is removed: npos + 1 wraps round to 0, so nothing would be cut
    // off and the loop would add the last alias for ever.
    if (bar == std::string_view::npos) break;
    // Drops the alias just stored together with its bar. In "1Ki|1Kin|I Kings" the bar is at 3, so
    // 4 characters go and "1Kin|I Kings" is left. Only this function's own view moves; the
    // caller's text and the views already stored are untouched.
    aliases.remove_prefix(bar + 1);
  }
  return out;
}

}  // namespace tarvene::library
