/*
 * Drives the ads master switch from a JSON file that stands for the remote settings. The file is
 * read when the component is created, on an explicit refresh and when the application gains focus;
 * rewriting it alone changes nothing.
 */
#include "game/monetisation/help_manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/remote_settings.h"
#include "game/monetisation/ads_manager.h"
#include "tests/game/game_test.h"

namespace {

using game::test::GameTest;

class HelpManagerTest : public GameTest {
 protected:
  // The switch is static and the test ends with it off, so it is restored for whatever runs next.
  ~HelpManagerTest() override { AdsManager::adsEnabled = true; }
  void write(const char* json) { std::ofstream(data / "remote_settings.json") << json; }
};

TEST_F(HelpManagerTest, TheMasterSwitchFollowsTheRemoteSettingsAndTheirUpdates) {
  // The path must be set before the component exists, because creation reads the file at once.
  engine.settings().set("remote_settings.path", (data / "remote_settings.json").string());
  write(R"({"ads": false})");
  auto* help = engine.createObject("Help")->addComponent<HelpManager>();
  EXPECT_TRUE(help->gameObject().persistent());
  EXPECT_FALSE(AdsManager::adsEnabled);

  write(R"({"ads": true})");
  EXPECT_FALSE(AdsManager::adsEnabled) << "read again only on an update";
  help->remoteSettings().refresh();
  EXPECT_TRUE(AdsManager::adsEnabled);

  write(R"({"other": 1})");
  engine.setApplicationFocus(false);
  engine.setApplicationFocus(true);  // back in front: the service fetches again
  EXPECT_TRUE(AdsManager::adsEnabled) << "absent means on";
  write(R"({"ads": 0})");
  engine.setApplicationFocus(true);
  EXPECT_FALSE(AdsManager::adsEnabled);
}

}  // namespace
