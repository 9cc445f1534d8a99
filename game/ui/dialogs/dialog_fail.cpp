/*
 * Connects the two ways out of a failed level. A replay reloads the active scene, through the
 * cover when there is one and directly otherwise; a finished skip video advances the stored level
 * and loads it. Opening the dialog also requests an interstitial.
 */
#include "game/ui/dialogs/dialog_fail.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/pref_manager.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/level_manager.h"
#include "game/level_play/scene_anim_cover_manager.h"
#include "game/monetisation/ads_manager.h"

void DialogFail::describe(eng::Fields<DialogFail>& f) {
  f.base<Dialog>();
  f.method("onReplay", &DialogFail::onReplay);
}

void DialogFail::awake() {
  Dialog::awake();
  if (AdsManager* ads = AdsManager::Instance())
    ads->onRewardVideoComplete.add(this, &DialogFail::onVideoReward);
}

void DialogFail::onDestroy() {
  if (AdsManager* ads = AdsManager::existing())
    ads->onRewardVideoComplete.remove(this, &DialogFail::onVideoReward);
}

void DialogFail::start() {
  Dialog::start();
  if (AdsManager* ads = AdsManager::Instance()) ads->showInterstitial("level");
}

void DialogFail::onReplay() {
  // Set before the load, since it belongs to the class and not to an object the reload would
  // replace.
  GameController::showHintObj = true;
  const std::string scene = engine().scenes().activeSceneName();
  if (SceneAnimCoverManager* cover = SceneAnimCoverManager::Instance()) {
    cover->LoadScene(scene);
  } else {
    eng::logError("kvt DialogFail: no scene cover; reloading {} directly", scene);
    engine().scenes().loadScene(scene);
  }
}

void DialogFail::onVideoReward(std::string videoFrom) {
  if (videoFrom != kVideoFrom) return;
  // The new index must be stored first, because goToCurrentLevel is given no level number: from
  // index 4, 5 is stored and then loaded.
  PrefManager::setCurrentLevel(PrefManager::getCurrentLevel() + 1);
  LevelManager::Instance().goToCurrentLevel(true);
}
