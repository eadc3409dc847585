/*
 * Puts a Bible beside the current one by rewriting the controller's list of parallels, then brings
 * up the Bible section whatever the outcome was.
 */
#include "learning_ui/language_bibles.h"

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"

namespace tarvene {

ParallelOutcome readBibleInParallel(AppController& controller, const QString& id) {
  ParallelOutcome outcome = ParallelOutcome::current;
  const auto& current = controller.state<ReaderState>().currentVersion;
  if (!current || current->id != id) {
    QStringList ids = parallelIds(controller);
    ids.removeAll(id);
    // Counted after the id was taken out: a Bible that is already one of three parallels leaves
    // two here and goes back in last.
    if (ids.size() >= 3) {
      outcome = ParallelOutcome::full;
    } else {
      ids << id;
      setParallelBibles(controller, ids);
      outcome = ParallelOutcome::added;
    }
  }
  showBibleSection(controller);
  return outcome;
}

QString parallelsFullText() {
  return localize("나란히 볼 수 있는 역본은 세 개까지입니다. 성경 화면에서 하나를 닫고 다시 고르세요.");
}

void showBibleSection(AppController& controller) {
  if (controller.section == Section::bible) return;
  controller.section = Section::bible;
  Q_EMIT notices(controller).sectionChanged();
  controller.notifyListeners();
}

}  // namespace tarvene
