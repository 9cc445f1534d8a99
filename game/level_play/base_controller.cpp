/*
 * Runs on every controller's awake: fills the static persistent-object reference if it is still
 * empty, then sets the music for the scene.
 */
#include "game/level_play/base_controller.h"

#include "engine/assets/instantiate.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/audio/sound_manager.h"

eng::Ref<eng::GameObject> BaseController::dontDestroyInstance_;

void BaseController::describe(eng::Fields<BaseController>& f) {
  f.field("DontDestroy", &BaseController::DontDestroy);
  f.field("enableMusic", &BaseController::enableMusic);
}

void BaseController::awake() {
  if (!dontDestroyInstance_) {
    if (DontDestroy) {
      dontDestroyInstance_.reset(eng::instantiate(engine(), DontDestroy));
    } else {
      // The reference stays empty here, so the next controller that awakes tries again with its
      // own template.
      eng::logError("kvt {}: no persistent object template (DontDestroy) in this scene",
                    gameObject().name());
    }
  }
  if (SoundManager* sound = SoundManager::Instance()) {
    if (enableMusic) {
      sound->playBg();
    } else {
      sound->stopBg();
    }
  }
}
