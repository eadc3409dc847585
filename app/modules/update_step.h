#pragma once
#include <functional>

namespace tarvene {

// The steps of a module job item, in order; the last three are final.
enum class UpdateStep { waiting, downloading, reading, verifying, replacing, done, failed, skipped };

inline bool isFinalStep(UpdateStep step) {
  return step == UpdateStep::done || step == UpdateStep::failed || step == UpdateStep::skipped;
}

// Compressed bytes received so far and expected in all.
using ProgressCallback = std::function<void(qint64 received, qint64 total)>;
using StepCallback = std::function<void(UpdateStep step)>;

}  // namespace tarvene
