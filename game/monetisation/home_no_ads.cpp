/*
 * Destroys the badge's object if ads are already removed at start, or when a purchase message
 * arrives and the flag is then set.
 */
#include "game/monetisation/home_no_ads.h"

#include "engine/core/game_object.h"
#include "game/monetisation/ads_manager.h"
#include "game/ui/message_manager.h"

void HomeNoAds::awake() {
  MessageManager::instance().Subscribe(MessageManager::Event::PURCHASE_SUCCESS, this,
                                       &HomeNoAds::checkStatus);
}

void HomeNoAds::onDestroy() {
  MessageManager::instance().Unsubscribe(MessageManager::Event::PURCHASE_SUCCESS, this,
                                         &HomeNoAds::checkStatus);
  // btn_ is empty if start ended early or found no button, so there may be nothing to unsubscribe.
  if (eng::Button* b = btn_.get()) b->onClick.remove(this, &HomeNoAds::onClick);
}

void HomeNoAds::start() {
  if (AdsManager::isAdsRemoved()) {
    gameObject().destroy();
    return;
  }
  btn_.reset(getComponent<eng::Button>());
  if (eng::Button* b = btn_.get()) b->onClick.add(this, &HomeNoAds::onClick);
}

void HomeNoAds::checkStatus() {
  // The message alone is not enough; the stored flag decides.
  if (AdsManager::isAdsRemoved()) gameObject().destroy();
}
