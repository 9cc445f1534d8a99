/*
 * Checks how a stored level index turns into a scene name and how the level manager then asks for
 * that scene. The fixture replaces the engine's scene source with one that accepts every name and
 * records each prepare call, so requests can be counted without real level content. Name lookups
 * are checked directly, while the load test stores an index, calls goToCurrentLevel and steps a
 * frame before it reads the active scene.
 */
#include "game/level_play/level_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/data/pref_manager.h"
#include "tests/game/game_test.h"

namespace {

// Scenes that exist by name and build nothing; remembers what was loaded.
class NamedScenes : public eng::SceneSource {
 public:
  struct Empty : eng::PreparedScene {
    void build(eng::Engine&) override {}
  };
  std::unique_ptr<eng::PreparedScene> prepare(const std::string& name, std::string&) override {
    loaded.push_back(name);
    return std::make_unique<Empty>();
  }
  bool exists(const std::string&) const override { return true; }
  std::vector<std::string> loaded;
};

class LevelManagerTest : public game::test::GameTest {
 protected:
  LevelManagerTest() : scenes(std::make_shared<NamedScenes>()) {
    engine.scenes().setSource(scenes);
  }
  std::shared_ptr<NamedScenes> scenes;
};

TEST_F(LevelManagerTest, TheStoredIndexMapsThroughTheDefaultOrderAndWraps) {
  // The order wraps at 52: index 60 becomes 60 - 52 = 8, which is Level9, and 103 becomes 51, the
  // last entry.
  const std::pair<int, const char*> cases[] = {
      {0, "Level1"},  {12, "Level13"}, {13, "Level15"},  {31, "Level53"}, {51, "Level54"},
      {52, "Level1"}, {60, "Level9"},  {103, "Level54"}, {104, "Level1"},
  };
  for (auto [index, scene] : cases) {
    PrefManager::setCurrentLevel(index);
    EXPECT_EQ(LevelManager::currentLevelSceneName(), scene) << index;
  }
}

TEST_F(LevelManagerTest, ARemoteOrderReplacesTheDefault) {
  RemoteConfig::setInstance(*RemoteConfig::parse(R"({"levelOrder": [5, 3]})", "test"));
  EXPECT_EQ(LevelManager::sceneNameForIndex(0), "Level5");
  EXPECT_EQ(LevelManager::sceneNameForIndex(1), "Level3");
  // Two entries wrap at 2, so index 2 is back at entry 0.
  EXPECT_EQ(LevelManager::sceneNameForIndex(2), "Level5");
  RemoteConfig::setInstance(*RemoteConfig::parse(R"({"levelOrder": []})", "test"));
  EXPECT_EQ(LevelManager::sceneNameForIndex(13), "Level15") << "empty: the default order";
}

TEST_F(LevelManagerTest, ANegativeIndexPlaysTheFirstLevel) {
  eng::LogCapture log;
  EXPECT_EQ(LevelManager::sceneNameForIndex(-1), "Level1");
  // The lowest int has no positive counterpart, so a lookup that negated the index would overflow
  // here.
  EXPECT_EQ(LevelManager::sceneNameForIndex(std::numeric_limits<int>::min()), "Level1");
  EXPECT_TRUE(log.contains("negative"));
}

TEST_F(LevelManagerTest, GoToCurrentLevelLoadsTheSameSceneWithOrWithoutTheBonusCheck) {
  PrefManager::setCurrentLevel(13);
  LevelManager::Instance().goToCurrentLevel(true);
  frames(1);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level15");
  LevelManager::Instance().goToCurrentLevel(false);
  frames(1);
  // Two entries show that the second call loaded again although Level15 was already active.
  EXPECT_EQ(scenes->loaded, (std::vector<std::string>{"Level15", "Level15"}));
  EXPECT_EQ(PrefManager::getCurrentLevel(), 13) << "the index is not moved";
  EXPECT_FALSE(LevelManager::Instance().isBonusLevel());
}

}  // namespace
