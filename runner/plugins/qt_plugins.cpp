#include "plugins/qt_plugins.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLibrary>
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/platform/plugins.h"
#include "media/media_backends.h"

namespace {
using namespace tarvene::platform;

class QtAccentColors final : public AccentColors {
 public:
  std::optional<QColor> accentColor() const override {
    const QColor c = QGuiApplication::palette().color(QPalette::Highlight);
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
  }
  std::optional<bool> prefersDark() const override {
    // Qt 6.4 has no colour-scheme hint: the platform theme's window colour tells.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // An invalid colour gives no answer, which callers can tell apart from a definite "light".
    if (!window.isValid()) return std::nullopt;
    // Lightness runs from 0 to 255, so the split is at the middle: a window of #202020 has 32 and
    // counts as dark, white has 255 and does not.
    return window.lightness() < 128;
  }
};

// Builds the single string Qt's dialogs expect: label "Images" with *.png and *.jpg becomes
// "Images (*.png *.jpg)", and several filters are joined by ";;".
QString filterString(const QList<FileFilter>& filters) {
  QStringList parts;
  for (const auto& f : filters)
    parts << f.label + QStringLiteral(" (") + f.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  return parts.join(QStringLiteral(";;"));
}

class QtFileDialogs final : public FileDialogs {
 public:
  explicit QtFileDialogs(QWidget* parent) : parent_(parent) {}
  QString openFile(const QString& title, const QList<FileFilter>& filters, const QString& dir) override {
    return QFileDialog::getOpenFileName(parent_, title, dir, filterString(filters));
  }
  QStringList openFiles(const QString& title, const QList<FileFilter>& filters, const QString& dir) override {
    return QFileDialog::getOpenFileNames(parent_, title, dir, filterString(filters));
  }
  QString saveFile(const QString& title, const QString& name, const QList<FileFilter>& filters,
                   const QString& dir) override {
    // The folder and the suggested name travel in one argument: "/home/a" and "x.txt" give
    // "/home/a/x.txt". Without a folder the bare name is passed, not "/x.txt", which would point
    // at the root.
    const QString start = dir.isEmpty() ? name : dir + QLatin1Char('/') + name;
    return QFileDialog::getSaveFileName(parent_, title, start, filterString(filters));
  }
  QString pickDirectory(const QString& title, const QString& dir, const QString& acceptLabel) override {
    if (acceptLabel.isEmpty()) return QFileDialog::getExistingDirectory(parent_, title, dir);
    // The static picker takes no button text: the same dialog, made here.
    QFileDialog dialog(parent_, title, dir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    // Cancelling gives an empty string, as the static pickers do, so callers need one test for
    // both branches.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
  }

 private:
  // Becomes null when the window is destroyed, so a later dialog opens without a parent instead of
  // using a dangling pointer.
  QPointer<QWidget> parent_;
};

// The sound module (media/media_backends.cpp), loaded at the first sound:
// linking the media and speech libraries into the program made every start
// load fifty more libraries (the sound server, codecs) that most starts never use.
class SoundModule {
 public:
  static SoundModule& instance() {
    static SoundModule module;
    return module;
  }
  // Gives a new object that the caller must own, or null when the module could not be loaded.
  AudioPlayer* newAudioPlayer() { return load() ? newAudio_() : nullptr; }
  TextToSpeech* newTextToSpeech() { return load() ? newSpeech_() : nullptr; }
  QString error() const { return library_.errorString(); }

 private:
  bool load() {
    if (!tried_) {
      // Set before the attempt, so a failure is final for this run: later calls return false
      // without trying the disk again.
      tried_ = true;
      library_.setFileName(QCoreApplication::applicationDirPath() + QStringLiteral("/tarvene_media"));
      // The first resolve also loads the library. The cast is unchecked, so the exported names and
      // signatures must match the types in media_backends.h.
      newAudio_ = reinterpret_cast<TarveneNewAudioPlayer>(library_.resolve("tarveneNewAudioPlayer"));
      newSpeech_ = reinterpret_cast<TarveneNewTextToSpeech>(library_.resolve("tarveneNewTextToSpeech"));
      // Both functions or neither: a module with only one of them counts as not loaded.
      if (!newAudio_ || !newSpeech_) newAudio_ = nullptr, newSpeech_ = nullptr;
    }
    return newAudio_ && newSpeech_;
  }
  QLibrary library_;
  bool tried_ = false;
  TarveneNewAudioPlayer newAudio_ = nullptr;
  TarveneNewTextToSpeech newSpeech_ = nullptr;
};

// Stands for the module's player until the first call that needs it.
class LazyAudioPlayer final : public AudioPlayer {
 public:
  void setSource(const QUrl& source) override {
    if (AudioPlayer* p = real()) p->setSource(source);
  }
  void play() override {
    if (AudioPlayer* p = real()) p->play();
  }
  // Pausing or stopping before anything was played has nothing to act on, so neither loads the
  // module; the getters below answer as a stopped player for the same reason.
  void pause() override {
    if (player_) player_->pause();
  }
  void stop() override {
    if (player_) player_->stop();
  }
  void seek(qint64 positionMs) override {
    if (AudioPlayer* p = real()) p->seek(positionMs);
  }
  void setRate(double rate) override {
    if (AudioPlayer* p = real()) p->setRate(rate);
  }
  void setVolume(double volume) override {
    if (AudioPlayer* p = real()) p->setVolume(volume);
  }
  qint64 position() const override { return player_ ? player_->position() : 0; }
  qint64 duration() const override { return player_ ? player_->duration() : 0; }
  State state() const override { return player_ ? player_->state() : State::Stopped; }

 private:
  // Returns the real player, making it on the first call. Null means the module failed, and the
  // callers then drop the request.
  AudioPlayer* real() {
    if (player_ || failed_) return player_.get();
    player_.reset(SoundModule::instance().newAudioPlayer());
    if (!player_) {
      failed_ = true;
      Q_EMIT errorOccurred(SoundModule::instance().error());
      return nullptr;
    }
    connect(player_.get(), &AudioPlayer::stateChanged, this, &AudioPlayer::stateChanged);
    connect(player_.get(), &AudioPlayer::positionChanged, this, &AudioPlayer::positionChanged);
    connect(player_.get(), &AudioPlayer::durationChanged, this, &AudioPlayer::durationChanged);
    connect(player_.get(), &AudioPlayer::finished, this, &AudioPlayer::finished);
    connect(player_.get(), &AudioPlayer::errorOccurred, this, &AudioPlayer::errorOccurred);
    return player_.get();
  }
  std::unique_ptr<AudioPlayer> player_;
  bool failed_ = false;
};

// Stands for the module's speech engine until speech is first asked for.
class LazyTextToSpeech final : public TextToSpeech {
 public:
  QStringList languages() const override {
    // A const query may still have to create the engine, and so may emit errorOccurred. The cast
    // is sound as long as the object itself is not declared const, as with the one registered
    // below.
    TextToSpeech* s = const_cast<LazyTextToSpeech*>(this)->real();
    return s ? s->languages() : QStringList{};
  }
  bool setLanguage(const QString& tag) override {
    TextToSpeech* s = real();
    return s && s->setLanguage(tag);
  }
  QList<DeviceVoice> voices(const QString& language) const override {
    TextToSpeech* s = const_cast<LazyTextToSpeech*>(this)->real();
    return s ? s->voices(language) : QList<DeviceVoice>{};
  }
  // False also covers an engine that could not be made; errorOccurred tells the reason, on the
  // first failed attempt only.
  bool speak(const QString& text, const QString& voiceId, double rate, double volume) override {
    TextToSpeech* s = real();
    return s && s->speak(text, voiceId, rate, volume);
  }
  void stop() override {
    if (speech_) speech_->stop();
  }
  bool isSpeaking() const override { return speech_ && speech_->isSpeaking(); }
  // Creates the engine ahead of the first utterance, so the loading is already done when speak()
  // is called.
  void prepare() override {
    if (TextToSpeech* s = real()) s->prepare();
  }

 private:
  TextToSpeech* real() {
    if (speech_ || failed_) return speech_.get();
    speech_.reset(SoundModule::instance().newTextToSpeech());
    if (!speech_) {
      failed_ = true;
      Q_EMIT errorOccurred(SoundModule::instance().error());
      return nullptr;
    }
    connect(speech_.get(), &TextToSpeech::utteranceFinished, this, &TextToSpeech::utteranceFinished);
    connect(speech_.get(), &TextToSpeech::errorOccurred, this, &TextToSpeech::errorOccurred);
    return speech_.get();
  }
  std::unique_ptr<TextToSpeech> speech_;
  bool failed_ = false;
};

// No share sheet on this desktop: mail where there is a subject, else the clipboard.
class QtShareSheet final : public ShareSheet {
 public:
  bool shareText(const QString& text, const QString& subject) override {
    Q_UNUSED(subject);
    QGuiApplication::clipboard()->setText(text);
    return true;
  }
  bool shareFiles(const QStringList& paths, const QString& text) override {
    QStringList lines = paths;
    // The text goes first, then one path a line: "Notes" with /a and /b is copied as three lines.
    if (!text.isEmpty()) lines.prepend(text);
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    return true;
  }
};

class QtUrlLauncher final : public UrlLauncher {
 public:
  bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

}  // namespace

void registerQtPlugins(QWidget& window) {
  Plugins p;
  p.audio = std::make_shared<LazyAudioPlayer>();
  p.accent = std::make_shared<QtAccentColors>();
  p.fileDialogs = std::make_shared<QtFileDialogs>(&window);
  p.tts = std::make_shared<LazyTextToSpeech>();
  p.share = std::make_shared<QtShareSheet>();
  p.urls = std::make_shared<QtUrlLauncher>();
  registerPlugins(std::move(p));
  // Each call makes a separate player with its own source and state, independent of the one
  // registered above; they share only the loaded module.
  registerAudioPlayerFactory([] { return std::make_shared<LazyAudioPlayer>(); });
}
