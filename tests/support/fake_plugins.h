#pragma once
// Fakes of the six platform plug-ins that record what the program asked of them.
#include <QStringList>
#include <QTimer>
#include <deque>

#include "core/platform/plugins.h"

namespace tarvene::test {

class FakeAudioPlayer : public platform::AudioPlayer {
 public:
  QUrl source;
  State current = State::Stopped;
  double rate = 1, volume = 1;
  qint64 pos = 0, length = 0;
  QStringList calls;
  void setSource(const QUrl& s) override {
    source = s;
    calls << QStringLiteral("source");
  }
  void play() override {
    current = State::Playing;
    calls << QStringLiteral("play");
    Q_EMIT stateChanged(current);
  }
  void pause() override {
    current = State::Paused;
    calls << QStringLiteral("pause");
    Q_EMIT stateChanged(current);
  }
  void stop() override {
    current = State::Stopped;
    calls << QStringLiteral("stop");
    Q_EMIT stateChanged(current);
  }
  void seek(qint64 p) override {
    pos = p;
    calls << QStringLiteral("seek");
  }
  void setRate(double r) override { rate = r; }
  void setVolume(double v) override { volume = v; }
  qint64 position() const override { return pos; }
  qint64 duration() const override { return length; }
  State state() const override { return current; }
  // Ends the current source as if it had played to the end.
  void finish() {
    current = State::Stopped;
    Q_EMIT stateChanged(current);
    Q_EMIT finished();
  }
};

class FakeAccentColors : public platform::AccentColors {
 public:
  std::optional<QColor> accent;
  std::optional<bool> dark;
  std::optional<QColor> accentColor() const override { return accent; }
  std::optional<bool> prefersDark() const override { return dark; }
};

// Answers dialogs from queues; an empty queue answers "cancelled".
class FakeFileDialogs : public platform::FileDialogs {
 public:
  std::deque<QString> openAnswers, saveAnswers, dirAnswers;
  // Answers of the several-files dialog, taken before openAnswers.
  std::deque<QStringList> openManyAnswers;
  QStringList titles;
  QStringList suggestedNames;  // of the save dialogs, in order
  QString openFile(const QString& title, const QList<platform::FileFilter>&, const QString&) override {
    return take(title, openAnswers);
  }
  QStringList openFiles(const QString& title, const QList<platform::FileFilter>&, const QString&) override {
    if (!openManyAnswers.empty()) {
      titles << title;
      QStringList many = openManyAnswers.front();
      openManyAnswers.pop_front();
      return many;
    }
    const QString one = take(title, openAnswers);
    return one.isEmpty() ? QStringList{} : QStringList{one};
  }
  QString saveFile(const QString& title, const QString& suggested, const QList<platform::FileFilter>&,
                   const QString&) override {
    suggestedNames << suggested;
    return take(title, saveAnswers);
  }
  QString pickDirectory(const QString& title, const QString&, const QString& acceptLabel) override {
    acceptLabels << acceptLabel;
    return take(title, dirAnswers);
  }
  QStringList acceptLabels;  // the confirm-button texts of the directory pickers, in order

 private:
  QString take(const QString& title, std::deque<QString>& q) {
    titles << title;
    if (q.empty()) return {};
    QString v = q.front();
    q.pop_front();
    return v;
  }
};

// A device speech service: the languages and voices it is given, what it was
// asked to say, and utterances that end when a test says so (or by themselves
// after autoFinishMs).
class FakeTextToSpeech : public platform::TextToSpeech {
 public:
  QStringList deviceLanguages;
  QList<platform::DeviceVoice> deviceVoices;
  QString language;
  QStringList spoken;
  QStringList spokenVoices;
  bool speaking = false;
  bool refuse = false;  // speak() answers false
  int autoFinishMs = -1;
  double lastRate = 0, lastVolume = 0;
  QStringList languages() const override { return deviceLanguages; }
  bool setLanguage(const QString& tag) override {
    if (!deviceLanguages.contains(tag)) return false;
    language = tag;
    return true;
  }
  QList<platform::DeviceVoice> voices(const QString& base) const override {
    QList<platform::DeviceVoice> out;
    for (const auto& v : deviceVoices)
      if (v.locale.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower() == base) out << v;
    return out;
  }
  bool speak(const QString& text, const QString& voiceId, double rate, double volume) override {
    if (refuse) return false;
    spoken << text;
    spokenVoices << voiceId;
    lastRate = rate;
    lastVolume = volume;
    speaking = true;
    if (autoFinishMs >= 0) {
      const int utterance = ++utterances_;
      QTimer::singleShot(autoFinishMs, this, [this, utterance] {
        if (speaking && utterance == utterances_) finishUtterance();
      });
    }
    return true;
  }
  void stop() override {
    ++utterances_;
    if (!speaking) return;
    speaking = false;
    Q_EMIT utteranceFinished();  // as the platform's engine does on a stop
  }
  bool isSpeaking() const override { return speaking; }
  void finishUtterance() {
    speaking = false;
    Q_EMIT utteranceFinished();
  }

 private:
  int utterances_ = 0;
};

class FakeShareSheet : public platform::ShareSheet {
 public:
  QStringList texts;
  bool shareText(const QString& text, const QString&) override {
    texts << text;
    return true;
  }
  bool shareFiles(const QStringList& paths, const QString&) override {
    texts << paths.join(QLatin1Char('\n'));
    return true;
  }
};

class FakeUrlLauncher : public platform::UrlLauncher {
 public:
  QList<QUrl> opened;
  bool succeed = true;
  bool openUrl(const QUrl& url) override {
    opened << url;
    return succeed;
  }
};

struct FakePlugins {
  std::shared_ptr<FakeAudioPlayer> audio;
  std::shared_ptr<FakeAccentColors> accent;
  std::shared_ptr<FakeFileDialogs> fileDialogs;
  std::shared_ptr<FakeTextToSpeech> tts;
  std::shared_ptr<FakeShareSheet> share;
  std::shared_ptr<FakeUrlLauncher> urls;
};

// Registers fresh fakes and returns them; test_main calls it once, tests again for a clean slate.
FakePlugins installFakePlugins();
// The fakes registered last.
const FakePlugins& fakes();

}  // namespace tarvene::test
