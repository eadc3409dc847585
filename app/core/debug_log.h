#pragma once
// Background failures end as one Korean line in the debug log and are swallowed.
#include <QString>
#include <functional>

namespace tarvene {

void debugLog(const QString& line);
// Tests watch the log; nullptr restores the default (qDebug).
void setDebugLogSink(std::function<void(const QString&)> sink);

}  // namespace tarvene
