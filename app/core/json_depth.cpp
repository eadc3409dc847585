#include "core/json_depth.h"

namespace tarvene {

bool jsonNestsDeeperThan(QByteArrayView bytes, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : bytes) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      // Unbalanced closers are the parser's to reject; they must not buy depth.
      if (depth > 0) --depth;
    }
  }
  return false;
}

}  // namespace tarvene
