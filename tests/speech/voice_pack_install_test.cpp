// Installing the voice packs: without a catalogue that lists them the user
// hears so, and while another module job runs nothing is installed and the
// message says that a job is running rather than blaming the network.
#include <gtest/gtest.h>

#include <QTemporaryDir>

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

}  // namespace
}  // namespace tarvene
