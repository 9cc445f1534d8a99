#include "game/level_play/level_manager.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/pref_manager.h"
#include "game/startup/remote_config.h"

LevelManager& LevelManager::Instance() {
  static LevelManager instance;
  return instance;
}

std::string LevelManager::sceneNameForIndex(int index) {
  if (index < 0) {
    eng::logError("kvt LevelManager: stored level index {} is negative; playing index 0", index);
    index = 0;
  }
  std::vector<int> order = RemoteConfig::Instance().getLevelOrder();
  int number = order[static_cast<size_t>(index) % order.size()];
  return "Level" + std::to_string(number);
}

std::string LevelManager::currentLevelSceneName() {
  return sceneNameForIndex(PrefManager::getCurrentLevel());
}

void LevelManager::goToCurrentLevel(bool checkBonus) {
  (void)checkBonus;
  std::string scene = currentLevelSceneName();
  eng::Engine* engine = eng::Engine::current();
  if (!engine) {
    eng::logError("kvt LevelManager: no engine running; cannot load {}", scene);
    return;
  }
  // Until the covered scene transition exists, the level loads straight away.
  engine->scenes().loadScene(scene);
}
