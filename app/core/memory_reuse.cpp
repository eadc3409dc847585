#include "core/memory_reuse.h"

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace tarvene {

namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// The heap the start grows into, reserved at once and backed by 2 MiB pages
// where the system allows them (transparent huge pages "madvise" or "always"):
// the start's few tens of megabytes of windows, layouts and tables then fault
// in a page of 2 MiB at a time instead of 4 KiB (measured: half the start's
// page faults). A system without them keeps small pages; nothing else changes.
void reserveStartHeap() {
  constexpr std::size_t kReserve = 48u * 1024 * 1024;
  constexpr std::uintptr_t kPage = 4096;
  const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // The next growth of the heap reserves this much beyond what it needs.
  mallopt(M_TOP_PAD, static_cast<int>(kReserve));
  // A block larger than what is left at the top makes that growth now.
  // (Through a volatile pointer: a block allocated and freed unused is
  // otherwise taken out by the compiler.)
  void* (*volatile allocate)(std::size_t) = std::malloc;
  void* block = allocate(256 * 1024);
  const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
  std::free(block);
  // Later growth goes back to the library's default step.
  mallopt(M_TOP_PAD, 128 * 1024);
  const std::uintptr_t from = (before + kPage - 1) & ~(kPage - 1);
  if (before == static_cast<std::uintptr_t>(-1) || after <= from) return;
  madvise(reinterpret_cast<void*>(from), after - from, MADV_HUGEPAGE);
}
#endif

}  // namespace

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  static bool done = false;
  if (done) return;
  done = true;
  // Blocks up to 32 MiB (the library's largest threshold) come from the heap
  // rather than their own mapping, and up to 64 MiB free at the heap's top
  // stays with the process. These are the ceilings the library's own sliding
  // thresholds climb to once large blocks have come and gone; fixing them from
  // the start spares the faults of the climb and of every trim after a peak.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#if !defined(__SANITIZE_ADDRESS__)
  reserveStartHeap();
#endif
#endif
}

}  // namespace tarvene
