/*
 * Plays a rewarded video on click or, failing that, shows one tip saying why not.
 */
#include "game/monetisation/tarn_video_btn.h"

#include "engine/core/game_object.h"
#include "game/monetisation/ads_manager.h"
#include "game/monetisation/no_ads_tips.h"
#include "game/ui/no_internet_tips.h"

void TarnVideoBtn::describe(eng::Fields<TarnVideoBtn>& f) {
  f.field("videoFrom", &TarnVideoBtn::videoFrom);
  f.method("onClick", &TarnVideoBtn::onClick);
}

void TarnVideoBtn::start() {
  btn_.reset(getComponent<eng::Button>());
  if (eng::Button* b = btn_.get()) b->onClick.add(this, &TarnVideoBtn::onClick);
}

void TarnVideoBtn::onDestroy() {
  if (eng::Button* b = btn_.get()) b->onClick.remove(this, &TarnVideoBtn::onClick);
}

void TarnVideoBtn::onClick() {
  AdsManager* ads = AdsManager::Instance();
  // The order matters: a ready video wins, then the offline tip, whose true result ends the chain,
  // and only then the no-video tip. With no tip in the scene the click does nothing.
  if (ads && ads->isRewardVideoReady()) {
    ads->showRewardVideo(videoFrom);
  } else if (NoInternetTips::showIfOffline()) {
  } else if (NoAdsTips* tip = NoAdsTips::Instance()) {
    tip->show();
  }
}
