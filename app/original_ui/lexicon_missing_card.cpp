/*
 * Builds the card that asks the reader to download a lexicon and takes them to the module manager.
 */
#include "original_ui/lexicon_missing_card.h"

#include <QLabel>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/list_row.h"
#include "core/ui/theme.h"
#include "modules/manager/module_manager_page.h"

namespace tarvene {

QWidget* lexiconMissingCard(QWidget* context, const std::shared_ptr<AppController>& controller) {
  auto* card = new ListRow(std::nullopt, localize("낱말 뜻을 보려면 원어 사전을 받으세요"),
                           localize("자료 관리 → 원어 사전 → 스트롱 원어 사전"), context);
  card->setObjectName(QStringLiteral("lexicon-missing-card"));
  card->setSurface(ListRow::Surface::card);
  auto* icon = new QLabel(card);
  icon->setPixmap(readerIcon(ReaderIcon::info, currentTheme().scheme.primary).pixmap(24, 24));
  card->setLeading(icon);
  if (card->subtitleLabel()) card->subtitleLabel()->setWordWrap(true);
  // Without a controller the card is only a notice, with no chevron and no action on a tap.
  if (controller) {
    card->setChevron(true);
    // The handler holds its own share of the controller, which keeps it alive as long as the
    // connection exists.
    QObject::connect(card, &ListRow::clicked, card,
                     guarded([card, controller] { openModuleManagerPage(card, controller); }));
  }
  return card;
}

}  // namespace tarvene
