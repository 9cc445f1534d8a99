/*
 * Checks how far each cache wipe reaches: the full one must return the preferences to their
 * defaults, the two narrow ones must leave the coin balance alone. Each test first stores values
 * that differ from the defaults, so a wipe that does nothing cannot pass.
 */
#include "game/ui/cache_clear.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/stored_settings.h"
#include "game/data/pref_manager.h"
#include "game/startup/file_helper.h"
#include "game/startup/path_helper.h"
#include "tests/game/game_test.h"

namespace {

using game::test::GameTest;

class CacheClearTest : public GameTest {};

TEST_F(CacheClearTest, ClearPrefLeavesAStoreThatReadsAsANewInstall) {
  PrefManager::setcoin(1234);
  PrefManager::setCurrentLevel(17);
  PrefManager::setBgMusiceEnable(true);
  PrefManager::unlockBrush("4");
  PrefManager::setCurrentBrush("4");
  PrefManager::setFreeGiftClaimTime();
  // Written straight to the store, so the wipe is also checked on a key set without PrefManager.
  store->setInt("ads_removed", 1);
  CacheClear::ClearPref();
  EXPECT_FALSE(store->hasKey("ads_removed"));
  EXPECT_EQ(PrefManager::getcoin(), 0);
  EXPECT_EQ(PrefManager::getCurrentLevel(), 0);
  EXPECT_FALSE(PrefManager::isBgMusiceEnable());
  EXPECT_TRUE(PrefManager::isVibrateEnable());
  EXPECT_EQ(PrefManager::getCurrentBrush(), "1");
  // The default is not an empty list: brush 1 is owned and worn without having been unlocked.
  EXPECT_EQ(PrefManager::getUnlockedBrush(), std::vector<std::string>{"1"});
  EXPECT_EQ(PrefManager::getFreeGiftClaimTime(), 0);
}

TEST_F(CacheClearTest, TheLevelAndRemoteWipesTakeOnlyTheirOwn) {
  store->setString("currentLevelCache", "x");
  PrefManager::setcoin(5);
  CacheClear::ClearLevelPref();
  EXPECT_FALSE(store->hasKey("currentLevelCache"));
  EXPECT_EQ(PrefManager::getcoin(), 5);

  const auto file = PathHelper::CACHE_REMOTE_CONFIG_FILE();
  // The folder has to exist before the write, or the test would stop at the assertion below.
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(FileHelper::WriteAllText(file, "{}"));
  CacheClear::ClearCachesLevelData();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(PrefManager::getcoin(), 5);
}

}  // namespace
