#include "game/level_play/scene_anim_cover_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/ui/dialog_controller.h"

eng::Ref<SceneAnimCoverManager> SceneAnimCoverManager::instance_;

void SceneAnimCoverManager::describe(eng::Fields<SceneAnimCoverManager>& f) {
  f.field("coverAnim", &SceneAnimCoverManager::coverAnim);
  f.method("onFadeOutEnd", &SceneAnimCoverManager::onFadeOutEnd);
}

void SceneAnimCoverManager::awake() {
  instance_.reset(this);
  engine().scenes().sceneLoaded.add(this, &SceneAnimCoverManager::onSceneLoaded);
}

void SceneAnimCoverManager::onDestroy() {
  engine().scenes().sceneLoaded.remove(this, &SceneAnimCoverManager::onSceneLoaded);
  if (instance_.raw() == this) instance_.reset();
}

void SceneAnimCoverManager::LoadScene(const std::string& name) {
  // A double press must not start a second change; the first one wins.
  if (isAnimating) return;
  isAnimating = true;
  sceneName = name;
  if (eng::Animator* anim = coverAnim.get()) {
    anim->setTrigger("start");
  } else {
    eng::logError("kvt SceneAnimCoverManager: no cover animator; changing to {} uncovered", name);
    onFadeOutEnd();
  }
}

void SceneAnimCoverManager::onFadeOutEnd() {
  // Only the cover-in of an accepted request leads to a load.
  if (!isAnimating || covered_) return;
  covered_ = true;
  if (actionBeforeLoadScene) actionBeforeLoadScene();
  if (DialogController* dc = DialogController::instance()) dc->closeAll();
  fadeIn();
}

void SceneAnimCoverManager::fadeIn() {
  engine().time().setTimeScale(1.0f);
  auto& scenes = engine().scenes();
  if (!scenes.sceneExists(sceneName)) {
    eng::logError("kvt SceneAnimCoverManager: scene '{}' does not exist; staying in '{}'",
                  sceneName, scenes.activeSceneName());
    startRoutine(showEnd());
    return;
  }
  ++loadRequest_;
  awaitingLoad_ = true;
  scenes.loadScene(sceneName);
  startRoutine(watchLoad(loadRequest_));
}

void SceneAnimCoverManager::onSceneLoaded(const eng::SceneInfo& scene, eng::LoadSceneMode) {
  if (!awaitingLoad_ || scene.name != sceneName) return;
  awaitingLoad_ = false;
  startRoutine(showEnd());
}

eng::Routine SceneAnimCoverManager::watchLoad(uint64_t request) {
  // The load runs at the end of the frame that asked for it; by the next frame it has either
  // raised sceneLoaded or been refused (an unreadable scene keeps the current one).
  co_await eng::nextFrame();
  if (!awaitingLoad_ || loadRequest_ != request) co_return;
  awaitingLoad_ = false;
  eng::logError("kvt SceneAnimCoverManager: scene '{}' could not be loaded; staying in '{}'",
                sceneName, engine().scenes().activeSceneName());
  co_await showEnd();
}

eng::Routine SceneAnimCoverManager::showEnd() {
  co_await eng::nextFrame();
  if (eng::Animator* anim = coverAnim.get()) anim->setTrigger("end");
  isAnimating = false;
  covered_ = false;
}
