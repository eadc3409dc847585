#pragma once
// What read-aloud needs of the libraries above it: the reader's chapter and
// its moves (filled by the reader's set-up) and the device's speech service
// (filled by this library's set-up). Empty entries mean no reading.
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarvene {

class AppController;
namespace platform {
class TextToSpeech;
}

// One chapter as a reading walks it.
struct ListenChapter {
  int book = 0, chapter = 0;
  QString versionId;
  QString language;
  std::vector<std::pair<int, QString>> verses;  // verse number, text, in order
};

struct SpeechLinks {
  std::function<platform::TextToSpeech*()> deviceSpeech;
  // The reader's chapter with its verses; none while no Bible is open.
  std::function<std::optional<ListenChapter>(AppController&)> currentChapter;
  // Moves the reader to the following chapter and gives it; none after the last one.
  std::function<std::optional<ListenChapter>(AppController&)> goToNextChapter;
  // The reader scrolls to the verse being read (its target verse).
  std::function<void(AppController&, int verse)> showVerse;
};

SpeechLinks& speechLinks();

}  // namespace tarvene
