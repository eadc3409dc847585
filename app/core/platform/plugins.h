#pragma once
// The six desktop services the program reaches through the platform. The runner
// registers Qt implementations; tests register fakes. Nothing else crosses
// between the program and the library.
#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace tarvene::platform {

// Plays one audio source at a time (resource audio, course recordings, neural speech WAVs).
class AudioPlayer : public QObject {
  Q_OBJECT
 public:
  enum class State { Stopped, Playing, Paused };
  using QObject::QObject;
  ~AudioPlayer() override = default;
  virtual void setSource(const QUrl& source) = 0;  // local file or http(s)
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  virtual void seek(qint64 positionMs) = 0;
  virtual void setRate(double rate) = 0;
  virtual void setVolume(double volume) = 0;  // 0..1
  virtual qint64 position() const = 0;
  virtual qint64 duration() const = 0;
  virtual State state() const = 0;
 Q_SIGNALS:
  void stateChanged(tarvene::platform::AudioPlayer::State state);
  void positionChanged(qint64 positionMs);
  void durationChanged(qint64 durationMs);
  void finished();
  void errorOccurred(const QString& message);
};

// The system's accent colour and light/dark preference.
class AccentColors {
 public:
  virtual ~AccentColors() = default;
  virtual std::optional<QColor> accentColor() const = 0;
  // nullopt when the platform does not say.
  virtual std::optional<bool> prefersDark() const = 0;
};

struct FileFilter {
  QString label;         // shown to the user
  QStringList patterns;  // "*.json"
};

// File open and save dialogs and the folder picker; empty result = cancelled.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual QString openFile(const QString& title, const QList<FileFilter>& filters, const QString& initialDir = {}) = 0;
  virtual QStringList openFiles(const QString& title, const QList<FileFilter>& filters,
                                const QString& initialDir = {}) = 0;
  virtual QString saveFile(const QString& title, const QString& suggestedName, const QList<FileFilter>& filters,
                           const QString& initialDir = {}) = 0;
  // acceptLabel: the confirm button's text, the platform's own when empty.
  virtual QString pickDirectory(const QString& title, const QString& initialDir = {},
                                const QString& acceptLabel = {}) = 0;
};

struct DeviceVoice {
  QString id;
  QString name;
  QString locale;  // BCP-47, for example "en-US"
};

// The device's own text-to-speech voices. The program's implementation keeps
// the platform's engine on a thread of its own and gives up on any call after
// ten seconds, so a speech service that hangs never holds the window.
class TextToSpeech : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~TextToSpeech() override = default;
  // The languages the device can speak, as BCP-47 tags; empty when there is no
  // speech service or it did not answer.
  virtual QStringList languages() const = 0;
  // Makes a language the current one; false when the device has no voice for
  // it or did not answer.
  virtual bool setLanguage(const QString& tag) = 0;
  // The voices of every language whose tag begins with the given base code
  // ("en" gives en-US and en-GB voices), each with its own locale.
  virtual QList<DeviceVoice> voices(const QString& language) const = 0;
  // Speaks text in the current language; utteranceFinished or errorOccurred
  // follows. rate 0.5..2.0 (1 = normal), volume 0..1; an empty voice id keeps
  // the language's default voice. False when the device refused the text.
  virtual bool speak(const QString& text, const QString& voiceId, double rate, double volume) = 0;
  virtual void stop() = 0;
  virtual bool isSpeaking() const = 0;
  // Starts readying the service (loading it, listing its voices) without
  // waiting, so that the first call that needs it answers at once.
  virtual void prepare() {}
 Q_SIGNALS:
  void utteranceFinished();
  void errorOccurred(const QString& message);
};

// The share sheet: text, optionally with a subject, or files.
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // Returns true when the text was handed to something (a share target or the clipboard).
  virtual bool shareText(const QString& text, const QString& subject = {}) = 0;
  virtual bool shareFiles(const QStringList& paths, const QString& text = {}) = 0;
};

// Opens a web address, mail or a local file in the system's program.
class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // True only when the system reports that it opened the address.
  virtual bool openUrl(const QUrl& url) = 0;
};

// The registered implementations. The library never creates its own.
struct Plugins {
  std::shared_ptr<AudioPlayer> audio;
  std::shared_ptr<AccentColors> accent;
  std::shared_ptr<FileDialogs> fileDialogs;
  std::shared_ptr<TextToSpeech> tts;
  std::shared_ptr<ShareSheet> share;
  std::shared_ptr<UrlLauncher> urls;
};

// Registration happens before the entry point runs (runner) or in a test's setup.
void registerPlugins(Plugins plugins);
const Plugins& plugins();
// Creates a new player for a screen that needs its own (course pages, neural speech).
using AudioPlayerFactory = std::function<std::shared_ptr<AudioPlayer>()>;
void registerAudioPlayerFactory(AudioPlayerFactory factory);
std::shared_ptr<AudioPlayer> createAudioPlayer();

}  // namespace tarvene::platform
