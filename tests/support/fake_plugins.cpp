/*
 * Keeps the fakes registered last in a function-local static, so tests reach through fakes() the
 * same objects the platform layer was given.
 */
#include "support/fake_plugins.h"

namespace tarvene::test {
namespace {
FakePlugins& current() {
  static FakePlugins f;
  return f;
}
}  // namespace

FakePlugins installFakePlugins() {
  FakePlugins f{std::make_shared<FakeAudioPlayer>(), std::make_shared<FakeAccentColors>(),
                std::make_shared<FakeFileDialogs>(), std::make_shared<FakeTextToSpeech>(),
                std::make_shared<FakeShareSheet>(),  std::make_shared<FakeUrlLauncher>()};
  platform::registerPlugins({f.audio, f.accent, f.fileDialogs, f.tts, f.share, f.urls});
  // Players made by this factory are further objects, which fakes() does not hold.
  platform::registerAudioPlayerFactory([] { return std::make_shared<FakeAudioPlayer>(); });
  current() = f;
  return f;
}

const FakePlugins& fakes() { return current(); }

}  // namespace tarvene::test
