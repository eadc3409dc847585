/*
 * Finds Bible versions for a typed name and words the rows that show them. findVersions()
 * normalises the query once and asks four sources in turn: installed modules, downloadable
 * catalogue entries, the catalogue's rights-required entries and the built-in table. A set of ids
 * already listed keeps a version from appearing twice, so the earlier source wins. The title and
 * subtitle functions then read just the fields that the hit's kind fills in.
 */
#include "modules/manager/version_finder.h"

#include <QRegularExpression>
#include <QSet>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "modules/manager/module_page_model.h"
#include "modules/module_install.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"

namespace tarvene {

namespace {

const QString kBibleKind = QStringLiteral("bible");

// Gathers the titles of every language, so a name typed in one language finds a version while the
// application shows another.
QStringList allTitles(const TitleMap& titles) {
  QStringList names;
  for (const auto& [lang, title] : titles.entries()) names << title;
  return names;
}

// Builds one table row from UTF-8 literals. The aliases are stored as written and later compared
// unchanged with a normalised query, so they must be lower case without separators: "New King
// James" would never match, "newkingjames" does.
RestrictedVersion restricted(const char* id, std::initializer_list<const char*> aliases, const char* holder,
                             const char* ko, const char* en, const char* zh) {
  RestrictedVersion row;
  row.id = QString::fromUtf8(id);
  for (const char* alias : aliases) row.aliases << QString::fromUtf8(alias);
  row.holder = QString::fromUtf8(holder);
  row.title.set(QStringLiteral("ko"), QString::fromUtf8(ko));
  row.title.set(QStringLiteral("en"), QString::fromUtf8(en));
  row.title.set(QStringLiteral("zh"), QString::fromUtf8(zh));
  return row;
}

}  // namespace

// "NIV (New International Version)" becomes "nivnewinternationalversion", and "개역 개정" becomes
// "개역개정". Names and queries must both pass through here to be comparable.
QString normalizeVersionQuery(const QString& text) {
  static const QRegularExpression separators(QStringLiteral(R"([\s\-_.()（）·/]+)"));
  return text.toLower().remove(separators);
}

bool versionMatches(const QString& query, const QString& id, const QStringList& names, const QStringList& aliases) {
  // Every string contains the empty one, so without this test an empty query would match all
  // versions.
  if (query.isEmpty()) return false;
  // The whole id needs its own test because the pieces below lose the joined form: "ko-rnksv" is
  // typed as "kornksv" after normalising, which neither "ko" nor "rnksv" contains.
  if (normalizeVersionQuery(id) == query) return true;
  // The id's pieces stay as they are, so "ko" finds every "ko-…" id.
  QStringList tokens = id.toLower().split(QLatin1Char('-'));
  for (const auto& name : names) tokens << normalizeVersionQuery(name);
  tokens << aliases;
  // The query has to be part of a token, not the other way round: "king" finds "newkingjames", but
  // "nivbible" does not find "niv".
  for (const auto& token : tokens)
    if (token.contains(query)) return true;
  return false;
}

// Built on the first call and kept for the life of the program. The order of the rows is the order
// of their hits. An id must equal the one the catalogue uses for the same work, since
// findVersions() joins aliases and drops duplicates by id. Aliases catch names that the id and
// titles miss: "tb2" finds "id-tb" through its alias alone.
const std::vector<RestrictedVersion>& restrictedVersionTable() {
  static const std::vector<RestrictedVersion> table{
      restricted("niv", {"niv", "newinternationalversion", "新国际版"}, "Biblica · HarperCollins",
                 "NIV (New International Version)", "NIV (New International Version)", "NIV 新国际版"),
      restricted("nkjv", {"nkjv", "newkingjames", "新英王钦定本"}, "Thomas Nelson (HarperCollins)",
                 "NKJV (New King James Version)", "NKJV (New King James Version)", "NKJV 新英王钦定本"),
      restricted("esv", {"esv", "englishstandardversion", "英文标准版"}, "Crossway", "ESV (English Standard Version)",
                 "ESV (English Standard Version)", "ESV 英文标准版"),
      restricted("nasb", {"nasb", "newamericanstandard"}, "The Lockman Foundation",
                 "NASB (New American Standard Bible)", "NASB (New American Standard Bible)", "NASB 新美国标准圣经"),
      restricted("nlt", {"nlt", "newlivingtranslation"}, "Tyndale House", "NLT (New Living Translation)",
                 "NLT (New Living Translation)", "NLT 新普及译本"),
      restricted("csb", {"csb", "hcsb", "christianstandard"}, "Holman (Lifeway)", "CSB (Christian Standard Bible)",
                 "CSB (Christian Standard Bible)", "CSB 基督教标准圣经"),
      restricted("nrsv", {"nrsv", "nrsvue", "rsv", "newrevisedstandard"}, "National Council of Churches",
                 "NRSV / NRSVue", "NRSV / NRSVue", "NRSV 新标准修订版"),
      restricted("msg", {"msg", "message", "themessage", "메시지"}, "NavPress", "메시지 (The Message)", "The Message",
                 "信息本（The Message）"),
      restricted("amp", {"amp", "amplified"}, "The Lockman Foundation", "AMP (Amplified Bible)", "Amplified Bible",
                 "扩充本圣经（AMP）"),
      restricted("ko-rnksv", {"개역개정", "rnksv", "nkrv", "krvnew"}, "대한성서공회", "개역개정",
                 "Korean Revised Version (New)", "韩文改译改订本"),
      restricted("ko-rnkv", {"새번역", "표준새번역", "rnkv"}, "대한성서공회", "새번역", "Korean New Translation",
                 "韩文新译本"),
      restricted("ko-ctb", {"공동번역", "ctb"}, "대한성서공회", "공동번역 개정판", "Korean Common Translation",
                 "韩文共同译本"),
      restricted("ko-easy", {"쉬운성경", "쉬운말성경"}, "아가페출판사", "쉬운성경", "Korean Easy Bible",
                 "韩文易读圣经"),
      restricted("ko-klb", {"현대인의성경", "klb"}, "생명의말씀사", "현대인의 성경", "Korean Living Bible",
                 "韩文现代人圣经"),
      restricted("ko-woori", {"우리말성경"}, "두란노", "우리말성경", "Woorimal Bible", "韩文我们的话圣经"),
      restricted("zh-rcuv", {"rcuv", "和合本修订版", "和合本修訂版"}, "香港圣经公会", "和合本修订版（RCUV）",
                 "Revised Chinese Union Version", "和合本修订版"),
      restricted("zh-ccb", {"ccb", "当代译本", "當代譯本"}, "Biblica", "当代译本（CCB）", "Chinese Contemporary Bible",
                 "当代译本"),
      restricted("ja-shinkaiyaku2017", {"新改訳", "新改訳2017", "shinkaiyaku"}, "新日本聖書刊行会", "新改訳2017",
                 "Shinkaiyaku 2017", "新改译 2017"),
      restricted("ja-kyodoyaku", {"新共同訳", "聖書協会共同訳", "kyodoyaku"}, "日本聖書協会",
                 "新共同訳 / 聖書協会共同訳", "New Interconfessional Translation", "新共同译"),
      restricted("es-rvr1960", {"rvr1960", "rv1960", "reinavalera1960", "nvi"}, "Sociedades Bíblicas Unidas / Biblica",
                 "레이나 발레라 1960", "Reina-Valera 1960", "雷纳-瓦莱拉 1960"),
      restricted("de-luther2017", {"luther2017", "lut2017", "elberfelder2006"}, "Deutsche Bibelgesellschaft",
                 "루터 2017", "Luther 2017", "路德译本 2017"),
      restricted("fr-segond21", {"segond21", "s21", "nbs"}, "Société Biblique de Genève", "스공 21", "Segond 21",
                 "思高 21"),
      restricted("id-tb", {"tb", "terjemahanbaru", "tb2", "bis"}, "Lembaga Alkitab Indonesia",
                 "인도네시아어 새 번역 (TB)", "Terjemahan Baru (TB)", "印尼语新译本（TB）"),
      restricted("id-ayt", {"ayt", "alkitabyangterbuka"}, "YLSA", "인도네시아어 AYT", "Alkitab Yang Terbuka (AYT)",
                 "印尼语 AYT"),
      restricted("ms-abb", {"abb", "beritabaik", "alkitabberitabaik", "bm"}, "Bible Society of Malaysia",
                 "말레이어 쉬운 성경 (ABB)", "Alkitab Berita Baik (ABB)", "马来语好消息圣经"),
  };
  return table;
}

std::vector<VersionHit> findVersions(AppController& controller, const QString& query) {
  std::vector<VersionHit> hits;
  const QString q = normalizeVersionQuery(query.trimmed());
  // A query made only of separators, such as "--", ends up empty here and finds nothing.
  if (q.isEmpty()) return hits;
  // The module manager must exist by now; it is not tested for null.
  const ModuleManager& manager = *controller.moduleManager;
  const auto& catalogue = manager.catalogue();
  const QString language = titleLanguageOf(controller);
  QSet<QString> listed;
  const auto take = [&](VersionHit hit) {
    // The id is noted before the hit is moved into the list, because its string may be empty after
    // the move.
    listed.insert(hit.id);
    hits.push_back(std::move(hit));
  };

  for (const auto& record : manager.installedModulesOfKind(kBibleKind)) {
    // An installed Bible is matched by its title in the current language and, once a catalogue is
    // loaded, by its catalogue titles in all languages.
    QStringList names{moduleTitleIn(manager, record.id, language)};
    if (catalogue)
      if (const CatalogueEntry* entry = catalogueEntryById(*catalogue, record.id)) names << allTitles(entry->title);
    if (!listed.contains(record.id) && versionMatches(q, record.id, names))
      take({VersionHit::Kind::installed, record.id, std::nullopt, {}, {}, {}});
  }
  if (catalogue) {
    for (const auto& entry : catalogue->modules) {
      // An installed Bible is left out here even if it did not match above, so it is not offered
      // as a download.
      if (entry.type != kBibleKind || !entry.distributable || manager.installedRecord(entry.id)) continue;
      if (!listed.contains(entry.id) && versionMatches(q, entry.id, allTitles(entry.title)))
        take({VersionHit::Kind::catalogue, entry.id, entry, {}, {}, {}});
    }
    for (const auto& entry : catalogue->rightsRequired) {
      if (entry.type != kBibleKind || listed.contains(entry.id)) continue;
      // The catalogue entry carries no aliases of its own in this search, so they are borrowed
      // from the table row with the same id. Title, holder and note still come from the catalogue.
      QStringList aliases;
      for (const auto& row : restrictedVersionTable())
        if (row.id == entry.id) aliases = row.aliases;
      if (versionMatches(q, entry.id, allTitles(entry.title), aliases))
        take({VersionHit::Kind::restricted, entry.id, std::nullopt,
              localizedModuleTitle(entry.id, entry.title, language), entry.holder, entry.note});
    }
  }
  // This pass needs no catalogue, so restricted works are answered even before one is loaded. Rows
  // already listed from the catalogue are skipped; the others have no note, and their title falls
  // back to the id.
  for (const auto& row : restrictedVersionTable()) {
    if (listed.contains(row.id) || !versionMatches(q, row.id, allTitles(row.title), row.aliases)) continue;
    take({VersionHit::Kind::restricted, row.id, std::nullopt, row.title.localized(language).value_or(row.id),
          row.holder, QString()});
  }
  return hits;
}

// Restricted hits are passed over, so they do not make Enter ambiguous: "kjv" also finds the
// restricted "nkjv", yet a single obtainable hit is still picked. Two obtainable hits, installed
// or downloadable, give none.
std::optional<VersionHit> submittedVersionHit(const std::vector<VersionHit>& hits) {
  std::optional<VersionHit> only;
  for (const auto& hit : hits) {
    if (hit.kind == VersionHit::Kind::restricted) continue;
    if (only) return std::nullopt;
    only = hit;
  }
  return only;
}

// Installed and catalogue titles are looked up at this moment, while a restricted hit carries the
// title chosen during the search. A catalogue hit must have its entry set, as findVersions() does.
QString versionHitTitle(AppController& controller, const VersionHit& hit) {
  switch (hit.kind) {
    case VersionHit::Kind::installed: return moduleTitle(controller, hit.id);
    case VersionHit::Kind::catalogue: return localizedCatalogueTitle(*hit.entry, titleLanguageOf(controller));
    case VersionHit::Kind::restricted: break;
  }
  return hit.title;
}

QString versionHitSubtitle(const VersionHit& hit) {
  switch (hit.kind) {
    case VersionHit::Kind::installed: return localize("받아 둔 역본 · 누르면 바로 엽니다");
    case VersionHit::Kind::catalogue:
      // The divisor is a floating-point number, so the fraction survives: a gzSize of 1572864
      // bytes shows as 1.5.
      return localize("무료 · {0} MB 받고 엽니다", {QString::number(hit.entry->gzSize / 1048576.0, 'f', 1)});
    case VersionHit::Kind::restricted: break;
  }
  // The holder line is left out when unknown, and a note from the catalogue takes the place of the
  // import advice. The lines are joined with newlines, which a rich-text label needs as "<br>";
  // richSpan() does that.
  QStringList lines{localize("저작권 문제로 기본 제공되지 않습니다.")};
  if (!hit.holder.isEmpty()) lines << localize("권리자: {0}", {hit.holder});
  lines << (hit.note.isEmpty() ? localize("직접 구입·허락받은 파일이 있으면 '내 성경 가져오기'로 넣을 수 있습니다.")
                               : hit.note);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace tarvene
