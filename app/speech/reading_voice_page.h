#pragma once
// "읽기 음성": the neural voice packs' card, a voice per reading language
// (or the best one), and a sample of any voice. The work is the speech
// controller's and the router's; the page keeps only what it shows.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
#include <memory>
#include <optional>
#include <vector>

#include "speech/speech_engine.h"

namespace tarvene {

class AppController;

// The language list of the page: the chosen one first, then the installed
// Bibles' base codes (none for hbo and grc), each once.
QStringList readingVoiceLanguages(AppController& controller, const QString& chosen);
// The sample a preview speaks; English where the language has none.
QString voicePreviewSentence(const QString& language);
// "사람 같은 고품질 · 인터넷 없이" … for a quality 0..5.
QString voiceQualityText(int quality);
// The catalogue's voice-pack entries in their install order (requirements
// first); throws ModuleStateError-like LocalizedError without a catalogue.
// Installs them as one module job; refuses while another job runs.
QCoro::Task<> installVoicePacks(AppController& controller);

// The voice-pack download of a running module job: the fraction of the packs'
// download size received (none before the first bytes or without sizes) and
// its line.
struct VoicePackProgress {
  std::optional<double> fraction;
  QString text;
};
VoicePackProgress voicePackProgress(AppController& controller);

class ReadingVoicePage : public QWidget {
  Q_OBJECT
 public:
  explicit ReadingVoicePage(std::shared_ptr<AppController> controller, QWidget* parent = nullptr);
  QString language() const { return language_; }
  void chooseLanguage(const QString& language);
  const std::vector<VoiceInfo>& voices() const { return voices_; }
  bool previewing() const { return previewing_; }

 private:
  void rebuild();
  QWidget* packCard();
  // The progress of a running install: bar and line, from the module job.
  void updateProgress();
  void followJob();
  QWidget* voiceList();
  QCoro::Task<> preview(std::optional<QString> voice);
  QCoro::Task<> install();

  std::shared_ptr<AppController> controller_;
  QString language_;
  std::vector<VoiceInfo> voices_;
  bool installing_ = false;
  QString installError_;
  bool previewing_ = false;
  QWidget* content_ = nullptr;
  QPointer<QProgressBar> progressBar_;
  QPointer<QLabel> progressText_;
  QPointer<QObject> followedJob_;
};

}  // namespace tarvene
