#include "game/level_play/loading_controller.h"

#include "engine/core/engine.h"
#include "game/level_play/level_manager.h"

void LoadingController::describe(eng::Fields<LoadingController>& f) {
  f.base<BaseController>();
}

void LoadingController::start() {
  startGame();
}

void LoadingController::startGame() {
  // The first level after start-up loads directly; only later changes go through the cover.
  engine().scenes().loadScene(LevelManager::currentLevelSceneName());
}
