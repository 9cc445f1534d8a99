#pragma once
// Keeps the interface clear of the banner strip: raises its rectangle's lower edge by the
// strip's height, always from the captured layout, after its first activation and after every
// scene load. The strip is sized in screen pixels, so the raise is its pixel height over the
// canvas scale: strip and interface meet at every screen shape. The level's camera, when set,
// is fitted to the screen above the strip, so the raised tool bar covers no more of the level
// than it does without a banner.
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_manager.h"
#include "engine/render/camera.h"

class BannerUIHelper : public eng::Component {
 public:
  BannerUIHelper() { setHooks(0); }
  static void describe(eng::Fields<BannerUIHelper>& f);

  void awake() override;
  void start() override;
  void onDestroy() override;
  void OnLevelFinishedLoading(const eng::SceneInfo& scene, eng::LoadSceneMode mode);
  void updateStatus();
  // The raise in canvas units while banners are on.
  float raiseUnits();

  eng::Ref<eng::GameObject> bannerBG;
  eng::Ref<eng::Camera> levelCamera;
  eng::Vec2 offsetMin{0, 0};
  bool inited = false;
};
