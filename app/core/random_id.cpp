/*
 * Turns bytes drawn one at a time from the system generator into hex, two digits each: 8 bytes
 * give 16 characters.
 */
#include "core/random_id.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace tarvene {

QString secureRandomHex(int bytes) {
  QByteArray raw(bytes, Qt::Uninitialized);
  for (int i = 0; i < bytes; ++i) raw[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return QString::fromLatin1(raw.toHex());
}

}  // namespace tarvene
