/*
 * Shows a video button's loading or ready face and passes its clicks to the ads manager. awake
 * subscribes to the manager's loaded, complete and close callbacks, which refresh the face or
 * count a reward, and onDestroy takes the subscriptions back.
 */
#include "game/monetisation/button_video.h"

#include "engine/core/game_object.h"
#include "game/monetisation/ads_manager.h"

void ButtonVideo::describe(eng::Fields<ButtonVideo>& f) {
  f.base<ButtonBase>();
  f.field("VideoFrom", &ButtonVideo::VideoFrom);
  f.field("loading", &ButtonVideo::loading);
  f.field("content", &ButtonVideo::content);
}

void ButtonVideo::awake() {
  ButtonBase::awake();
  if (AdsManager* ads = AdsManager::Instance()) {
    ads->onRewardVideoLoaded.add(this, &ButtonVideo::onVideoLoaded);
    ads->onRewardVideoComplete.add(this, &ButtonVideo::onVideoReward);
    ads->onRewardVideoClose.add(this, &ButtonVideo::onVideoClosed);
  }
  // Also before the first frame: a dialog that opens this frame must not draw both faces.
  updateStatus();
}

void ButtonVideo::onDestroy() {
  if (AdsManager* ads = AdsManager::existing()) {
    ads->onRewardVideoLoaded.remove(this, &ButtonVideo::onVideoLoaded);
    ads->onRewardVideoComplete.remove(this, &ButtonVideo::onVideoReward);
    ads->onRewardVideoClose.remove(this, &ButtonVideo::onVideoClosed);
  }
  ButtonBase::onDestroy();
}

void ButtonVideo::start() {
  ButtonBase::start();
  updateStatus();
}

void ButtonVideo::updateStatus() {
  AdsManager* ads = AdsManager::Instance();
  // No manager counts as not ready. The two faces are then switched as opposites, so one shows at
  // a time.
  const bool ready = ads && ads->isRewardVideoReady();
  if (eng::GameObject* l = loading.get()) l->setActive(!ready);
  if (eng::GameObject* c = content.get()) c->setActive(ready);
  if (eng::Button* b = btn.get()) b->setInteractable(ready);
}

void ButtonVideo::onVideoLoaded() {
  updateStatus();
}

void ButtonVideo::onVideoClosed(std::string) {
  updateStatus();
}

void ButtonVideo::OnClick() {
  // Sends the placement along; onVideoReward later compares it with the one reported.
  if (AdsManager* ads = AdsManager::Instance()) ads->showRewardVideo(VideoFrom);
}

void ButtonVideo::onVideoReward(std::string from) {
  // Other placements' rewards arrive here too, so only an exact match with this button's VideoFrom
  // counts.
  if (from != VideoFrom) return;
  ++rewardedCount;
  onRewarded();
}
