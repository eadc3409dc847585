// The module catalogue and the application's update feed as they arrive from a
// server: the manifest parsed into a catalogue, and its "app" object into the
// release it announces.
#include <nlohmann/json.hpp>

#include "core/app_update_info.h"
#include "fuzz_support.h"
#include "modules/catalogue_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvene;
  const auto doc = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;
  fuzz::refusalsAreFine([&] { (void)parseCatalogue(doc); });
  fuzz::refusalsAreFine([&] { (void)appUpdateInfoFromManifest(nlohmann::json(doc)); });
  return 0;
}
