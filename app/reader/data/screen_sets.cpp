/*
 * Stores named arrangements of the reader, each made of a Bible, its parallels, some display
 * switches and a font scale, as one JSON array in the settings. Saving and deleting both read the
 * whole list, build a changed copy and write it back through saveScreenSets, which also notifies.
 * Applying a set works the other way: it writes the display settings first, then switches versions
 * through the reader's own functions, and notifies at the end.
 */
#include "reader/data/screen_sets.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/app_controller.h"
#include "core/json_depth.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "modules/module_install.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_modules.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"

namespace tarvene {

namespace {

const QString kLayouts = QStringLiteral("layouts");

std::string utf8(const QString& text) { return text.toStdString(); }
QString qs(const nlohmann::json& value) { return QString::fromStdString(value.get<std::string>()); }

// One element, or none when it breaks the rules of the stored form.
std::optional<ScreenSet> readSet(const nlohmann::json& item) {
  if (!item.is_object()) return std::nullopt;
  const auto name = item.find("name");
  if (name == item.end() || !name->is_string()) return std::nullopt;
  ScreenSet set;
  set.name = qs(*name);
  // A missing key and an explicit null both mean that the set names no Bible; any other value that
  // is not a string rejects the element.
  if (const auto bible = item.find("bible"); bible != item.end()) {
    if (bible->is_string())
      set.bible = qs(*bible);
    else if (!bible->is_null())
      return std::nullopt;
  }
  // When "parallels" is present the older single key is not looked at, even if the array is empty.
  if (const auto parallels = item.find("parallels"); parallels != item.end()) {
    if (!parallels->is_array()) return std::nullopt;
    for (const auto& id : *parallels) {
      if (!id.is_string()) return std::nullopt;
      set.parallels << qs(id);
    }
  } else if (const auto parallel = item.find("parallel"); parallel != item.end()) {
    // Sets saved before there could be several parallels kept one.
    if (!parallel->is_string()) return std::nullopt;
    set.parallels << qs(*parallel);
  }
  for (auto [key, field] : {std::pair{"showGuide", &set.showGuide}, std::pair{"showRuby", &set.showRuby},
                            std::pair{"showStickies", &set.showStickies}}) {
    const auto value = item.find(key);
    // An absent switch keeps the default of ScreenSet, while one of the wrong type rejects the
    // element.
    if (value == item.end()) continue;
    if (!value->is_boolean()) return std::nullopt;
    *field = value->get<bool>();
  }
  if (const auto scale = item.find("fontScale"); scale != item.end()) {
    // Whole numbers are accepted too, so a stored 1 reads as 1.0.
    if (!scale->is_number()) return std::nullopt;
    set.fontScale = scale->get<double>();
  }
  return set;
}

std::optional<QString> currentBibleId(AppController& controller) {
  const auto& version = controller.state<ReaderState>().currentVersion;
  return version ? std::optional<QString>(version->id) : std::nullopt;
}

// The catalogue's title; while no catalogue is loaded (the usual case right
// after the start), an open version's own title rather than the bare id.
QString bibleTitle(AppController& controller, const QString& id) {
  const QString title = moduleTitle(controller, id);
  // Getting the id itself back is taken to mean that no title is known, and only then are the open
  // versions asked.
  if (title != id) return title;
  const auto& state = controller.state<ReaderState>();
  std::vector<std::shared_ptr<BibleVersion>> open = state.parallels;
  // Added to a local copy of the parallels, so the state is unchanged. It may be null when no
  // Bible is open, hence the check in the loop.
  open.push_back(state.currentVersion);
  for (const auto& version : open) {
    if (!version || version->id != id) continue;
    const QString own = version->titleIn(contentLanguageCode(controller));
    if (!own.isEmpty()) return own;
  }
  return title;
}

}  // namespace

QString encodeScreenSets(const std::vector<ScreenSet>& sets) {
  // The ordered variant writes keys in the order they are set below, so equal sets give equal
  // text.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const ScreenSet& set : sets) {
    nlohmann::ordered_json item;
    item["name"] = utf8(set.name);
    // A set without a Bible is written as null, which readSet turns back into none.
    item["bible"] = set.bible ? nlohmann::ordered_json(utf8(*set.bible)) : nlohmann::ordered_json(nullptr);
    auto parallels = nlohmann::ordered_json::array();
    for (const QString& id : set.parallels) parallels.push_back(utf8(id));
    item["parallels"] = parallels;
    item["showGuide"] = set.showGuide;
    item["fontScale"] = set.fontScale;
    item["showRuby"] = set.showRuby;
    item["showStickies"] = set.showStickies;
    list.push_back(std::move(item));
  }
  return QString::fromStdString(list.dump());
}

std::vector<ScreenSet> decodeScreenSets(const QString& text) {
  const auto parsed = parseJsonWithinOrDiscarded(text.toStdString());
  // Text that cannot be parsed and JSON that is not an array both count as no saved sets, so
  // callers never have to handle an error.
  if (parsed.is_discarded() || !parsed.is_array()) return {};
  std::vector<ScreenSet> sets;
  for (const auto& item : parsed) {
    auto set = readSet(item);
    // One bad element hides every set; the next save writes a clean list.
    if (!set) return {};
    sets.push_back(std::move(*set));
  }
  return sets;
}

std::vector<ScreenSet> savedScreenSets(AppController& controller) {
  // The default is an empty array, so a reader who has saved nothing gets an empty list through
  // the same path.
  return decodeScreenSets(controller.settings().text(kLayouts, QStringLiteral("[]")));
}

void saveScreenSets(AppController& controller, const std::vector<ScreenSet>& sets) {
  controller.settings().setString(kLayouts, encodeScreenSets(sets));
  Q_EMIT notices(controller).settingChanged(kLayouts);
  controller.notifyListeners();
}

void saveCurrentScreenSet(AppController& controller, const QString& name) {
  const SettingsStore& settings = controller.settings();
  ScreenSet set;
  set.name = name;
  set.bible = currentBibleId(controller);
  set.parallels = parallelIds(controller);
  // These defaults apply when a setting was never stored: the switches count as on and the scale
  // as 1.0, so the set records definite values.
  set.showGuide = settings.flag(QStringLiteral("showGuide"), true);
  set.showRuby = settings.flag(QStringLiteral("showRuby"), true);
  set.showStickies = settings.flag(QStringLiteral("showStickies"), true);
  set.fontScale = settings.real(QStringLiteral("fontScale"), 1.0);
  std::vector<ScreenSet> sets;
  // A set with the same name is replaced, and it moves to the end: saving A over the list A, B
  // gives B, A.
  for (ScreenSet& old : savedScreenSets(controller))
    if (old.name != name) sets.push_back(std::move(old));
  sets.push_back(std::move(set));
  saveScreenSets(controller, sets);
}

void applyScreenSet(AppController& controller, const ScreenSet& set) {
  SettingsStore& settings = controller.settings();
  settings.setBool(QStringLiteral("showGuide"), set.showGuide);
  settings.setDouble(QStringLiteral("fontScale"), set.fontScale);
  settings.setBool(QStringLiteral("showRuby"), set.showRuby);
  settings.setBool(QStringLiteral("showStickies"), set.showStickies);
  bool switched = false;
  // A set without a Bible leaves the current version alone, and one naming the version already
  // open does not reopen it.
  if (set.bible && set.bible != currentBibleId(controller)) {
    const auto module = installedModule(controller, *set.bible);
    // The Bible may have been removed since the set was saved. The current version then stays, and
    // the rest of the set is still applied.
    if (module && module->type == QLatin1String("bible")) {
      // Opening a version that is shown as a parallel would leave it in both
      // places for a moment; the set's own parallels follow anyway.
      if (parallelIds(controller).contains(*set.bible)) setParallelVersions(controller, {});
      openBibleVersion(controller, *set.bible);
      switched = true;
    }
  }
  // Runs after the switch, since parallels are filtered against the new current version; ids no
  // longer installed drop out here.
  setParallelVersions(controller, set.parallels);
  Q_EMIT notices(controller).versionsChanged();
  controller.notifyListeners();
  // The hook runs only after a switch of the main version, not when just parallels or display
  // settings changed.
  if (switched && controller.changeHook) controller.changeHook();
}

void deleteScreenSet(AppController& controller, const QString& name) {
  std::vector<ScreenSet> sets;
  for (ScreenSet& old : savedScreenSets(controller))
    if (old.name != name) sets.push_back(std::move(old));
  // Written and announced even if no set had this name; the list then keeps its contents.
  saveScreenSets(controller, sets);
}

QString screenSetSubtitle(AppController& controller, const ScreenSet& set) {
  QStringList parts;
  // A scale of 1.25 gives 125 in the last part, and 1.125 gives 112.5, shown as 113.
  if (set.bible) parts << bibleTitle(controller, *set.bible);
  for (const QString& id : set.parallels) parts << QStringLiteral("+ ") + bibleTitle(controller, id);
  // Halves round away from zero, as std::lround does.
  parts << localize("글자 {0}%", {QString::number(std::lround(set.fontScale * 100.0))});
  // Empty parts are taken out before joining, so no separator stands next to nothing.
  parts.removeAll(QString());
  return parts.join(QStringLiteral(" · "));
}

}  // namespace tarvene
