/*
 * Holds the process's plugin set and audio player factory, each in a function-local static that
 * registration overwrites.
 */
#include "core/platform/plugins.h"

namespace tarvene::platform {
namespace {
Plugins& registry() {
  static Plugins instance;
  return instance;
}
AudioPlayerFactory& playerFactory() {
  static AudioPlayerFactory factory;
  return factory;
}
}  // namespace

void registerPlugins(Plugins plugins) { registry() = std::move(plugins); }
const Plugins& plugins() { return registry(); }
void registerAudioPlayerFactory(AudioPlayerFactory factory) { playerFactory() = std::move(factory); }
// Without a registered factory, callers share the plugin set's one audio object.
std::shared_ptr<AudioPlayer> createAudioPlayer() { return playerFactory() ? playerFactory()() : registry().audio; }

}  // namespace tarvene::platform
