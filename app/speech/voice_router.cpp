/*
 * Decides which engine reads a text and passes the calls on to it. chooseNeuralVoiceId turns a
 * language, the user's choice and the installed packs into a prefixed voice id, or into none for
 * the device voice. prepare and previewVoice resolve that id to an engine, set its voice and
 * record the engine in active_, which speak then uses. The router only holds references, so the
 * three engines must outlive it.
 */
#include "speech/voice_router.h"

#include "core/l10n/localize.h"
#include "speech/speak_text.h"

namespace tarvene {

namespace {
// Neither prefix is the beginning of the other, since they differ right after "tarvene", so
// startsWith tells the two kinds of id apart in any order of tests.
const QString kMultiPrefix = QStringLiteral("tarvene:");
const QString kChinesePrefix = QStringLiteral("tarvene-zh:");
}  // namespace

const QStringList& multilingualVoiceNames() {
  static const QStringList names{QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"),
                                 QStringLiteral("F4"), QStringLiteral("F5"), QStringLiteral("M1"),
                                 QStringLiteral("M2"), QStringLiteral("M3"), QStringLiteral("M4"),
                                 QStringLiteral("M5")};
  return names;
}

const QStringList& chineseSpeakerNames() {
  // The position matters: chineseVoiceLabel counts on three "zf" speakers followed by the "zm"
  // ones.
  static const QStringList names{QStringLiteral("zf_001"), QStringLiteral("zf_017"), QStringLiteral("zf_032"),
                                 QStringLiteral("zm_009"), QStringLiteral("zm_025"), QStringLiteral("zm_033")};
  return names;
}

bool isMultilingualVoiceLanguage(const QString& base) {
  // "zh" is absent, so Chinese without its own pack goes to the device voice even when the
  // multilingual pack is installed.
  static const QStringList codes{QStringLiteral("ko"), QStringLiteral("en"), QStringLiteral("ja"),
                                 QStringLiteral("es"), QStringLiteral("de"), QStringLiteral("fr"),
                                 QStringLiteral("id"), QStringLiteral("pt"), QStringLiteral("it"),
                                 QStringLiteral("nl"), QStringLiteral("ru"), QStringLiteral("uk"),
                                 QStringLiteral("vi"), QStringLiteral("ar")};
  return codes.contains(base);
}

// A choice without the matching prefix means another kind of voice was picked and yields none.
// With the multilingual pack and "ko", no choice gives "tarvene:F1", "tarvene:M3" is kept, and an
// unlisted "tarvene:X9" falls back to "tarvene:F1".
std::optional<QString> chooseNeuralVoiceId(const QString& language, const std::optional<QString>& choice,
                                           bool chineseInstalled, bool multilingualInstalled) {
  const QString base = baseLanguageCode(language);
  if (base == QLatin1String("zh") && chineseInstalled && (!choice || choice->startsWith(kChinesePrefix))) {
    const QString speaker = choice ? choice->mid(kChinesePrefix.size()) : QString();
    return kChinesePrefix + (chineseSpeakerNames().contains(speaker) ? speaker : QStringLiteral("zf_001"));
  }
  if (multilingualInstalled && isMultilingualVoiceLanguage(base)) {
    if (choice && !choice->startsWith(kMultiPrefix)) return std::nullopt;
    const QString voice = choice ? choice->mid(kMultiPrefix.size()) : QString();
    return kMultiPrefix + (multilingualVoiceNames().contains(voice) ? voice : QStringLiteral("F1"));
  }
  return std::nullopt;
}

QString chineseVoiceLabel(const QString& speaker) {
  // zf_017 is at index 1 and becomes number 2; zm_009 is at index 3 and becomes number 1, because
  // the men start after three women.
  const int index = static_cast<int>(chineseSpeakerNames().indexOf(speaker));
  if (speaker.startsWith(QLatin1String("zf"))) return localize("자연 중국어 여성 {0}", {QString::number(index + 1)});
  return localize("자연 중국어 남성 {0}", {QString::number(index - 2)});
}

VoiceRouter::VoiceRouter(DeviceVoiceEngine& device, NeuralVoiceEngine& multilingual, NeuralVoiceEngine& chinese)
    : device_(device), multilingual_(multilingual), chinese_(chinese) {}

std::optional<QString> VoiceRouter::neuralVoiceIdFor(const QString& language,
                                                     const std::optional<QString>& choice) const {
  return chooseNeuralVoiceId(language, choice, chinese_.hasVoicePack(), multilingual_.hasVoicePack());
}

// Expects an id made by chooseNeuralVoiceId; whatever lacks the Chinese prefix goes to the
// multilingual engine.
NeuralVoiceEngine& VoiceRouter::engineForVoiceId(const QString& id) {
  return id.startsWith(kChinesePrefix) ? chinese_ : multilingual_;
}

QCoro::Task<> VoiceRouter::prepare(QString language, double rate) {
  std::optional<QString> choice;
  if (auto it = choices_.find(baseLanguageCode(language)); it != choices_.end()) choice = it->second;
  if (const auto id = neuralVoiceIdFor(language, choice)) {
    NeuralVoiceEngine& engine = engineForVoiceId(*id);
    // The engine takes the bare name, "F1" rather than "tarvene:F1", and it is set before prepare
    // runs.
    engine.voice = id->mid(id->startsWith(kChinesePrefix) ? kChinesePrefix.size() : kMultiPrefix.size());
    // co_await is not allowed inside a catch handler, so this flag carries the outcome out and the
    // device voice is prepared after the try block.
    bool ready = false;
    try {
      auto task = engine.prepare(language, rate);
      co_await std::move(task);
      ready = true;
    } catch (const SpeechError&) {
      // No pack after all, or its worker did not open: the device voice reads.
    }
    if (ready) {
      active_ = &engine;
      co_return;
    }
  }
  // Errors of the device engine are not caught and reach the caller. active_ changes only after a
  // successful prepare.
  co_await device_.prepare(language, rate);
  active_ = &device_;
}

QCoro::Task<> VoiceRouter::speak(QString text) {
  // Before the first prepare there is no active engine and the device voice reads. The pointer is
  // taken once, so a later change of active_ does not redirect this call.
  SpeechEngine* engine = active_ ? active_ : &device_;
  co_await engine->speak(std::move(text));
}

// Stops all three, because active_ may have moved on since another engine was started.
void VoiceRouter::stop() {
  multilingual_.stop();
  chinese_.stop();
  device_.stop();
}

void VoiceRouter::setVolume(double volume) {
  multilingual_.setVolume(volume);
  chinese_.setVolume(volume);
  device_.setVolume(volume);
}

void VoiceRouter::setVoiceChoices(const VoiceChoices& choices) {
  // The router's copy decides about neural voices at the next prepare or preview; the device
  // engine gets a copy of its own.
  choices_ = choices;
  device_.voiceChoices = choices;
}

NeuralVoiceEngine* VoiceRouter::activeNeuralEngine() const {
  if (active_ == &multilingual_) return &multilingual_;
  if (active_ == &chinese_) return &chinese_;
  return nullptr;
}

std::vector<VoiceInfo> VoiceRouter::listVoices(const QString& language) const {
  std::vector<VoiceInfo> out;
  const QString base = baseLanguageCode(language);
  if (base == QLatin1String("zh") && chinese_.hasVoicePack())
    for (const QString& speaker : chineseSpeakerNames())
      out.push_back({kChinesePrefix + speaker, base, 5, false, chineseVoiceLabel(speaker)});
  // "zh" is not among the multilingual codes, so a language lists at most one group of neural
  // voices. The number in the label is the name without its first letter: "M3" gives 3.
  if (multilingual_.hasVoicePack() && isMultilingualVoiceLanguage(base))
    for (const QString& voice : multilingualVoiceNames())
      out.push_back({kMultiPrefix + voice, base, 5, false,
                     voice.startsWith(QLatin1Char('F')) ? localize("고품질 여성 {0}", {voice.mid(1)})
                                                        : localize("고품질 남성 {0}", {voice.mid(1)})});
  for (VoiceInfo& v : device_.listDeviceVoices(base)) out.push_back(std::move(v));
  return out;
}

// An explicit voice wins over the stored choice. The call leaves the engine's voice and active_
// set to the previewed one, so reading on in the usual voice needs a new prepare.
QCoro::Task<> VoiceRouter::previewVoice(QString language, std::optional<QString> voice, QString sample) {
  const QString base = baseLanguageCode(language);
  std::optional<QString> choice = voice;
  if (!choice)
    if (auto it = choices_.find(base); it != choices_.end()) choice = it->second;
  const auto id = neuralVoiceIdFor(language, choice);
  stop();
  if (!id) {
    active_ = &device_;
    co_await device_.previewDeviceVoice(language, voice, sample);
    co_return;
  }
  NeuralVoiceEngine& engine = engineForVoiceId(*id);
  engine.voice = id->mid(id->startsWith(kChinesePrefix) ? kChinesePrefix.size() : kMultiPrefix.size());
  // Unlike in prepare, nothing falls back here: a voice that cannot start raises its error to the
  // caller, and active_ stays as it was.
  co_await engine.prepare(language, 1.0);
  active_ = &engine;
  co_await engine.speak(sample);
}

}  // namespace tarvene
