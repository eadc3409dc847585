#pragma once
// Every module database the controller keeps open is known here, so that the
// module jobs can close each handle before its file is replaced or removed and
// reopen it afterwards. Whoever caches a module handle registers it here (by
// controller.state<ModuleHandleRegistry>()); a kind added later is closed by
// the same protocol without changes to the jobs.
//
// The protocol of a module-file change, in this order:
//   1. the controller's module listeners hear the changed ids (side panes drop
//      their own handles: AppController::notifyModuleChanged);
//   2. the current Bible, the core module and the parallels close as the change
//      requires (all of them when "core" changes);
//   3. every cached handle closes and forgets itself;
//   4. the files change while ModuleJobState::replacingModules is set;
//   5. cached handles hear afterChange(); the core module, the current Bible
//      and the parallels reopen, in that order; the parallels reload their rows.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

namespace tarvene {

class ModuleHandleRegistry {
 public:
  using Token = quint64;

  // The core module (book list and names).
  struct CoreHandle {
    std::function<bool()> isOpen;
    std::function<void()> close;  // close and forget
    std::function<void()> open;   // open the installed "core", if any
  };
  // The current Bible version.
  struct CurrentBibleHandle {
    std::function<std::optional<QString>()> openId;  // none when no version is open
    std::function<void()> close;                     // close and forget
    std::function<void(const QString& id)> open;     // make this installed Bible current
    std::function<void()> clearRows;                 // no version is left: empty the chapter's rows
  };
  // The parallel versions beside the current one.
  struct ParallelsHandle {
    std::function<QStringList()> openIds;             // in order
    std::function<void()> closeAll;                   // close every one, none left
    std::function<void(const QStringList& ids)> set;  // open these, in order
    std::function<void()> loadRows;                   // reload the rows of the current chapter
  };
  // A handle a feature opens on first use and keeps: topical index, commentary,
  // facts, summaries, articles, lexicon, word help, cross references,
  // substitute Bibles, original-language caches …
  struct CachedHandle {
    QString name;
    std::function<void()> close;        // close and forget; the feature reopens on demand
    std::function<void()> afterChange;  // optional: the files changed (drop looked-up marks)
  };

  void registerCore(CoreHandle handle) { core_ = std::move(handle); }
  void registerCurrentBible(CurrentBibleHandle handle) { current_ = std::move(handle); }
  void registerParallels(ParallelsHandle handle) { parallels_ = std::move(handle); }
  Token addCached(CachedHandle handle);
  void removeCached(Token token);
  QStringList cachedNames() const;

  // What the protocol asks of the parts; a part nobody registered is skipped.
  bool coreOpen() const { return core_.isOpen && core_.isOpen(); }
  void closeCore() {
    if (core_.close) core_.close();
  }
  void openCore() {
    if (core_.open) core_.open();
  }
  std::optional<QString> currentBibleId() const { return current_.openId ? current_.openId() : std::nullopt; }
  void closeCurrentBible() {
    if (current_.close) current_.close();
  }
  void openBible(const QString& id) {
    if (current_.open) current_.open(id);
  }
  void clearBibleRows() {
    if (current_.clearRows) current_.clearRows();
  }
  QStringList parallelIds() const { return parallels_.openIds ? parallels_.openIds() : QStringList(); }
  void closeParallels() {
    if (parallels_.closeAll) parallels_.closeAll();
  }
  void openParallels(const QStringList& ids) {
    if (parallels_.set) parallels_.set(ids);
  }
  void loadParallelRows() {
    if (parallels_.loadRows) parallels_.loadRows();
  }
  // Closes every cached handle (feature modules and substitute Bibles alike).
  void closeCachedHandles();
  void afterModulesChanged();

  // Reloads the font modules after a font module changed (set by the fonts).
  std::function<QCoro::Task<>()> reloadFontModules;

 private:
  CoreHandle core_;
  CurrentBibleHandle current_;
  ParallelsHandle parallels_;
  std::map<Token, CachedHandle> cached_;
  Token next_ = 1;
};

}  // namespace tarvene
