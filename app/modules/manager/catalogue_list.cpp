/*
 * Builds what a module list shows, from the catalogue and the manager's installed records.
 * catalogueSections filters the entries and groups them by kind, and Bibles also by language;
 * catalogueRowState then turns one entry into its texts, availability and button. The pack
 * functions resolve a pack's module ids to catalogue entries and work out which are missing and
 * how large they are. The manager is only read, through const references, so a row state is a
 * snapshot to be built again after an install, a removal or a job step.
 */
#include "modules/manager/catalogue_list.h"

#include <algorithm>
#include <map>

#include "core/l10n/localize.h"
#include "modules/module_install.h"
#include "modules/module_job_text.h"

namespace tarvene {

namespace {

const QString kBible = QStringLiteral("bible");
const QString kDot = QStringLiteral(" · ");

// The literals are read as UTF-8, so the source must be kept in that encoding.
TitleMap names(const char* ko, const char* en, const char* zh) {
  TitleMap map;
  map.set(QStringLiteral("ko"), QString::fromUtf8(ko));
  map.set(QStringLiteral("en"), QString::fromUtf8(en));
  map.set(QStringLiteral("zh"), QString::fromUtf8(zh));
  return map;
}

// Sums the packed sizes of members without an installed record. An outdated module has a record
// and adds nothing.
qint64 missingBytes(const ModuleManager& manager, const std::vector<CatalogueEntry>& members) {
  qint64 total = 0;
  for (const auto& entry : members)
    if (!manager.installedRecord(entry.id)) total += entry.gzSize;
  return total;
}

// Uses the same test as missingBytes, so the size shown in a pack row belongs to exactly these
// ids.
QStringList missingIds(const ModuleManager& manager, const std::vector<CatalogueEntry>& members) {
  QStringList ids;
  for (const auto& entry : members)
    if (!manager.installedRecord(entry.id)) ids << entry.id;
  return ids;
}

// Entries grouped under a key, groups in the order of their first entry.
template <typename Key>
using Groups = std::vector<std::pair<Key, std::vector<CatalogueEntry>>>;

// A linear search over a vector keeps the groups in the order they first appear, which a sorted
// map would lose.
template <typename Key>
void addToGroup(Groups<Key>& groups, const Key& key, CatalogueEntry entry) {
  auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.first == key; });
  if (it == groups.end()) {
    groups.push_back({key, {}});
    // push_back may move the vector's storage, so the old iterator cannot be used any more.
    it = std::prev(groups.end());
  }
  it->second.push_back(std::move(entry));
}

// The listed entries of the ids, in id order.
std::vector<CatalogueEntry> listedMembers(const ModuleCatalogue& catalogue, const QStringList& ids) {
  // An id the catalogue does not list is left out without notice, so the result can be shorter
  // than ids.
  std::vector<CatalogueEntry> members;
  for (const auto& id : ids)
    if (const auto* entry = catalogueEntryById(catalogue, id)) members.push_back(*entry);
  return members;
}

QString joinedTitles(const std::vector<CatalogueEntry>& members, const QString& language, const QString& separator) {
  QStringList titles;
  for (const auto& entry : members) titles << localizedCatalogueTitle(entry, language);
  return titles.join(separator);
}

}  // namespace

// Pairs of kind and label in a fixed order. The list is built on each call, so localizeIn is asked
// anew every time.
std::vector<std::pair<QString, QString>> moduleKindLabels() {
  return {
      {QStringLiteral("core"), localizeIn("module-kind", "기본")},
      {QStringLiteral("bible"), localizeIn("module-kind", "성경 역본")},
      {QStringLiteral("commentary"), localizeIn("module-kind", "주석")},
      {QStringLiteral("lexicon"), localizeIn("module-kind", "원어 사전")},
      {QStringLiteral("dictionary"), localizeIn("module-kind", "사전")},
      {QStringLiteral("crossref"), localizeIn("module-kind", "관주")},
      {QStringLiteral("facts"), localizeIn("module-kind", "인물·지명·사건")},
      {QStringLiteral("topics"), localizeIn("module-kind", "주제 성구 사전")},
      {QStringLiteral("summary"), localizeIn("module-kind", "장 요약")},
      {QStringLiteral("font"), localizeIn("module-kind", "글꼴 (언어별 성경 본문)")},
      {QStringLiteral("wordhelp"), localizeIn("module-kind", "낱말 도우미 (영어·중국어)")},
      {QStringLiteral("library"), localizeIn("module-kind", "서고")},
      {QStringLiteral("vocab"), localizeIn("module-kind", "성경 단어장")},
      {QStringLiteral("plan"), localizeIn("module-kind", "읽기표")},
      {QStringLiteral("voice"), localizeIn("module-kind", "고품질 음성")},
  };
}

// A kind without a label is returned as it is, so a new kind in a catalogue still gets a heading.
QString moduleKindLabel(const QString& kind) {
  for (const auto& [k, label] : moduleKindLabels())
    if (k == kind) return label;
  return kind;
}

// The installed record is looked at first: a module that is already installed shows as installed
// or to be updated even if its entry is not distributable. Rights decide only for modules without
// a record.
Availability installAvailability(const ModuleManager& manager, const CatalogueEntry& entry) {
  if (!manager.installedRecord(entry.id))
    return entry.distributable ? Availability::notInstalled : Availability::copyright;
  return manager.moduleStatusOf(entry) == ModuleStatus::updateAvailable ? Availability::update
                                                                        : Availability::installed;
}

Availability rightsAvailability(const CatalogueEntry& entry) {
  return entry.distributable ? Availability::free : Availability::copyright;
}

// Installed and free share one green, lighter on a dark background. The error and outline colours
// come from the caller.
QColor availabilityColor(Availability availability, bool dark, const QColor& error, const QColor& outline) {
  switch (availability) {
    case Availability::installed:
    case Availability::free: return dark ? QColor(0x6E, 0xE7, 0xA0) : QColor(0x14, 0x7A, 0x3D);
    case Availability::update: return dark ? QColor(0xFF, 0xD1, 0x66) : QColor(0x9A, 0x67, 0x00);
    case Availability::copyright: return error;
    // Leaves the switch for the outline colour below. With no default label, a compiler can warn
    // when a new value is not handled.
    case Availability::notInstalled: break;
  }
  return outline;
}

// One decimal in units of 1024 × 1024 bytes: 1572864 gives "1.5", while 50000 gives "0.0".
QString megabytesText(qint64 bytes) { return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1); }

// The packs used when the catalogue brings none. The order of a pack's modules counts, since
// titles are joined in that order; that is why ko-en and en-ko are separate packs with the same
// two Bibles.
std::vector<BilingualPack> builtInBilingualPacks() {
  auto pack = [](const char* id, TitleMap name, QStringList modules) {
    return BilingualPack{QString::fromUtf8(id), std::move(name), std::move(modules)};
  };
  const QString krv = QStringLiteral("ko-krv"), kjv = QStringLiteral("en-kjv"), cuv = QStringLiteral("zh-cuv-s"),
                ja = QStringLiteral("ja-freedom"), de = QStringLiteral("de-luther1912"), id = QStringLiteral("id-tsi");
  return {
      pack("ko-en", names("한영 (개역한글 + KJV)", "Korean–English (KRV + KJV)", "韩英对照（韩文改译本 + KJV）"),
           {krv, kjv}),
      pack("en-ko", names("영한 (KJV + 개역한글)", "English–Korean (KJV + KRV)", "英韩对照（KJV + 韩文改译本）"),
           {kjv, krv}),
      pack("ko-en-web",
           names("한영 현대 영어 (개역한글 + WEB)", "Korean–English (KRV + WEB)",
                 "韩英对照 现代英语（韩文改译本 + WEB）"),
           {krv, QStringLiteral("en-web")}),
      pack("ko-zh", names("한중 (개역한글 + 和合本)", "Korean–Chinese (KRV + CUV)", "韩中对照（韩文改译本 + 和合本）"),
           {krv, cuv}),
      pack("zh-ko", names("중한 (和合本 + 개역한글)", "Chinese–Korean (CUV + KRV)", "中韩对照（和合本 + 韩文改译本）"),
           {cuv, krv}),
      pack("ko-ja",
           names("한일 (개역한글 + 일본어 자유역)", "Korean–Japanese", "韩日对照（韩文改译本 + 日语自由译本）"),
           {krv, ja}),
      pack("ja-ko",
           names("일한 (일본어 자유역 + 개역한글)", "Japanese–Korean", "日韩对照（日语自由译本 + 韩文改译本）"),
           {ja, krv}),
      pack("ko-de",
           names("한독 (개역한글 + 루터 1912)", "Korean–German (KRV + Luther 1912)",
                 "韩德对照（韩文改译本 + 路德 1912）"),
           {krv, de}),
      pack("de-ko", names("독한 (루터 1912 + 개역한글)", "German–Korean", "德韩对照（路德 1912 + 韩文改译本）"),
           {de, krv}),
      pack("ko-fr", names("한불 (개역한글 + 루이 스공)", "Korean–French (KRV + LSG)", "韩法对照（韩文改译本 + LSG）"),
           {krv, QStringLiteral("fr-lsg")}),
      pack("ko-es",
           names("한서 (개역한글 + 레이나 발레라)", "Korean–Spanish (KRV + RV1909)", "韩西对照（韩文改译本 + RV1909）"),
           {krv, QStringLiteral("es-rv1909")}),
      pack("ko-ru",
           names("한러 (개역한글 + 시노달)", "Korean–Russian (KRV + Synodal)", "韩俄对照（韩文改译本 + 俄文合订本）"),
           {krv, QStringLiteral("ru-synodal")}),
      pack("ko-id",
           names("한인 (개역한글 + 인도네시아어 TSI)", "Korean–Indonesian (KRV + TSI)",
                 "韩印尼对照（韩文改译本 + TSI）"),
           {krv, id}),
      pack("id-ko",
           names("인한 (인도네시아어 TSI + 개역한글)", "Indonesian–Korean (TSI + KRV)",
                 "印尼韩对照（TSI + 韩文改译本）"),
           {id, krv}),
      pack("ko-ms",
           names("한말 (개역한글 + 말레이어 신약)", "Korean–Malay (KRV + Malay NT)",
                 "韩马来对照（韩文改译本 + 马来语新约）"),
           {krv, QStringLiteral("ms-kszi")}),
      pack("ko-en-zh", names("한영중 3개 국어", "Korean–English–Chinese", "韩英中 三语对照"), {krv, kjv, cuv}),
      pack("ko-en-zh-ja", names("한영중일 4개 국어", "Korean–English–Chinese–Japanese", "韩英中日 四语对照"),
           {krv, kjv, cuv, ja}),
      pack("ko-orig", names("한글 + 원어 (히브리어·헬라어)", "Korean + Hebrew/Greek", "韩文 + 原文（希伯来文·希腊文）"),
           {krv, QStringLiteral("hbo-oshb"), QStringLiteral("grc-sblgnt")}),
  };
}

// A list in the catalogue replaces the built-in one as a whole; the two are not merged.
std::vector<BilingualPack> bilingualPacks(const ModuleManager& manager) {
  const auto& catalogue = manager.catalogue();
  if (catalogue && !catalogue->bilingualPacks.empty()) return catalogue->bilingualPacks;
  return builtInBilingualPacks();
}

// Tries the asked language, then English, then Korean, and falls back to the pack's id.
QString localizedName(const BilingualPack& pack, const QString& language) {
  for (const QString& lang : {language, QStringLiteral("en"), QStringLiteral("ko")})
    if (auto name = pack.name.get(lang)) return *name;
  return pack.id;
}

// An empty result means that no obstacle is known: either there is no catalogue to judge by, or
// each missing Bible is listed in it.
std::optional<QString> packUnavailableReason(const ModuleManager& manager, const QStringList& packModules,
                                             const QString& language) {
  const auto& catalogue = manager.catalogue();
  if (!catalogue) return std::nullopt;
  QStringList titles;
  bool untitled = false;
  for (const QString& id : missingPackBibles(manager, packModules)) {
    // A missing Bible that the catalogue lists can still be fetched, so it is no reason against
    // the pack.
    if (catalogueEntryById(*catalogue, id)) continue;
    const QString title = moduleTitleIn(manager, id, language);
    // A title equal to the id means that no readable name was found. One such Bible switches to
    // the general message, so that no bare id is shown to the user.
    if (title == id) untitled = true;
    titles << title;
  }
  if (titles.isEmpty()) return std::nullopt;
  if (untitled) return localize("이 자료 서버에는 이 대역에 필요한 역본이 없어 받을 수 없습니다.");
  return localize("이 자료 서버에는 {0} 역본이 없어 받을 수 없습니다.", {titles.join(QStringLiteral(", "))});
}

// Falls back to English and then to the language code; unlike bilingual pack names, there is no
// Korean step.
QString languagePackName(const LanguagePack& pack, const QString& language) {
  for (const QString& lang : {language, QStringLiteral("en")})
    if (auto name = pack.name.get(lang)) return *name;
  return pack.language;
}

QStringList missingPackBibles(const ModuleManager& manager, const BilingualPack& pack) {
  return missingPackBibles(manager, pack.modules);
}

// Searches id, language code, language name and the titles in all languages as one lower-cased
// text. The query is a single substring, not a set of words, and may span two neighbouring parts:
// "en-kjv en" finds the id followed by its language code.
bool matchesBibleQuery(const QString& query, const QString& id, const QString& language, const TitleMap& titles,
                       const LanguageNamer& languageName) {
  const QString needle = query.toLower().trimmed();
  if (needle.isEmpty()) return true;
  // languageName may be unset, in which case the code stands in for the name.
  QStringList parts{id, language, languageName ? languageName(language) : language};
  for (const auto& [lang, title] : titles.entries()) parts << title;
  return parts.join(QLatin1Char(' ')).toLower().contains(needle);
}

// With a query only Bibles are searched and the other kinds disappear; without one every kind is
// taken except user-import. Sections follow the order in which kinds first appear in the
// catalogue.
std::vector<CatalogueSection> catalogueSections(const ModuleCatalogue& catalogue, const QString& query,
                                                const QString& contentLanguage, const LanguageNamer& languageName) {
  const bool noQuery = query.trimmed().isEmpty();
  // Kinds in the order of their first entry.
  Groups<QString> byKind;
  for (const auto& entry : catalogue.modules) {
    if (entry.type == QLatin1String("user-import")) continue;
    const bool taken =
        entry.type == kBible ? matchesBibleQuery(query, entry.id, entry.language, entry.title, languageName) : noQuery;
    if (taken) addToGroup(byKind, entry.type, entry);
  }

  std::vector<CatalogueSection> sections;
  for (auto& [kind, entries] : byKind) {
    // Other kinds make one section each, with an empty language code.
    if (kind != kBible) {
      sections.push_back({kind, QString(), moduleKindLabel(kind), std::move(entries)});
      continue;
    }
    Groups<QString> byLanguage;
    for (auto& entry : entries) {
      // Regional and script variants share a section: "zh-Hans" is grouped under "zh".
      QString code = entry.language.section(QLatin1Char('-'), 0, 0);
      // Ancient Hebrew joins the "he" group, so the original text stands with the other Hebrew
      // Bibles.
      if (code == QLatin1String("hbo")) code = QStringLiteral("he");
      addToGroup(byLanguage, code, std::move(entry));
    }
    // The rank of a language is its index among the language packs, so the catalogue's pack order
    // sets the section order.
    const auto position = [&](const QString& code) {
      const auto& packs = catalogue.languagePacks;
      const auto it =
          std::find_if(packs.begin(), packs.end(), [&](const LanguagePack& p) { return p.language == code; });
      return std::distance(packs.begin(), it);  // unknown codes sort after every pack
    };
    // Languages without a pack all share the last rank, and the stable sort keeps them in order of
    // appearance. With packs ko, en and groups en, fr, ko the ranks are 1, 2, 0, which gives ko,
    // en, fr.
    std::stable_sort(byLanguage.begin(), byLanguage.end(),
                     [&](const auto& a, const auto& b) { return position(a.first) < position(b.first); });
    for (auto& [code, group] : byLanguage) {
      // No pack names the language: its own name rather than a bare code.
      QString name = languageName ? languageName(code) : code;
      for (const auto& pack : catalogue.languagePacks)
        if (pack.language == code) {
          // A pack's name is taken in the content language, then in English; a pack with neither
          // shows the code.
          name = pack.name.get(contentLanguage).value_or(pack.name.get(QStringLiteral("en")).value_or(code));
          break;
        }
      sections.push_back({kind, code, moduleKindLabel(kBible) + kDot + name, std::move(group)});
    }
  }
  return sections;
}

// The cases are tested in a fixed order, and the first that fits decides the control at the row's
// end: imported file, padlock, running action, current job item, then the module's status.
CatalogueRowState catalogueRowState(const ModuleManager& manager, const CatalogueEntry& entry,
                                    const RowContext& context) {
  CatalogueRowState row;
  row.key = QStringLiteral("catalogue-") + entry.id;
  row.title = localizedCatalogueTitle(entry, context.contentLanguage);
  // Null when the module is not installed; the checks on record below rely on that.
  const InstalledModule* record = manager.installedRecord(entry.id);
  row.install = installAvailability(manager, entry);
  row.rights = rightsAvailability(entry);

  // Returns early so that an imported file is not offered the server's version. install is set
  // again because installAvailability may have reported an update.
  if (record && record->personal) {
    row.personal = true;
    row.install = Availability::installed;
    row.stateLine = localize("설치 완료") + kDot + localize("정상 사용 가능");
    row.personalNote = localize("가져온 파일을 쓰는 중 — 서버에서 업데이트하지 않습니다");
    row.trailing = RowTrailing::deleteButton;
    row.tooltip = localizeIn("module", "지우기");
    // Depends on running work only; catalogueActionsLocked does not block the removal of an
    // imported file.
    row.actionEnabled = !context.busyId && !context.moduleBusy;
    return row;
  }

  switch (row.install) {
    case Availability::installed: row.stateLine = localize("설치 완료") + kDot + localize("정상 사용 가능"); break;
    case Availability::update: row.stateLine = localize("업데이트 필요"); break;
    case Availability::copyright: row.stateLine = localize("유료/저작권 자료") + kDot + localize("미설치"); break;
    default: row.stateLine = localize("미설치");
  }
  // The language by its name, and a size small modules do not round to "0.0 MB".
  const QString language = context.languageName ? context.languageName(entry.language) : entry.language;
  // A size of zero or less shows as "0.0 MB".
  const QString size = entry.gzSize > 0 ? formatByteSize(entry.gzSize) : megabytesText(0) + QStringLiteral(" MB");
  row.factsLine = language + kDot + size + kDot + versionDateLabel(entry.version);
  if (!entry.distributable) row.factsLine += QLatin1Char('\n') + localize("배포 권리 확인 필요");
  row.rightsLine = row.rights == Availability::free ? localize("무료 자료") : localize("저작권 허락 필요");

  const bool unlocked = !context.catalogueActionsLocked;
  // Needs both conditions: a module that may not be distributed but is already installed passes on
  // to the branches below and can still be deleted.
  if (!entry.distributable && !record) {
    row.trailing = RowTrailing::padlock;
    row.tooltip = localize("저작권");
    row.actionEnabled = false;
  } else if (context.busyId == entry.id) {
    row.trailing = RowTrailing::progress;
    row.progress = context.progress;
  } else if (context.jobItemId == entry.id) {
    row.trailing = RowTrailing::itemProgress;
    row.progress = context.jobItemProgress;
  } else {
    switch (manager.moduleStatusOf(entry)) {
      case ModuleStatus::updateAvailable:
        // Tested before the core check, so a core module can be updated although it cannot be
        // deleted.
        row.trailing = RowTrailing::updateButton;
        row.actionEnabled = unlocked;
        break;
      case ModuleStatus::installed:
        // An installed core module gets a check mark in place of a delete button, so the list
        // gives no way to remove it.
        if (entry.type == QLatin1String("core")) {
          row.trailing = RowTrailing::checkMark;
          row.actionEnabled = false;
        } else {
          row.trailing = RowTrailing::deleteButton;
          row.tooltip = localizeIn("module", "지우기");
          row.actionEnabled = unlocked;
        }
        break;
      case ModuleStatus::notInstalled:
        row.trailing = RowTrailing::downloadButton;
        row.tooltip = localize("받기");
        row.actionEnabled = unlocked;
        break;
    }
  }
  return row;
}

// Keeps the packs whose modules are all in the catalogue. One unlisted module hides the pack, even
// if that module is installed. Without a catalogue the list is empty.
std::vector<BilingualPack> listedBilingualPacks(const ModuleManager& manager) {
  std::vector<BilingualPack> listed;
  const auto& catalogue = manager.catalogue();
  if (!catalogue) return listed;
  for (const auto& pack : bilingualPacks(manager))
    if (std::all_of(pack.modules.begin(), pack.modules.end(),
                    [&](const QString& id) { return catalogueEntryById(*catalogue, id) != nullptr; }))
      listed.push_back(pack);
  return listed;
}

PackRowState bilingualPackRowState(const ModuleManager& manager, const BilingualPack& pack, const RowContext& context) {
  // Unlisted ids drop out here, so the title line, the missing ids and the size cover listed
  // members only.
  const auto members =
      manager.catalogue() ? listedMembers(*manager.catalogue(), pack.modules) : std::vector<CatalogueEntry>{};
  PackRowState row;
  row.title = localizedName(pack, context.contentLanguage);
  row.missing = missingIds(manager, members);
  row.subtitle = joinedTitles(members, context.contentLanguage, QStringLiteral(" + "));
  // The size is what is still to be fetched, not the whole pack, and is left out when nothing is
  // missing.
  if (!row.missing.isEmpty())
    row.subtitle += kDot + megabytesText(missingBytes(manager, members)) + QStringLiteral(" MB");
  // The same button opens a complete pack and downloads an incomplete one.
  row.buttonText = row.missing.isEmpty() ? localize("펼치기") : localize("받기");
  row.buttonEnabled = !context.catalogueActionsLocked;
  return row;
}

std::vector<CatalogueEntry> languagePackMembers(const ModuleCatalogue& catalogue, const LanguagePack& pack) {
  return listedMembers(catalogue, pack.modules);
}

PackRowState languagePackRowState(const ModuleManager& manager, const LanguagePack& pack, const RowContext& context) {
  const auto members =
      manager.catalogue() ? languagePackMembers(*manager.catalogue(), pack) : std::vector<CatalogueEntry>{};
  // A member that waits for an update counts as received, since only notInstalled is left out.
  const auto received = std::count_if(members.begin(), members.end(), [&](const CatalogueEntry& entry) {
    return manager.moduleStatusOf(entry) != ModuleStatus::notInstalled;
  });
  PackRowState row;
  row.title = localize("{0} 성경팩", {languagePackName(pack, context.contentLanguage)});
  row.missing = missingIds(manager, members);
  // With five members and three received, the first line gives 5 and 3; the titles follow on the
  // second line, and any missing size is added after them.
  row.subtitle =
      localize("역본 {0}개 · 받음 {1}개\n{2}", {QString::number(members.size()), QString::number(received),
                                                joinedTitles(members, context.contentLanguage, QStringLiteral(", "))});
  if (!row.missing.isEmpty())
    row.subtitle += kDot + megabytesText(missingBytes(manager, members)) + QStringLiteral(" MB");
  // The text is set only while something is missing; a complete pack has nothing left to download.
  if (!row.missing.isEmpty()) row.buttonText = localize("모두 받기");
  row.buttonEnabled = !context.catalogueActionsLocked;
  return row;
}

}  // namespace tarvene
