/*
 * Hands a line to one process-wide sink, built on first use so that static initialisers may log
 * too, else to qDebug.
 */
#include "core/debug_log.h"

#include <QDebug>

namespace tarvene {

namespace {
std::function<void(const QString&)>& sink() {
  static std::function<void(const QString&)> s;
  return s;
}
}  // namespace

void debugLog(const QString& line) {
  if (sink()) {
    sink()(line);
    return;
  }
  qDebug().noquote() << line;
}

void setDebugLogSink(std::function<void(const QString&)> s) { sink() = std::move(s); }

}  // namespace tarvene
