/*
 * Connects an AppController to fakes so that a reading can run without a device voice or a speech
 * model. The constructor fills the program-wide speech links with lambdas that read the fixture's
 * own place, and the destructor takes them out again. The worker parks each request on a shared
 * PendingSamples until a test answers or fails the oldest one, or closes the worker.
 */
#include "speech_fixture.h"

#include <QCoroSignal>

#include "core/clock.h"
#include "core/settings_store.h"
#include "speech/speak_text.h"
#include "speech/speech_controller.h"
#include "userdb/user_database.h"

namespace tarvene::test {

QString SpeechFixtureBase::verseText(int chapter, int verse) {
  return QStringLiteral("Chapter %1 verse %2.").arg(chapter).arg(verse);
}

SpeechFixtureBase::SpeechFixtureBase() : clock(std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 5), QTime(9, 0)))) {
  controller.settingsStore = SettingsStore::inMemory();
  controller.setClock(clock);
  controller.userDatabase = UserDatabase::init(db::Database::openMemory(), [this] { return clock->now(); });
  tts->deviceLanguages = {QStringLiteral("en-GB"), QStringLiteral("ko-KR")};
  tts->deviceVoices = {{QStringLiteral("gb"), QStringLiteral("English (Great Britain)"), QStringLiteral("en-GB")},
                       {QStringLiteral("ko"), QStringLiteral("Korean"), QStringLiteral("ko-KR")}};
  SpeechLinks& links = speechLinks();
  // Replaced as a whole, so no link set earlier remains. The lambdas below capture this and must
  // not outlive the fixture.
  links = SpeechLinks{};
  links.deviceSpeech = [this] { return tts.get(); };
  links.currentChapter = [this](AppController&) -> std::optional<ListenChapter> {
    ListenChapter c{book, chapter, versionId, language, {}};
    for (int v = 1; v <= 5; ++v) c.verses.emplace_back(v, verseText(chapter, v));
    return c;
  };
  links.goToNextChapter = [this](AppController& c) -> std::optional<ListenChapter> {
    // At chapter 2 the place stays put and the empty result ends continuous reading.
    if (chapter >= 2) return std::nullopt;
    ++chapter;
    return speechLinks().currentChapter(c);
  };
  links.showVerse = [](AppController&, int) {};
}

SpeechFixtureBase::~SpeechFixtureBase() {
  // The speech controller goes while the links and tts still exist; members are destroyed only
  // after this body.
  controller.state<SpeechState>().controller.reset();
  speechLinks() = SpeechLinks{};
}

QCoro::Task<std::vector<float>> FakeSpeechWorker::requestSpeech(QString text, QString language, QString voice,
                                                                double speed) {
  if (closed) throw SpeechError(QStringLiteral("읽기를 멈췄습니다"));
  auto result = std::make_shared<PendingSamples>();
  Request r{text, language, voice, speed, result};
  pending.push_back(r);
  all.push_back(r);
  // A signal already emitted would never resume the wait, hence the check of done first.
  if (!result->done) co_await qCoro(result.get(), &PendingSamples::finished);
  if (result->failure) std::rethrow_exception(result->failure);
  co_return std::vector<float>(result->samples);
}

void FakeSpeechWorker::closeWorker() {
  // Set before the queue is emptied, so a caller resumed by fail() that asks again is refused
  // instead of queued.
  closed = true;
  while (!pending.empty()) {
    auto r = pending.front();
    pending.pop_front();
    r.result->fail(std::make_exception_ptr(SpeechError(QStringLiteral("읽기를 멈췄습니다"))));
  }
}

void FakeSpeechWorker::answer(int n) {
  // Needs a waiting request: front() of an empty deque is undefined.
  auto r = pending.front();
  pending.pop_front();
  r.result->finish(std::vector<float>(static_cast<std::size_t>(n), 0.5f));
}

void FakeSpeechWorker::fail(const QString& text) {
  auto r = pending.front();
  pending.pop_front();
  r.result->fail(std::make_exception_ptr(SpeechError(QStringLiteral("고품질 음성이 읽지 못했습니다: {0}"), {text})));
}

}  // namespace tarvene::test
