/*
 * Makes room for the banner strip by raising a rectangle's lower edge and insetting the level
 * camera. start captures the original offset, and updateStatus, run then and after each scene
 * load, works out everything from that capture.
 */
#include "game/monetisation/banner_ui_helper.h"

#include "engine/core/engine.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/monetisation/ads_manager.h"
#include "game/monetisation/at_ads_controller.h"

void BannerUIHelper::describe(eng::Fields<BannerUIHelper>& f) {
  f.field("bannerBG", &BannerUIHelper::bannerBG);
  f.field("levelCamera", &BannerUIHelper::levelCamera);
}

void BannerUIHelper::awake() {
  engine().scenes().sceneLoaded.add(this, &BannerUIHelper::OnLevelFinishedLoading);
}

void BannerUIHelper::onDestroy() {
  engine().scenes().sceneLoaded.remove(this, &BannerUIHelper::OnLevelFinishedLoading);
}

void BannerUIHelper::start() {
  if (auto* rt = getComponent<eng::RectTransform>()) offsetMin = rt->offsetMin();
  inited = true;
  updateStatus();
}

void BannerUIHelper::OnLevelFinishedLoading(const eng::SceneInfo&, eng::LoadSceneMode) {
  updateStatus();
}

float BannerUIHelper::raiseUnits() {
  const float px = static_cast<float>(ATAdsController::bannerHeight(eng::screenHeight(engine())));
  eng::Canvas* canvas = gameObject().getComponentInParent<eng::Canvas>();
  // Without a canvas the scale counts as 1, and a scale of zero falls back to plain pixels. A 160
  // pixel strip at scale 2 gives 80 units.
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  return scale > 0 ? px / scale : px;
}

void BannerUIHelper::updateStatus() {
  if (engine().scenes().activeSceneName() == "Loading") {
    if (eng::GameObject* bg = bannerBG.get()) bg->setActive(false);
    return;
  }
  // A scene load can arrive before start; raising then would build on the zero offset instead of
  // the captured one.
  if (!inited) return;
  AdsManager* ads = AdsManager::Instance();
  const bool enabled = ads && ads->isbannerEnabled();
  if (eng::GameObject* bg = bannerBG.get()) bg->setActive(enabled);
  // Zero puts the edge back where it was captured.
  const float h = enabled ? raiseUnits() : 0;
  if (auto* rt = getComponent<eng::RectTransform>())
    rt->setOffsetMin({offsetMin.x, offsetMin.y + h});
  if (eng::Camera* cam = levelCamera.get()) {
    const int screenH = eng::screenHeight(engine());
    // A fraction of the screen's height: 160 / 1920 is about 0.083.
    cam->bottomInset = enabled && screenH > 0
                           ? static_cast<float>(ATAdsController::bannerHeight(screenH)) /
                                 static_cast<float>(screenH)
                           : 0.0f;
  }
}
