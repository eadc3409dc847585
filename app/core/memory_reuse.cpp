#include "core/memory_reuse.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarvene {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // Blocks up to 32 MiB (the library's largest threshold) come from the heap
  // rather than their own mapping, and up to 64 MiB free at the heap's top
  // stays with the process. These are the ceilings the library's own sliding
  // thresholds climb to once large blocks have come and gone; fixing them from
  // the start spares the faults of the climb and of every trim after a peak.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}  // namespace tarvene
