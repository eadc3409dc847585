#pragma once
// Keeps the memory the process frees for its next allocations instead of
// handing it back to the system at once. Window backing stores, grabbed
// pixmaps, page images and text layouts are buffers of megabytes made and
// dropped all the time; with the C library's defaults most of them are mapped
// afresh and every one of their pages is faulted in again on first touch,
// which on a virtual machine costs tens of microseconds a page (a 3 MB window
// buffer took 20–40 ms before its first pixel). The program calls this first
// thing in main; the benchmarks call it too, so they measure the program as it
// runs. A no-op where the C library has no such settings.
namespace tarvene {

void keepFreedMemoryForReuse();

}  // namespace tarvene
