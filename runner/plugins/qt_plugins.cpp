#include "plugins/qt_plugins.h"

#include <QAudioOutput>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QPalette>
#include <QPointer>
#include <QTextToSpeech>
#include <memory>
#include <QVoice>
#include <QWidget>

#include "core/platform/plugins.h"

namespace {
using namespace tarvene::platform;

// The media backend is made at the first use, so a start never waits for it.
class QtAudioPlayer final : public AudioPlayer {
 public:
  void setSource(const QUrl& source) override { player().setSource(source); }
  void play() override { player().play(); }
  void pause() override { player().pause(); }
  void stop() override {
    if (player_) player_->stop();
  }
  void seek(qint64 positionMs) override { player().setPosition(positionMs); }
  void setRate(double rate) override { player().setPlaybackRate(rate); }
  void setVolume(double volume) override {
    player();
    output_->setVolume(static_cast<float>(volume));
  }
  qint64 position() const override { return player_ ? player_->position() : 0; }
  qint64 duration() const override { return player_ ? player_->duration() : 0; }
  State state() const override { return player_ ? map(player_->playbackState()) : State::Stopped; }

 private:
  static State map(QMediaPlayer::PlaybackState s) {
    switch (s) {
      case QMediaPlayer::PlayingState: return State::Playing;
      case QMediaPlayer::PausedState: return State::Paused;
      default: return State::Stopped;
    }
  }
  QMediaPlayer& player() {
    if (!player_) {
      player_ = std::make_unique<QMediaPlayer>();
      output_ = std::make_unique<QAudioOutput>();
      player_->setAudioOutput(output_.get());
      connect(player_.get(), &QMediaPlayer::playbackStateChanged, this,
              [this](QMediaPlayer::PlaybackState s) { Q_EMIT stateChanged(map(s)); });
      connect(player_.get(), &QMediaPlayer::positionChanged, this, &AudioPlayer::positionChanged);
      connect(player_.get(), &QMediaPlayer::durationChanged, this, &AudioPlayer::durationChanged);
      connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus st) {
        if (st == QMediaPlayer::EndOfMedia) Q_EMIT finished();
      });
      connect(player_.get(), &QMediaPlayer::errorOccurred, this,
              [this](QMediaPlayer::Error, const QString& message) { Q_EMIT errorOccurred(message); });
    }
    return *player_;
  }
  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QAudioOutput> output_;
};

class QtAccentColors final : public AccentColors {
 public:
  std::optional<QColor> accentColor() const override {
    const QColor c = QGuiApplication::palette().color(QPalette::Highlight);
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
  }
  std::optional<bool> prefersDark() const override {
    // Qt 6.4 has no colour-scheme hint: the platform theme's window colour tells.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    if (!window.isValid()) return std::nullopt;
    return window.lightness() < 128;
  }
};

QString filterString(const QList<FileFilter>& filters) {
  QStringList parts;
  for (const auto& f : filters) parts << f.label + QStringLiteral(" (") + f.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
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
    const QString start = dir.isEmpty() ? name : dir + QLatin1Char('/') + name;
    return QFileDialog::getSaveFileName(parent_, title, start, filterString(filters));
  }
  QString pickDirectory(const QString& title, const QString& dir) override {
    return QFileDialog::getExistingDirectory(parent_, title, dir);
  }

 private:
  QPointer<QWidget> parent_;
};

// The engine loads the system's speech back end, which takes a while and may
// start threads: it is made when speech is first asked for, not at start-up.
class QtTextToSpeech final : public TextToSpeech {
 public:
  QList<DeviceVoice> voices() const override {
    QList<DeviceVoice> out;
    QTextToSpeech& tts = engine();
    for (const QVoice& v : tts.availableVoices()) out.append({v.name(), v.name(), tts.locale().bcp47Name()});
    return out;
  }
  void speak(const QString& text, const QString& voiceId, double rate, double volume) override {
    QTextToSpeech& tts = engine();
    for (const QVoice& v : tts.availableVoices())
      if (v.name() == voiceId) tts.setVoice(v);
    // QTextToSpeech takes -1..1 around the normal rate.
    tts.setRate(std::clamp(rate - 1.0, -1.0, 1.0));
    tts.setVolume(std::clamp(volume, 0.0, 1.0));
    speaking_ = true;
    tts.say(text);
  }
  void stop() override {
    speaking_ = false;
    if (engine_) engine_->stop();
  }
  bool isSpeaking() const override { return engine_ && engine_->state() == QTextToSpeech::Speaking; }

 private:
  QTextToSpeech& engine() const {
    if (engine_) return *engine_;
    engine_ = std::make_unique<QTextToSpeech>();
    auto* self = const_cast<QtTextToSpeech*>(this);
    connect(engine_.get(), &QTextToSpeech::stateChanged, self, [self](QTextToSpeech::State s) {
      if (s == QTextToSpeech::Ready && self->speaking_) {
        self->speaking_ = false;
        Q_EMIT self->utteranceFinished();
      } else if (s == QTextToSpeech::Error) {
        self->speaking_ = false;
        Q_EMIT self->errorOccurred(self->engine_->errorString());
      }
    });
    return *engine_;
  }

  mutable std::unique_ptr<QTextToSpeech> engine_;
  bool speaking_ = false;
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
  p.audio = std::make_shared<QtAudioPlayer>();
  p.accent = std::make_shared<QtAccentColors>();
  p.fileDialogs = std::make_shared<QtFileDialogs>(&window);
  p.tts = std::make_shared<QtTextToSpeech>();
  p.share = std::make_shared<QtShareSheet>();
  p.urls = std::make_shared<QtUrlLauncher>();
  registerPlugins(std::move(p));
  registerAudioPlayerFactory([] { return std::make_shared<QtAudioPlayer>(); });
}
