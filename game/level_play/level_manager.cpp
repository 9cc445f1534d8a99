/*
 * Picks the scene for the stored level index and loads it. The index is mapped to a name through
 * the configured order, the name is checked against the scenes the engine has, and the result goes
 * to the scene cover, or straight to the scene loader when there is no cover.
 */
#include "game/level_play/level_manager.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/pref_manager.h"
#include "game/level_play/scene_anim_cover_manager.h"
#include "game/startup/remote_config.h"

LevelManager& LevelManager::Instance() {
  static LevelManager instance;
  return instance;
}

std::string LevelManager::sceneNameForIndex(int index) {
  if (index < 0) {
    eng::logError("kvt LevelManager: stored level index {} is negative; playing index 0", index);
    // Must happen before the cast below, which would turn a negative index into a huge one.
    index = 0;
  }
  std::vector<int> order = RemoteConfig::Instance().getLevelOrder();
  // With an order of five entries, index 7 gives 7 % 5 = 2 and so the third entry.
  int number = order[static_cast<size_t>(index) % order.size()];
  return "Level" + std::to_string(number);
}

std::string LevelManager::currentLevelSceneName() {
  return sceneNameForIndex(PrefManager::getCurrentLevel());
}

std::string LevelManager::playableScene(const std::string& scene) {
  eng::Engine* engine = eng::Engine::current();
  // With no engine running there is nothing to check against, so the name is returned as it is.
  if (!engine || engine->scenes().sceneExists(scene)) return scene;
  engine->reportContentError("kvt LevelManager: level scene '" + scene + "' of stored index " +
                             std::to_string(PrefManager::getCurrentLevel()) +
                             " is not shipped; playing " + kFallbackScene);
  return kFallbackScene;
}

void LevelManager::goToCurrentLevel(bool checkBonus) {
  (void)checkBonus;
  eng::Engine* engine = eng::Engine::current();
  if (!engine) {
    eng::logError("kvt LevelManager: no engine running; cannot load {}", currentLevelSceneName());
    return;
  }
  std::string scene = playableScene(currentLevelSceneName());
  if (SceneAnimCoverManager* cover = SceneAnimCoverManager::Instance()) {
    // The cover drops this request if a scene change is already under way.
    cover->LoadScene(scene);
    return;
  }
  // Without the persistent cover (a scene that never made it) the level still loads.
  eng::logError("kvt LevelManager: no scene cover; loading {} directly", scene);
  engine->scenes().loadScene(scene);
}
