#pragma once
// The sync settings' icons (kept out of icons.h, which most screens include).
#include "core/ui/icons.h"

namespace tarvene {

enum class SyncIcon { cloud, cloudFilled, folder, openFolder, syncArrows, laptop, phone, padlock, eye, eyeOff, copy, trash, personCheck };

Symbol symbolOf(SyncIcon icon);
inline QIcon syncIcon(SyncIcon icon, const QColor& color) { return symbolIcon(symbolOf(icon), color); }

}  // namespace tarvene
