/*
 * Hands out one shared hooks object, made on first use.
 */
#include "reader/ui/reader_text_hooks.h"

namespace tarvene {

ReaderTextHooks& readerTextHooks() {
  static ReaderTextHooks hooks;
  return hooks;
}

}  // namespace tarvene
