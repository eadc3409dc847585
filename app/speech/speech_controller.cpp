/*
 * Reads chapters aloud verse by verse and keeps the rate, volume, repeat count and chosen voices
 * that go with it. The free functions are the entry points for the screens: they change the
 * controller, save the setting and notify, while the controller builds the engines and the router
 * on first need. A counter, generation, ties the coroutines together: starting or stopping raises
 * it, and a reading that finds it changed after a wait gives up without touching the newer one's
 * state. A chapter reading reports failure through lastError, whereas speakText() throws to its
 * caller.
 */
#include "speech/speech_controller.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStandardPaths>
#include <algorithm>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/ui/snackbar.h"
#include "modules/module_manager.h"
#include "speech/device_voice_engine.h"
#include "speech/neural_voice_engine.h"
#include "speech/speak_text.h"
#include "speech/speech_worker.h"
#include "speech/voice_packs.h"
#include "speech/voice_router.h"
#include "userdb/plan_progress.h"

namespace tarvene {

// One set of hooks for the whole process, made at the first call. A hook may be unset, so the code
// below tests it before calling it.
SpeechLinks& speechLinks() {
  static SpeechLinks links;
  return links;
}

// Tolerates a damaged setting: text that is not a JSON object gives no choices, and values that
// are not strings are skipped. {"en":"F1","ko":3} keeps only the entry for en.
VoiceChoices parseVoiceChoices(const QString& json) {
  VoiceChoices out;
  const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
  if (!doc.isObject()) return out;
  const QJsonObject object = doc.object();
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.value().isString()) out[it.key()] = it.value().toString();
  return out;
}

namespace {

// Writes the form that parseVoiceChoices() reads back, a flat object from language to voice name.
QString voiceChoicesJson(const VoiceChoices& choices) {
  QJsonObject object;
  for (const auto& [language, voice] : choices) object.insert(language, voice);
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The text of a failure that is not the read-aloud's own.
QString failureText(std::exception_ptr failure) {
  // Rethrows to sort the failure by type, so the pointer must hold an exception. Localized errors
  // already carry a text for the user; others are wrapped in a general sentence.
  try {
    std::rethrow_exception(failure);
  } catch (const LocalizedError& e) {
    return e.text();
  } catch (const std::exception& e) {
    return localize("소리 내어 읽지 못했습니다: {0}", {QString::fromUtf8(e.what())});
  } catch (...) {
    return localize("소리 내어 읽지 못했습니다: {0}", {QStringLiteral("?")});
  }
}

// The callers mark a chapter when its reading begins, not when it has been heard to the end.
void markChapterListened(AppController& controller, int book, int chapter, const QString& versionId) {
  planProgress(controller).setDayDone(kChartPlanId, chartDayKey(book, chapter), true, versionId,
                                      QStringLiteral("listen"));
}

}  // namespace

// Brings stored values into range, so a saved repeat of 7 becomes 3 and 0 becomes 1. Engines are
// not made here. The device voice is looked up once, so its hook has to be set before the first
// speechController() call.
SpeechController::SpeechController(AppController& controller) : controller_(controller) {
  const SettingsStore& settings = controller.settings();
  rate = settings.real(QStringLiteral("readRate"), 1.0);
  volume = std::clamp(settings.real(QStringLiteral("readVolume"), 1.0), 0.0, 1.0);
  repeatCount = static_cast<int>(std::clamp<qint64>(settings.integer(QStringLiteral("readRepeat"), 1), 1, 3));
  voiceChoices_ = parseVoiceChoices(settings.text(QStringLiteral("readVoices"), QStringLiteral("{}")));
  const auto& device = speechLinks().deviceSpeech;
  voiceInstalled = device && device() != nullptr;
}

// The counter is raised before the router stops, so a reading that wakes up because of the stop
// already sees that it has been replaced.
SpeechController::~SpeechController() {
  ++generation;
  if (router_) router_->stop();
}

// Makes both engines together, which is why testing one is enough. They share a cache folder under
// the support folder, or under the system's temporary folder when none is set.
void SpeechController::makeNeuralEngines() {
  if (multilingual_) return;
  const QString support =
      controller_.supportDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::TempLocation)
                                       : controller_.supportDir;
  const QString cache = QDir(support).filePath(QStringLiteral("cache"));
  AppController* c = &controller_;
  // Looks up the pack when the engine asks, not when the engine is made, so a pack installed later
  // can be found. The module manager may be absent and is tested on each call.
  auto multi = [c]() -> std::optional<VoicePackFiles> {
    return c->moduleManager ? resolveMultilingualVoicePack(*c->moduleManager) : std::nullopt;
  };
  auto zh = [c]() -> std::optional<VoicePackFiles> {
    return c->moduleManager ? resolveChineseVoicePack(*c->moduleManager) : std::nullopt;
  };
  multilingual_ = std::make_unique<NeuralVoiceEngine>(QStringLiteral("supertonic"), cache, multi, startSpeechWorker,
                                                      extractVoicePackInBackground);
  chinese_ = std::make_unique<NeuralVoiceEngine>(QStringLiteral("chinese"), cache, zh, startSpeechWorker,
                                                 extractVoicePackInBackground);
}

NeuralVoiceEngine& SpeechController::multilingualEngine() {
  makeNeuralEngines();
  return *multilingual_;
}

NeuralVoiceEngine& SpeechController::chineseEngine() {
  makeNeuralEngines();
  return *chinese_;
}

// The neural engines must exist before the router is built over them. The voice choices are handed
// over on every call, and a device engine factory takes effect only if it is set before the first
// one.
VoiceRouter& SpeechController::ensureRouter() {
  if (!router_) {
    makeNeuralEngines();
    device_ = deviceEngineFactory ? deviceEngineFactory()
                                  : std::make_unique<DeviceVoiceEngine>(speechLinks().deviceSpeech);
    router_ = std::make_unique<VoiceRouter>(*device_, *multilingual_, *chinese_);
  }
  router_->setVoiceChoices(voiceChoices_);
  return *router_;
}

// Moves the screen to the verse only while the chapter being read is also the one shown, so a
// reader who has turned to another chapter is not pulled back. With no current verse, as after a
// stop, it only notifies.
void SpeechController::onSpeechChanged() {
  if (current && speechLinks().currentChapter && speechLinks().showVerse) {
    const auto shown = speechLinks().currentChapter(controller_);
    if (shown && shown->book == current->book && shown->chapter == current->chapter)
      speechLinks().showVerse(controller_, current->verse);
  }
  controller_.notifyListeners();
  Q_EMIT changed();
}

// Raises the counter even when nothing is being read, so a reading still preparing its voice is
// dropped too. The position is cleared before listeners are told, and they are told only if there
// was one.
void SpeechController::stopSpeech() {
  ++generation;
  if (current) {
    current.reset();
    onSpeechChanged();
  }
  if (router_) router_->stop();
}

// Replaces any running reading, then goes through the verses and on to further chapters while
// nextChapter supplies them. With a repeat count of 2, verses 1 and 2 are read as 1 2 1 2 when the
// range repeats and as 1 1 2 2 otherwise. The count is read afresh in the loops, so a change
// applies to a running reading.
QCoro::Task<> SpeechController::readChapter(bool rangeRepeat, int book, int chapter, std::optional<int> from,
                                            QString language,
                                            std::function<std::optional<ListenChapter>()> nextChapter,
                                            std::function<bool(int, int)> isChapterStillShown,
                                            std::vector<std::pair<int, QString>> verses) {
  stopSpeech();
  const int mine = ++generation;
  repeatRange = rangeRepeat;
  lastError.clear();
  QPointer<SpeechController> self(this);
  std::size_t start = 0;
  if (from) {
    // Starts at the first verse not below the wanted number: with verses 1, 2, 4, 5 and a start of
    // 3 it begins at 4. If there is none, this chapter is passed over.
    const auto it = std::find_if(verses.begin(), verses.end(), [&](const auto& v) { return v.first >= *from; });
    start = static_cast<std::size_t>(it - verses.begin());
  }
  // Tests the guarded pointer first, because the counter belongs to the controller and cannot be
  // read once that is destroyed.
  auto stillMine = [&] { return self && generation == mine; };
  try {
    VoiceRouter& first = ensureRouter();
    auto prepare = first.prepare(language, rate);
    co_await std::move(prepare);
    applyVolume();
    bool ended = false;
    while (!ended && stillMine()) {
      for (int pass = 0; !ended && pass < (repeatRange ? repeatCount : 1); ++pass) {
        for (std::size_t i = start; !ended && i < verses.size(); ++i) {
          // Checked before each verse and again before each repeat, as the reader may have
          // stopped, restarted or left the chapter during the last wait.
          if (!stillMine() || !isChapterStillShown(book, chapter)) {
            ended = true;
            break;
          }
          current = Reading{book, chapter, verses[i].first};
          onSpeechChanged();
          for (int time = 0; time < (repeatRange ? 1 : repeatCount); ++time) {
            if (!stillMine() || !isChapterStillShown(book, chapter)) {
              ended = true;
              break;
            }
            // Fetched again for each utterance, which hands the router the current voice choices.
            // The last verse has no successor, so nothing is prefetched across the chapter's end.
            VoiceRouter& router = ensureRouter();
            auto speaking = router.speak(verses[i].second);
            // The worker hears the current verse first and the next one second.
            if (time == 0 && i + 1 < verses.size())
              if (NeuralVoiceEngine* neural = router.activeNeuralEngine()) neural->prefetch(verses[i + 1].second);
            co_await std::move(speaking);
          }
        }
      }
      if (ended || !stillMine()) break;
      // Asked only after the whole chapter has been read. The book and chapter must follow the
      // move, or the next check would compare the screen with the old chapter; the starting verse
      // applied to the first chapter only.
      auto next = nextChapter ? nextChapter() : std::nullopt;
      if (!next) break;
      book = next->book;
      chapter = next->chapter;
      verses = std::move(next->verses);
      start = 0;
    }
  } catch (...) {
    // The error of a replaced reading is dropped, otherwise it would overwrite the message of the
    // one that took over.
    if (stillMine()) {
      lastError = failureText(std::current_exception());
      if (router_) router_->stop();
    }
  }
  // Only the reading that still owns the counter clears the position; a replaced one would erase
  // its successor's.
  if (stillMine()) {
    current.reset();
    onSpeechChanged();
  }
}

// Without a router the rate is merely stored, and the next reading prepares with it. A SpeechError
// ends the reading and is kept in lastError, set before the stop so that listeners can already see
// it; other exceptions pass to applyRate().
QCoro::Task<> SpeechController::setRate(QString language, double newRate) {
  rate = newRate;
  if (!router_) co_return;
  try {
    auto prepare = router_->prepare(language, newRate);
    co_await std::move(prepare);
  } catch (const SpeechError& e) {
    lastError = e.text();
    stopSpeech();
  }
}

void SpeechController::setVolume(double v) {
  volume = std::clamp(v, 0.0, 1.0);
  applyVolume();
}

// Does nothing before the router exists; readChapter() calls it again after preparing, so a volume
// set earlier still arrives.
void SpeechController::applyVolume() {
  if (router_) router_->setVolume(volume);
}

void SpeechController::setVoiceChoices(const VoiceChoices& choices) {
  voiceChoices_ = choices;
  if (router_) router_->setVoiceChoices(choices);
}

// One controller for each AppController, kept in its state and made at first use, when the saved
// settings are read.
SpeechController& speechController(AppController& controller) {
  auto& state = controller.state<SpeechState>();
  if (!state.controller) state.controller = std::make_unique<SpeechController>(controller);
  return *state.controller;
}

// Asks for the packs directly and so needs no engines. It tells whether there is some voice, not
// whether that voice can read a given language.
bool hasReadingVoice(AppController& controller) {
  SpeechController& speech = speechController(controller);
  if (speech.voiceInstalled) return true;
  if (!controller.moduleManager) return false;
  return resolveMultilingualVoicePack(*controller.moduleManager) || resolveChineseVoicePack(*controller.moduleManager);
}

QCoro::Task<> startListening(AppController& controller, ListenOptions options) {
  const SpeechLinks& links = speechLinks();
  if (!links.currentChapter) co_return;
  auto chapter = links.currentChapter(controller);
  if (!chapter || chapter->verses.empty()) co_return;
  markChapterListened(controller, chapter->book, chapter->chapter, chapter->versionId);
  std::vector<std::pair<int, QString>> verses;
  // Keeps the verses within the limits, both ends included: 3 to 5 out of 1 to 6 leaves 3, 4, 5.
  // The texts are moved out, so the chapter's own verses must not be used after this.
  for (auto& v : chapter->verses)
    if ((!options.from || v.first >= *options.from) && (!options.to || v.first <= *options.to))
      verses.push_back(std::move(v));
  const QString versionId = chapter->versionId;
  AppController* c = &controller;
  // Compares the translation as well, so switching to another version of the same chapter ends the
  // reading.
  auto stillShown = [c, versionId](int book, int chap) {
    const auto shown = speechLinks().currentChapter ? speechLinks().currentChapter(*c) : std::nullopt;
    return shown && shown->book == book && shown->chapter == chap && shown->versionId == versionId;
  };
  std::function<std::optional<ListenChapter>()> next;
  // A reading with an end verse stops there even when continuous is asked for. The hook turns the
  // screen to the next chapter, which is what lets the check above hold for it.
  if (options.continuous && !options.to)
    next = [c, versionId]() -> std::optional<ListenChapter> {
      if (!speechLinks().goToNextChapter) return std::nullopt;
      auto moved = speechLinks().goToNextChapter(*c);
      // A chapter without verses is neither read nor marked: the reading ends there.
      if (!moved || moved->verses.empty()) return std::nullopt;
      markChapterListened(*c, moved->book, moved->chapter, versionId);
      return moved;
    };
  auto reading = speechController(controller).readChapter(options.repeatRange, chapter->book, chapter->chapter,
                                                          options.from, chapter->language, std::move(next),
                                                          std::move(stillShown), std::move(verses));
  co_await std::move(reading);
}

namespace {
QCoro::Task<> toggleAndReport(AppController& controller, std::optional<int> from, QPointer<QWidget> context,
                              bool hadContext) {
  ListenOptions options;
  options.from = from;
  auto task = startListening(controller, options);
  co_await std::move(task);
  const QString error = speechController(controller).lastError;
  // A caller that gave no widget always gets the message; one whose widget has since been
  // destroyed does not. The flag tells these apart, as the guarded pointer is null in both.
  if (!error.isEmpty() && (!hadContext || context)) appMessenger().show(error);
}
}  // namespace

// Without a verse this is an on/off switch. With one it starts from that verse even during a
// reading, which readChapter() ends first.
void toggleListening(AppController& controller, std::optional<int> fromVerse, QWidget* context) {
  if (!fromVerse && speechController(controller).current) {
    stopListening(controller);
    return;
  }
  spawn(toggleAndReport(controller, fromVerse, QPointer<QWidget>(context), context != nullptr));
}

void stopListening(AppController& controller) { speechController(controller).stopSpeech(); }

namespace {
QCoro::Task<> applyRate(AppController& controller, double previous, double rate) {
  auto& speech = speechController(controller);
  const auto chapter = speechLinks().currentChapter ? speechLinks().currentChapter(controller) : std::nullopt;
  const QString language = chapter ? chapter->language : QStringLiteral("ko");
  try {
    auto task = speech.setRate(language, rate);
    co_await std::move(task);
    if (!speech.lastError.isEmpty() && !speech.current) appMessenger().show(speech.lastError);
  } catch (...) {
    // The rate stays as it was and the user hears why.
    speech.rate = previous;
    controller.settings().setDouble(QStringLiteral("readRate"), previous);
    controller.notifyListeners();
    appMessenger().show(failureText(std::current_exception()));
  }
}
}  // namespace

// The new rate is stored, saved and announced at once, so the controls follow without waiting for
// the engine. The old one is taken beforehand, because applyRate() needs it to go back.
void setReadRate(AppController& controller, double rate) {
  auto& speech = speechController(controller);
  const double previous = speech.rate;
  speech.rate = rate;
  controller.settings().setDouble(QStringLiteral("readRate"), rate);
  controller.notifyListeners();
  spawn(applyRate(controller, previous, rate));
}

void setReadRepeat(AppController& controller, int count) {
  auto& speech = speechController(controller);
  speech.repeatCount = std::clamp(count, 1, 3);
  controller.settings().setInt(QStringLiteral("readRepeat"), speech.repeatCount);
  controller.notifyListeners();
}

void setReadVolume(AppController& controller, double volume) {
  auto& speech = speechController(controller);
  speech.setVolume(volume);
  // Saves the controller's value rather than the argument, so 1.3 is stored as 1.0.
  controller.settings().setDouble(QStringLiteral("readVolume"), speech.volume);
  controller.notifyListeners();
}

// No voice removes the language's entry, which means the automatic choice. The change goes through
// the controller so that an existing router learns of it at once.
void setVoiceChoice(AppController& controller, const QString& language, const std::optional<QString>& voice) {
  auto& speech = speechController(controller);
  VoiceChoices choices = speech.voiceChoices();
  if (voice)
    choices[language] = *voice;
  else
    choices.erase(language);
  speech.setVoiceChoices(choices);
  controller.settings().setString(QStringLiteral("readVoices"), voiceChoicesJson(choices));
  controller.notifyListeners();
}

// Failures go to the caller and leave lastError alone. The slower rate is given to the router
// only, so the reader's own rate stays and is prepared again by the next chapter reading.
QCoro::Task<> speakText(AppController& controller, QString text, QString language) {
  SpeechController& speech = speechController(controller);
  speech.stopSpeech();
  if (!hasReadingVoice(controller))
    throw SpeechError(QStringLiteral("{0} 음성이 아직 없어 소리 내어 읽을 수 없습니다."),
                      {languageDisplayName(language)});
  VoiceRouter& router = speech.ensureRouter();
  auto prepare = router.prepare(language, 0.9);
  co_await std::move(prepare);
  router.setVolume(speech.volume);
  auto speaking = router.speak(text);
  co_await std::move(speaking);
}

// The two Chinese scripts are tested by their full code first, since the base code would turn both
// into plain Chinese. Otherwise "en-GB" is looked up as "en", and an unknown code is returned
// whole.
QString languageDisplayName(const QString& code) {
  if (code == QLatin1String("zh-Hans")) return localize("중국어 (간체)");
  if (code == QLatin1String("zh-Hant")) return localize("중국어 (번체)");
  const QString base = code.section(QLatin1Char('-'), 0, 0);
  static const std::pair<const char*, const char*> names[] = {
      {"ko", "한국어"},    {"en", "영어"},     {"zh", "중국어"},       {"ja", "일본어"},   {"es", "스페인어"},
      {"de", "독일어"},    {"fr", "프랑스어"}, {"id", "인도네시아어"}, {"ms", "말레이어"}, {"grc", "헬라어"},
      {"hbo", "히브리어"}, {"he", "히브리어"}, {"el", "헬라어"}, {"mul", "여러 언어"}};
  for (const auto& [c, name] : names)
    if (base == QLatin1String(c)) return localize(name);
  return code;
}

}  // namespace tarvene
