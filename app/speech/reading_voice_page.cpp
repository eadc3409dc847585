/*
 * Shows the page where a reader installs the voice packs, picks a voice for a reading language and
 * hears a sample of it. The page keeps a few state members, and a change of language, install or
 * sample makes rebuild() throw away the whole body and build it again from them. The two long
 * tasks, install() and preview(), are coroutines that set a flag, rebuild, wait, and rebuild
 * again, checking after the wait that the page still exists. Download progress is not stored: it
 * is worked out from the running module job whenever that job or the app controller reports a
 * change.
 */
#include "speech/reading_voice_page.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cmath>

#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/grouped_section.h"
#include "core/ui/page_stack.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "modules/module_catalogue.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "speech/neural_voice_engine.h"
#include "speech/speak_text.h"
#include "speech/speech_controller.h"
#include "speech/voice_router.h"

namespace tarvene {

namespace {

// Matches the Chinese pack by prefix, so an id that continues after "voice-kokoro-zh" counts as
// well, while the two multilingual ids must match exactly.
bool isVoicePackId(const QString& id) {
  return id == QLatin1String("voice-supertonic") || id == QLatin1String("voice-supertonic-ve") ||
         id.startsWith(QLatin1String("voice-kokoro-zh"));
}

// The pack's download size in MiB, from the catalogue's voice entries.
std::optional<qint64> packDownloadMiB(AppController& c) {
  // No size is given without a catalogue or without the multilingual entry. These are the cases in
  // which installVoicePacks() refuses, so the card disables its button instead of offering a
  // download that must fail.
  if (!c.moduleManager || !c.moduleManager->catalogue()) return std::nullopt;
  const auto& catalogue = *c.moduleManager->catalogue();
  if (!catalogueEntryById(catalogue, QStringLiteral("voice-supertonic"))) return std::nullopt;
  qint64 bytes = 0;
  for (const CatalogueEntry& e : catalogue.modules)
    if (e.type == QLatin1String("voice") && isVoicePackId(e.id)) bytes += e.gzSize;
  // Integer division rounds down: 157286399 bytes, one short of 150 MiB, gives 149.
  return bytes / 1048576;
}

// The Chinese pack is required only when the catalogue lists it. Without a catalogue the
// multilingual pack alone counts as complete, otherwise the card would ask for something that
// cannot be fetched.
bool allPacksInstalled(SpeechController& speech, AppController& c) {
  if (!speech.multilingualEngine().hasVoicePack()) return false;
  const bool listsChinese = c.moduleManager && c.moduleManager->catalogue() &&
                            catalogueEntryById(*c.moduleManager->catalogue(), QStringLiteral("voice-kokoro-zh"));
  return !listsChinese || speech.chineseEngine().hasVoicePack();
}

}  // namespace

// The chosen code goes in as it is, while the Bibles' codes are cut to their base. Callers should
// pass a base code: "zh-Hans" here together with a zh-Hans Bible would list both "zh-Hans" and
// "zh".
QStringList readingVoiceLanguages(AppController& controller, const QString& chosen) {
  QStringList out{chosen};
  if (!controller.moduleManager) return out;
  for (const InstalledModule& m : controller.moduleManager->installedModulesOfKind(QStringLiteral("bible"))) {
    // Lowercases and keeps what stands before the first hyphen, so "zh-Hans" and "zh-Hant" both
    // become "zh" and make one chip. A module without a language gives an empty code and is
    // skipped below.
    const QString code = controller.moduleManager->moduleLanguage(m.id).value_or(QString()).toLower().section(
        QLatin1Char('-'), 0, 0);
    if (code.isEmpty() || code == QLatin1String("hbo") || code == QLatin1String("grc") || out.contains(code)) continue;
    out << code;
  }
  return out;
}

// Compares the whole code, so a regional form such as "de-AT" does not find the German sample and
// gets the English one.
QString voicePreviewSentence(const QString& language) {
  static const std::pair<const char*, const char*> samples[] = {
      {"ko", "타르벤 성경 읽기 음성입니다. 태초에 말씀이 계시니라."},
      {"en", "This is the Tarvene Bible reading voice. In the beginning was the Word."},
      {"zh", "这是 Tarvene 圣经朗读的声音。太初有道。"},
      {"ja", "タルベネ聖書の朗読音声です。初めに言があった。"},
      {"es", "Esta es la voz de lectura de la Biblia Tarvene."},
      {"de", "Dies ist die Lesestimme der Tarvene-Bibel."},
      {"fr", "Voici la voix de lecture de la Bible Tarvene."},
      {"id", "Ini adalah suara pembacaan Alkitab Tarvene."},
      {"ms", "Ini ialah suara bacaan Alkitab Tarvene."}};
  for (const auto& [code, text] : samples)
    if (language == QLatin1String(code)) return QString::fromUtf8(text);
  // The fallback is taken by position: English has to stay the second row of the table.
  return QString::fromUtf8(samples[1].second);
}

// Values above 5 read like 5, and 1, 0 or anything lower falls through to the last text.
QString voiceQualityText(int quality) {
  if (quality >= 5) return localize("사람 같은 고품질 · 인터넷 없이");
  if (quality == 4) return localize("아주 자연스러움");
  if (quality == 3) return localize("자연스러움");
  if (quality == 2) return localize("보통");
  return localize("기계음");
}

// Gathers the packs with the voice packs they require, runs them as one job and then makes both
// engines start afresh. The end of the job is not taken as proof of success: install() checks
// afterwards whether the packs are really there.
QCoro::Task<> installVoicePacks(AppController& controller) {
  ModuleManager* modules = controller.moduleManager.get();
  const CatalogueEntry* multi = modules && modules->catalogue()
                                    ? catalogueEntryById(*modules->catalogue(), QStringLiteral("voice-supertonic"))
                                    : nullptr;
  if (!multi) throw LocalizedError(QStringLiteral("자료 목록을 받지 못했습니다. 인터넷 연결을 확인해 주세요."));
  // Another download or import would swallow this one silently: say so instead.
  if (isModuleJobRunning(controller))
    throw LocalizedError(QStringLiteral("다른 자료를 받는 중입니다. 끝난 뒤에 다시 받아 주세요."));
  const auto& catalogue = *modules->catalogue();
  std::vector<CatalogueEntry> entries;
  QStringList seen;
  // Walks the requirements depth first and appends an entry only after those it needs: if A
  // requires B, the list becomes B, A. The id is marked as seen before the descent, so a shared
  // requirement is added once and a circular one ends. Requirements that are not voices, or are
  // not in the catalogue, are passed over.
  std::function<void(const CatalogueEntry&)> collect = [&](const CatalogueEntry& entry) {
    if (seen.contains(entry.id)) return;
    seen << entry.id;
    for (const QString& id : entry.requirements)
      if (const CatalogueEntry* required = catalogueEntryById(catalogue, id);
          required && required->type == QLatin1String("voice"))
        collect(*required);
    entries.push_back(entry);
  };
  collect(*multi);
  if (const CatalogueEntry* zh = catalogueEntryById(catalogue, QStringLiteral("voice-kokoro-zh"))) collect(*zh);
  // The entries are copies held by this coroutine. The pointers and the reference into the
  // catalogue are last used before the wait, so nothing after it depends on the catalogue staying
  // unchanged.
  auto job = runModuleUpdate(controller, entries);
  co_await std::move(job);
  SpeechController& speech = speechController(controller);
  // Both engines drop their worker and cached samples here, otherwise one that had already started
  // would go on with the pack it was opened with. The notice follows the reset so that listeners
  // ask the fresh engines.
  speech.multilingualEngine().resetNeuralEngine();
  speech.chineseEngine().resetNeuralEngine();
  controller.notifyListeners();
}

ReadingVoicePage::ReadingVoicePage(std::shared_ptr<AppController> controller, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("reading-voice-page"));
  const auto chapter = speechLinks().currentChapter ? speechLinks().currentChapter(*controller_) : std::nullopt;
  // Uses the base code of the chapter on screen, for example "en" for "en-US", and Korean when no
  // chapter or no language is known.
  language_ = chapter && !chapter->language.isEmpty() ? chapter->language.toLower().section(QLatin1Char('-'), 0, 0)
                                                      : QStringLiteral("ko");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // A job begun after the last rebuild is taken up at the controller's next notice.
  connect(controller_.get(), &AppController::changed, this, guarded([this] { updateProgress(); }));
  // Builds the first body. The outer layout must be in place by now, because rebuild() adds the
  // body to layout().
  chooseLanguage(language_);
}

// Lists the voices anew before rebuilding, since voiceList() draws only from voices_. Calling it
// with the current language is therefore the way to refresh the list.
void ReadingVoicePage::chooseLanguage(const QString& language) {
  language_ = language;
  voices_ = speechController(*controller_).ensureRouter().listVoices(language);
  rebuild();
}

void ReadingVoicePage::rebuild() {
  // Deleting the body also clears the guarded pointers to the progress bar and its line, so
  // updateProgress() does nothing until packCard() makes new ones.
  delete content_;
  // The header stays above the scrolling body.
  content_ = new QWidget(this);
  auto* frame = new QVBoxLayout(content_);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->setSpacing(0);
  PageHeader header =
      makePageHeader(content_, localize("읽기 음성"), QStringLiteral("reading-voice-title"), [this] { closePage(this); });
  // The stop button exists only during a sample. It just stops the router; preview() clears the
  // flag and rebuilds once its wait is over.
  if (previewing_) {
    auto* stop = new QPushButton(localize("멈춤"));
    stop->setObjectName(QStringLiteral("reading-voice-stop"));
    connect(stop, &QPushButton::clicked, this,
            guarded([this] { speechController(*controller_).ensureRouter().stop(); }));
    header.row->addWidget(stop);
  }
  frame->addWidget(header.bar);
  auto* scroll = new QScrollArea(content_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  frame->addWidget(scroll, 1);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 4, 16, 16);
  column->setSpacing(12);
  column->addWidget(packCard());

  auto* chips = new QHBoxLayout;
  chips->setSpacing(8);
  for (const QString& code : readingVoiceLanguages(*controller_, language_)) {
    auto* chip = new QPushButton(code);
    chip->setObjectName(QStringLiteral("voice-language-") + code);
    chip->setCheckable(true);
    chip->setChecked(code == language_);
    setButtonStyle(chip, "tonal");
    connect(chip, &QPushButton::clicked, this, guarded([this, code] {
              // chooseLanguage() deletes the body this chip belongs to, so the call is queued
              // until the chip has finished delivering its click.
              QMetaObject::invokeMethod(this, [this, code] { chooseLanguage(code); }, Qt::QueuedConnection);
            }));
    chips->addWidget(chip);
  }
  chips->addStretch(1);
  column->addLayout(chips);
  column->addWidget(voiceList());

  auto* hint = new QLabel(localize("음성 팩을 설치하면 영어·중국어·일본어 등을 자연스럽게 읽습니다. 아래에서 남녀 음성을 선택하고 들어 보세요."));
  hint->setWordWrap(true);
  setTextRole(hint, TextRole::bodySmall);
  column->addWidget(hint);
  column->addStretch(1);
  scroll->setWidget(body);
  layout()->addWidget(content_);
}

// The card has three forms: installed with a check mark, installing with a bar, or an install
// button with the size. An error from the last attempt stands below the latter two and is cleared
// when a new attempt starts.
QWidget* ReadingVoicePage::packCard() {
  AppController& c = *controller_;
  SpeechController& speech = speechController(c);
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("voice-pack-card"));
  card->setFrameShape(QFrame::StyledPanel);
  auto* v = new QVBoxLayout(card);
  const bool installed = allPacksInstalled(speech, c);
  auto* title = new QLabel(localize("고품질 음성 팩") + (installed ? QStringLiteral("  ✓") : QString()));
  title->setObjectName(QStringLiteral("voice-pack-title"));
  setTextRole(title, TextRole::titleMedium);
  v->addWidget(title);
  auto text = [&](const char* korean, TextRole role = TextRole::bodyMedium) {
    auto* label = new QLabel(localize(korean));
    label->setWordWrap(true);
    setTextRole(label, role);
    v->addWidget(label);
    return label;
  };
  text("영어·일본어·한국어 등은 고품질 다국어 음성으로, 중국어는 전용 자연 음성으로 읽습니다. 음성 팩을 받은 뒤에는 인터넷 없이 사용할 수 있습니다.");
  if (speech.chineseEngine().hasVoicePack()) text("중국어 자연 음성 설치됨 · 남녀 음성 선택 가능");
  text("AI로 만든 음성입니다. 음성 팩별 사용 조건은 정보·라이선스에서 확인할 수 있습니다.", TextRole::bodySmall);
  if (!installed) {
    if (installing_) {
      auto* bar = new QProgressBar;
      bar->setObjectName(QStringLiteral("voice-pack-progress"));
      bar->setTextVisible(false);
      v->addWidget(bar);
      auto* line = new QLabel;
      line->setObjectName(QStringLiteral("voice-pack-progress-text"));
      v->addWidget(line);
      progressBar_ = bar;
      progressText_ = line;
      // Fills the new bar at once, because a rebuild in the middle of a download would otherwise
      // leave it blank until the next notice from the job.
      updateProgress();
    } else {
      auto* button = new QPushButton;
      button->setObjectName(QStringLiteral("voice-pack-install"));
      setButtonStyle(button, "filled");
      if (const auto mib = packDownloadMiB(c)) {
        button->setText(localize("받기 (무료 · {0} MB)", {QString::number(*mib)}));
        connect(button, &QPushButton::clicked, this, guarded([this] { spawn(install()); }));
      } else {
        button->setText(localize("자료 목록을 받지 못했습니다"));
        button->setEnabled(false);
      }
      v->addWidget(button);
    }
    if (!installError_.isEmpty()) {
      auto* error = new QLabel(installError_);
      error->setObjectName(QStringLiteral("voice-pack-error"));
      error->setWordWrap(true);
      error->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().scheme.error.name()));
      v->addWidget(error);
    }
  }
  return card;
}

// Connects once per job, as updateProgress() calls this on every notice and repeated connections
// would pile up. The guarded pointer becomes null when the job is destroyed, so a later job at the
// same address is still recognised as new.
void ReadingVoicePage::followJob() {
  const auto& job = controller_->state<ModuleJobState>().moduleJob;
  if (!job || job.get() == followedJob_) return;
  followedJob_ = job.get();
  connect(job.get(), &ModuleJob::changed, this, guarded([this] { updateProgress(); }));
}

// Sets the bytes received by the job's items against the summed size of the catalogue's voice
// packs. With 52428800 of 209715200 bytes the fraction is 0.25 and the line reads 50 / 200 MB
// (25%). A finished job counts as nothing received.
VoicePackProgress voicePackProgress(AppController& c) {
  const auto& job = c.state<ModuleJobState>().moduleJob;
  qint64 received = 0;
  if (job && !job->finished)
    for (const auto& item : job->items) received += item->receivedBytes;
  qint64 total = 0;
  if (c.moduleManager && c.moduleManager->catalogue())
    for (const CatalogueEntry& e : c.moduleManager->catalogue()->modules)
      if (e.type == QLatin1String("voice") && isVoicePackId(e.id)) total += e.gzSize;
  if (total < 1 || received < 1) return {std::nullopt, localize("받는 중… 처음 한 번만 받습니다")};
  // The items come from the job and the total from the catalogue, so the two sums need not agree;
  // the clamp keeps the bar within its range.
  const double fraction = std::clamp(static_cast<double>(received) / static_cast<double>(total), 0.0, 1.0);
  return {fraction, localize("받는 중 {0} / {1} MB ({2}%)",
                             {QString::number(received / 1048576), QString::number(total / 1048576),
                              QString::number(std::lround(fraction * 100))})};
}

// Called on notices from the app controller and from the job, also when no bar is shown, hence the
// early return. The bar has 1000 steps, so a fraction of 0.25 sets it to 250.
void ReadingVoicePage::updateProgress() {
  if (!progressBar_ || !progressText_) return;
  followJob();
  const VoicePackProgress progress = voicePackProgress(*controller_);
  if (progress.fraction) {
    progressBar_->setRange(0, 1000);
    progressBar_->setValue(static_cast<int>(std::lround(*progress.fraction * 1000)));
  } else {
    progressBar_->setRange(0, 0);  // indeterminate
  }
  progressText_->setText(progress.text);
}

// Draws one row for the automatic choice and one per voice in a single button group, so checking
// one row unchecks the others. A stored voice that is no longer in the list leaves every row
// unchecked.
QWidget* ReadingVoicePage::voiceList() {
  if (voices_.empty()) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("voice-none"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* none = new QLabel(localize("이 기기에 이 말의 음성이 없습니다."), box);
    none->setObjectName(QStringLiteral("voice-none-title"));
    none->setWordWrap(true);
    column->addWidget(none);
    auto* hint = new QLabel(
        localize("음성 팩을 설치하면 영어·중국어·일본어 등을 자연스럽게 읽습니다. 아래에서 남녀 음성을 선택하고 들어 보세요."),
        box);
    hint->setObjectName(QStringLiteral("voice-none-hint"));
    hint->setWordWrap(true);
    setTextRole(hint, TextRole::bodySmall);
    column->addWidget(hint);
    return box;
  }
  const auto& choices = speechController(*controller_).voiceChoices();
  const auto chosen = choices.find(language_);
  auto* box = new QWidget;
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  auto* group = new QButtonGroup(box);
  auto row = [&](const QString& name, const QString& title, const QString& second, bool checked,
                 std::optional<QString> voice) {
    auto* line = new QWidget;
    line->setObjectName(name);
    auto* h = new QHBoxLayout(line);
    auto* radio = new QRadioButton(title);
    // Set before the toggled signal is connected below, so drawing the page does not save a
    // choice.
    radio->setChecked(checked);
    group->addButton(radio);
    auto* texts = new QVBoxLayout;
    texts->addWidget(radio);
    auto* sub = new QLabel(second);
    setTextRole(sub, TextRole::bodySmall);
    texts->addWidget(sub);
    h->addLayout(texts, 1);
    auto* play = new QToolButton;
    play->setObjectName(QStringLiteral("voice-preview"));
    play->setText(QStringLiteral("▶"));
    play->setToolTip(localize("들어 보기"));
    connect(play, &QToolButton::clicked, this, guarded([this, voice] { spawn(preview(voice)); }));
    h->addWidget(play);
    // Switching rows sends toggled twice, off for the old one and on for the new; only the second
    // may store a voice. An empty voice removes the stored choice.
    connect(radio, &QRadioButton::toggled, this, guarded([this, voice](bool on) {
              if (!on) return;
              setVoiceChoice(*controller_, language_, voice);
            }));
    v->addWidget(line);
  };
  // Names the first voice in list order that needs no network, or the front one if all do. The
  // list is not empty here, so front() is valid.
  const VoiceInfo* best = &voices_.front();
  for (const VoiceInfo& info : voices_)
    if (!info.networkRequired) {
      best = &info;
      break;
    }
  row(QStringLiteral("voice-auto"), localize("저절로 (가장 좋은 음성)"),
      best->label.isEmpty() ? best->name : best->label, chosen == choices.end(), std::nullopt);
  for (const VoiceInfo& info : voices_) {
    QStringList second{info.locale, voiceQualityText(info.quality)};
    if (info.networkRequired) second << localize("인터넷 필요");
    row(QStringLiteral("voice-row"), info.label.isEmpty() ? info.name : info.label, second.join(QStringLiteral(" · ")),
        chosen != choices.end() && chosen->second == info.name, info.name);
  }
  return box;
}

// Plays one sample at a time; a second request during a sample returns at once. The guard is
// needed because the page can be closed while the sample plays.
QCoro::Task<> ReadingVoicePage::preview(std::optional<QString> voice) {
  if (previewing_) co_return;
  QPointer<ReadingVoicePage> self(this);
  previewing_ = true;
  rebuild();
  // Copies the controller pointer and the language into the coroutine: the page may be gone after
  // the wait, and its language may have changed.
  std::shared_ptr<AppController> controller = controller_;
  const QString language = language_;
  SpeechController& speech = speechController(*controller);
  // A chapter being read uses the same router, so it is ended before the sample starts.
  speech.stopSpeech();
  std::optional<QString> failure;
  try {
    auto task = speech.ensureRouter().previewVoice(language, voice, voicePreviewSentence(language));
    co_await std::move(task);
  } catch (const SpeechError& e) {
    failure = e.text();
  }
  if (!self) co_return;
  if (failure) appMessenger().show(*failure);
  previewing_ = false;
  rebuild();
}

// The first rebuild swaps the install button for the bar, which keeps this page from starting a
// second install. The job does not exist yet at that point, so the bar runs without a figure until
// progress arrives.
QCoro::Task<> ReadingVoicePage::install() {
  QPointer<ReadingVoicePage> self(this);
  installing_ = true;
  installError_.clear();
  rebuild();
  std::shared_ptr<AppController> controller = controller_;
  QString error;
  try {
    auto task = installVoicePacks(*controller);
    co_await std::move(task);
    SpeechController& speech = speechController(*controller);
    // A job can end without throwing and still leave a pack missing, so success is judged by what
    // the engines now find.
    if (!allPacksInstalled(speech, *controller)) error = localize("받지 못했습니다. 인터넷 연결을 확인해 주세요.");
  } catch (const LocalizedError& e) {
    error = localize("받지 못했습니다: {0}", {e.text()});
  } catch (const std::exception& e) {
    error = localize("받지 못했습니다: {0}", {QString::fromUtf8(e.what())});
  }
  if (!self) co_return;
  installing_ = false;
  installError_ = error;
  // Goes through chooseLanguage() rather than a plain rebuild so that the voices of the new packs
  // are listed.
  chooseLanguage(language_);
}

}  // namespace tarvene
