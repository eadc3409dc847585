#pragma once
// What the sound module exports: a new media player and a new speech engine,
// each owned by the caller. Their back ends are made at their first use.
#include "core/platform/plugins.h"

extern "C" {
using TarveneNewAudioPlayer = tarvene::platform::AudioPlayer* (*)();
using TarveneNewTextToSpeech = tarvene::platform::TextToSpeech* (*)();
}
