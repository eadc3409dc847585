#pragma once
// The speech library's set-up, called by the composition root (app/app_library.cpp)
// in dependency order.
namespace tarvene {

class AppComposition;

// Fills the device speech service of the speech links and adds the
// read-aloud shortcut.
void linkSpeech(AppComposition& app);

}  // namespace tarvene
