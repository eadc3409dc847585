#pragma once
#include <QString>

namespace tarvene {
// Lower-case hexadecimal digits of `bytes` bytes from the system's secure random source.
QString secureRandomHex(int bytes = 8);
}  // namespace tarvene
