/*
 * Marks its own game object on awake to outlive scene loads.
 */
#include "game/level_play/dont_destroy.h"

#include "engine/core/game_object.h"

void DontDestroy::awake() {
  gameObject().dontDestroyOnLoad();
}
