// Installing the voice packs: without a catalogue that lists them the user
// hears so, and while another module job runs nothing is installed and the
// message says that a job is running rather than blaming the network.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <optional>
#include <utility>

#include "modules/module_jobs.h"
#include "modules/module_manager.h"
#include "speech/reading_voice_page.h"
#include "speech_fixture.h"
#include "support/test_support.h"

namespace tarvene {
namespace {

class VoicePackInstall : public ::testing::Test, public test::SpeechFixtureBase {
 protected:
  VoicePackInstall() {
    controller.moduleManager = std::make_shared<ModuleManager>(QUrl(QStringLiteral("http://127.0.0.1:9/")), nullptr,
                                                               modules.path());
  }
  QString installError() {
    try {
      test::await(installVoicePacks(controller));
    } catch (const LocalizedError& e) {
      return e.text();
    }
    return {};
  }
  QTemporaryDir modules;
};

TEST_F(VoicePackInstall, NoCatalogueAndABusyJobAreSaidAsSuch) {
  EXPECT_EQ(installError(), QStringLiteral("자료 목록을 받지 못했습니다. 인터넷 연결을 확인해 주세요."));
  ModuleCatalogue catalogue;
  CatalogueEntry pack;
  pack.id = QStringLiteral("voice-supertonic");
  pack.type = QStringLiteral("voice");
  pack.version = QStringLiteral("1.0");
  catalogue.modules.push_back(pack);
  controller.moduleManager->setCatalogue(catalogue);
  controller.state<ModuleJobState>().moduleJob =
      std::make_shared<ModuleJob>(UpdateKind::update, QDateTime::currentDateTime());
  EXPECT_EQ(installError(), QStringLiteral("다른 자료를 받는 중입니다. 끝난 뒤에 다시 받아 주세요."));
  EXPECT_EQ(controller.state<ModuleJobState>().moduleJob->items.size(), 0u) << "nothing joined the running job";
  EXPECT_EQ(controller.moduleManager->installedRecord(QStringLiteral("voice-supertonic")), nullptr);
}

// The download's line and bar: nothing received yet says only that it is
// downloading; received bytes count against the packs' download size.
TEST_F(VoicePackInstall, ProgressCountsTheReceivedBytesAgainstThePacksSize) {
  ModuleCatalogue catalogue;
  for (const auto& [id, mib] : {std::pair{"voice-supertonic", 300}, std::pair{"voice-kokoro-zh", 100}}) {
    CatalogueEntry pack;
    pack.id = QString::fromLatin1(id);
    pack.type = QStringLiteral("voice");
    pack.gzSize = qint64(mib) * 1048576;
    catalogue.modules.push_back(pack);
  }
  controller.moduleManager->setCatalogue(catalogue);
  auto job = std::make_shared<ModuleJob>(UpdateKind::update, QDateTime::currentDateTime());
  controller.state<ModuleJobState>().moduleJob = job;
  auto item = std::make_shared<ModuleJobItem>();
  item->id = QStringLiteral("voice-supertonic");
  job->items.push_back(item);
  const struct {
    qint64 received;
    std::optional<double> fraction;
    const char* text;
  } cases[] = {
      {0, std::nullopt, "받는 중… 처음 한 번만 받습니다"},
      {qint64(150) * 1048576, 0.375, "받는 중 150 / 400 MB (38%)"},
      {qint64(500) * 1048576, 1.0, "받는 중 500 / 400 MB (100%)"},
  };
  for (const auto& c : cases) {
    item->receivedBytes = c.received;
    const VoicePackProgress progress = voicePackProgress(controller);
    EXPECT_EQ(progress.fraction, c.fraction) << c.received;
    EXPECT_EQ(progress.text, QString::fromUtf8(c.text));
  }
}

}  // namespace
}  // namespace tarvene
