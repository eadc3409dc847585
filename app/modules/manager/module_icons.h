#pragma once
// The few line icons of the module screens that the shared set lacks.
#include <QColor>
#include <QIcon>

namespace tarvene {

enum class ModuleIcon { cloud, cloudDownload, downloadArrow, clock, trash, padlock, seal, splitPages, document };

QIcon moduleIcon(ModuleIcon kind, const QColor& color, int size = 22);

}  // namespace tarvene
