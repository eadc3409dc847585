/*
 * Opens chapter-summary databases and answers queries for a book or a single chapter. One module
 * is held in the controller's state and shared by its callers; a close callback in the handle
 * registry lets it be released from outside. The query functions take an open module and turn rows
 * into summaries through one helper, which throws on a NULL column.
 */
#include "study/summary_module.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "modules/module_handles.h"
#include "reader/data/reader_modules.h"

namespace tarvene {

namespace {

// Lives in the controller's state, one per controller. The flag outlasts the module, so reopening
// does not register a second callback.
struct SummaryModuleState {
  std::shared_ptr<SummaryModule> module;
  bool registered = false;
};

void closeHeld(SummaryModuleState& state) {
  // Closed explicitly because callers may hold the same shared pointer: resetting alone would drop
  // this reference and leave the file open. Those callers then see isOpen() return false.
  if (state.module) state.module->close();
  state.module.reset();
}

// Expects the columns in the order chapter, title, body, as both queries below select them.
ChapterSummary summaryOf(db::Statement& st) {
  if (st.isNull(0) || st.isNull(1) || st.isNull(2))
    throw LocalizedError(QStringLiteral("장 요약 자료가 올바르지 않습니다."));
  return {st.integer(0), st.text(1), st.text(2)};
}

}  // namespace

std::shared_ptr<SummaryModule> SummaryModule::open(const QString& path) {
  auto module = std::make_shared<SummaryModule>();
  module->db_ = db::Database::open(path, db::OpenMode::Untrusted);
  std::map<QString, QString> info;
  auto st = module->db_.prepare("SELECT key, value FROM module_info LIMIT 256");
  while (st.step())
    if (!st.isNull(0) && !st.isNull(1)) info[st.text(0)] = st.text(1);
  const auto id = info.find(QStringLiteral("id"));
  if (id == info.end()) throw LocalizedError(QStringLiteral("장 요약 파일이 올바르지 않습니다: {0}"), {path});
  module->id_ = id->second;
  // The title is optional here, unlike the id, but one that is present must be a JSON object.
  if (const auto title = info.find(QStringLiteral("title")); title != info.end()) {
    const QJsonDocument doc = QJsonDocument::fromJson(title->second.toUtf8());
    if (!doc.isObject()) throw LocalizedError(QStringLiteral("장 요약 파일이 올바르지 않습니다: {0}"), {path});
    const QJsonObject titles = doc.object();
    for (auto it = titles.begin(); it != titles.end(); ++it) module->titles_[it.key()] = it.value().toString();
  }
  const auto language = info.find(QStringLiteral("language"));
  module->language_ = language != info.end() ? language->second : QStringLiteral("ko");
  return module;
}

std::shared_ptr<SummaryModule> openSummaryModule(AppController& controller) {
  auto& state = controller.state<SummaryModuleState>();
  if (!state.registered) {
    AppController* c = &controller;
    // The callback looks the state up when it runs, so it closes whatever module is held at that
    // moment.
    controller.state<ModuleHandleRegistry>().addCached({.name = QStringLiteral("chapter summaries"),
                                                        .close = [c] { closeHeld(c->state<SummaryModuleState>()); },
                                                        .afterChange = {}});
    state.registered = true;
  }
  const std::vector<InstalledModule> installed = installedModulesOfKind(controller, QStringLiteral("summary"));
  if (installed.empty()) {
    closeHeld(state);
    return nullptr;
  }
  // Reused while it is open and still the first installed one. If "a" is held and "b" now comes
  // first, "a" is closed and "b" opened; a handle that was closed elsewhere is opened again.
  if (state.module && state.module->isOpen() && state.module->id() == installed.front().id) return state.module;
  closeHeld(state);
  // If this throws, the state holds no module, and the next call tries again.
  state.module = SummaryModule::open(installedModuleFile(controller, installed.front()));
  return state.module;
}

std::vector<ChapterSummary> summariesForBook(SummaryModule& module, int book) {
  auto st = module.database().prepare("SELECT chapter, title, body FROM summaries WHERE book = ? ORDER BY chapter LIMIT 200");
  st.bind(1, book);  // no book has more than 150 chapters
  std::vector<ChapterSummary> out;
  while (st.step()) out.push_back(summaryOf(st));
  return out;
}

std::optional<ChapterSummary> summaryForChapter(SummaryModule& module, int book, int chapter) {
  auto st = module.database().prepare("SELECT chapter, title, body FROM summaries WHERE book = ? AND chapter = ?");
  st.bindAll(book, chapter);
  // Takes the first row alone, so a repeated chapter still yields one summary.
  if (!st.step()) return std::nullopt;
  return summaryOf(st);
}

}  // namespace tarvene
