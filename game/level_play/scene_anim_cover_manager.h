#pragma once
// Changes scenes behind a full-screen cover: the cover grows over the old scene ("start"),
// dialogs close, time runs at scale 1 again, the new scene loads, and a frame later the cover
// leaves ("end"). Lives on a persistent object, so it finishes each change in the new scene.
// A request made while a change is under way is dropped.
#include <functional>
#include <string>

#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"

class SceneAnimCoverManager : public eng::Component {
 public:
  SceneAnimCoverManager() { setHooks(0); }
  static void describe(eng::Fields<SceneAnimCoverManager>& f);

  // The live cover manager, or null.
  static SceneAnimCoverManager* Instance() { return instance_.get(); }

  void awake() override;
  void onDestroy() override;

  void LoadScene(const std::string& sceneName);
  // The cover-in clip's last event: the screen is covered.
  void onFadeOutEnd();
  void fadeIn();
  eng::Routine showEnd();
  void onSceneLoaded(const eng::SceneInfo& scene, eng::LoadSceneMode mode);

  eng::Ref<eng::Animator> coverAnim;
  std::string sceneName;
  bool isAnimating = false;
  // Runs once the screen is covered, just before the load; the game leaves it empty.
  std::function<void()> actionBeforeLoadScene;

 private:
  // The load asked for in fadeIn did not happen: uncover over the scene we still have.
  eng::Routine watchLoad(uint64_t request);
  uint64_t loadRequest_ = 0;
  bool covered_ = false;       // the cover-in ended for the request under way
  bool awaitingLoad_ = false;  // a load was asked for and has not arrived
  static eng::Ref<SceneAnimCoverManager> instance_;
};
