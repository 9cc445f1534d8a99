/*
 * Replaces the active scene. Requests are kept by name until processPending runs, and the new
 * scene is prepared before the old objects are destroyed, so a failed prepare returns with nothing
 * torn down.
 */
#include "engine/core/scene_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {

// A later request replaces one still pending.
void SceneManager::loadScene(const std::string& name) {
  pending_ = name;
}

bool SceneManager::sceneExists(const std::string& name) const {
  return source_ && source_->exists(name);
}

void SceneManager::processPending() {
  if (pending_.empty()) return;
  std::string name;
  // Emptying pending_ first lets a loadScene call made during the load queue another scene.
  name.swap(pending_);
  loadSceneNow(name);
}

bool SceneManager::loadSceneNow(const std::string& name) {
  if (!source_) {
    engine_.reportContentError("scene '" + name + "' could not be loaded: no scene source");
    return false;
  }
  std::string error;
  std::unique_ptr<PreparedScene> prepared = source_->prepare(name, error);
  if (!prepared) {
    engine_.reportContentError("scene '" + name + "' could not be loaded: " + error);
    return false;
  }
  engine_.destroyAllForSceneLoad();
  active_.name = name;
  engine_.beginBuild();
  prepared->build(engine_);
  engine_.endBuild();
  sceneLoaded.raise(active_, LoadSceneMode::Single);
  return true;
}

}  // namespace eng
