/*
 * A reduced level controller: it equips a tool, forwards touches to it and reloads the scene,
 * without ads, progress or win handling of its own. Tools are made by makeTool, both at start and
 * on a button's request. The static helpers take the engine as a parameter, so they can be called
 * without a controller.
 */
#include "game/level_play/game_controller_for_video.h"

#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/level_play/scene_anim_cover_manager.h"
#include "game/tools/hand.h"

void GameControllerForVideo::describe(eng::Fields<GameControllerForVideo>& f) {
  f.base<BaseController>();
  f.field("handBtn", &GameControllerForVideo::handBtn);
  f.method("changeHand", &GameControllerForVideo::changeHand);
  f.method("onPointerDown", &GameControllerForVideo::onPointerDown);
  f.method("onDrag", &GameControllerForVideo::onDrag);
  f.method("onPointerUp", &GameControllerForVideo::onPointerUp);
  f.method("onReplay", &GameControllerForVideo::onReplay);
}

void GameControllerForVideo::reportOutcome(eng::Engine& engine, const char* outcome) {
  auto& report = engine.runReport();
  // "none" marks an undecided run, so the first outcome reported stands and later ones are
  // dropped.
  if (report.outcome != "none") return;
  report.outcome = outcome;
  report.stop = engine.headless();
}

void GameControllerForVideo::loadThroughCover(eng::Engine& engine, const std::string& scene) {
  if (SceneAnimCoverManager* cover = SceneAnimCoverManager::Instance()) {
    cover->LoadScene(scene);
  } else {
    eng::logError("kvt video scene: no scene cover; loading {} directly", scene);
    engine.scenes().loadScene(scene);
  }
}

Hand* GameControllerForVideo::makeTool(eng::Engine& engine, const std::string& path) {
  eng::GameObject* made = eng::instantiatePrefab(engine, path);
  if (!made) return nullptr;
  Hand* h = made->getComponent<Hand>();
  if (!h) {
    eng::logError("kvt {} carries no tool", path);
    // Destroys the useless copy, so a null result leaves no stray object in the scene.
    made->destroy();
  }
  return h;
}

void GameControllerForVideo::start() {
  hand.reset(makeTool(engine(), "Hand/HandMove"));
  for (auto& b : handBtn)
    if (HandBtnStatus* btn = b.get()) btn->updateStatus();
}

// The text goes into the asset path unchanged, so its letter case matters: "Move" gives
// Hand/HandMove. GameController::clickChangeHand, in contrast, accepts any case.
void GameControllerForVideo::changeHand(std::string handStr) {
  // Made before the old one goes, so a button without an asset leaves a working tool.
  Hand* next = makeTool(engine(), "Hand/Hand" + handStr);
  if (!next) return;
  if (Hand* old = hand.get()) old->gameObject().destroy();
  hand.reset(next);
}

void GameControllerForVideo::onPointerDown() {
  if (Hand* h = hand.get()) h->onPointerDown();
}
void GameControllerForVideo::onDrag() {
  if (Hand* h = hand.get()) h->onDrag();
}
void GameControllerForVideo::onPointerUp() {
  if (Hand* h = hand.get()) h->onPointerUp();
}

void GameControllerForVideo::onReplay() {
  loadThroughCover(engine(), engine().scenes().activeSceneName());
}
