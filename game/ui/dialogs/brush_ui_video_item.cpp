/*
 * Shows a brush entry that can be earned by watching a reward video. The status field decides both
 * the look and what a click does: wear the brush, request a video, or nothing. The result arrives
 * later through the ads manager's shared event, where the entry recognises its own request by text
 * and moves itself to STATUS_GETED.
 */
#include "game/ui/dialogs/brush_ui_video_item.h"

#include "engine/core/game_object.h"
#include "game/data/pref_manager.h"
#include "game/monetisation/ads_manager.h"
#include "game/monetisation/no_ads_tips.h"
#include "game/ui/dialogs/dialog_unlock_man.h"
#include "game/ui/message_manager.h"
#include "game/ui/no_internet_tips.h"

void BrushUiVideoItem::describe(eng::Fields<BrushUiVideoItem>& f) {
  f.field("select", &BrushUiVideoItem::select);
  f.field("bg", &BrushUiVideoItem::bg);
  f.field("brushShortcut", &BrushUiVideoItem::brushShortcut);
  f.field("adsIcon", &BrushUiVideoItem::adsIcon);
  f.method("onClick", &BrushUiVideoItem::onClick);
}

void BrushUiVideoItem::awake() {
  MessageManager::instance().Subscribe(MessageManager::Event::BRUSH_CHANGE, this,
                                       &BrushUiVideoItem::onBrushChanged);
  if (AdsManager* ads = AdsManager::Instance())
    ads->onRewardVideoComplete.add(this, &BrushUiVideoItem::onVideoReward);
}

void BrushUiVideoItem::onDestroy() {
  MessageManager::instance().Unsubscribe(MessageManager::Event::BRUSH_CHANGE, this,
                                         &BrushUiVideoItem::onBrushChanged);
  if (AdsManager* ads = AdsManager::existing())
    ads->onRewardVideoComplete.remove(this, &BrushUiVideoItem::onVideoReward);
  if (eng::Button* b = btn_.get()) b->onClick.remove(this, &BrushUiVideoItem::onClick);
}

void BrushUiVideoItem::start() {
  // The screen's set-up has to run before init, which reads the ID and status.
  if (!dialog)
    if (auto* d = getComponentInParent<DialogPens>()) d->init();
  init();
}

void BrushUiVideoItem::init() {
  onBrushChanged();
  btn_.reset(getComponent<eng::Button>());
  if (eng::Button* b = btn_.get()) b->onClick.add(this, &BrushUiVideoItem::onClick);
  updateStatus();
}

void BrushUiVideoItem::onBrushChanged() {
  if (eng::GameObject* s = select.get())
    s->setActive(!ID.empty() && PrefManager::getCurrentBrush() == ID);
}

// STATUS_LOCK gives the locked background with neither portrait nor ad icon. STATUS_VIDEO gives
// the open background, portrait and icon, and STATUS_GETED the same without the icon.
void BrushUiVideoItem::updateStatus() {
  DialogPens* d = dialog.get();
  const bool open = status != STATUS_LOCK;
  if (eng::Image* b = bg.get())
    if (d) b->setSprite(open ? d->unlockItemBg.value : d->lockItemBg2.value);
  if (eng::Image* s = brushShortcut.get()) {
    s->gameObject().setActive(open);
    if (open) showManPortrait(s, ID);
  }
  if (eng::GameObject* a = adsIcon.get()) a->setActive(status == STATUS_VIDEO);
}

void BrushUiVideoItem::onClick() {
  if (status == STATUS_GETED) {
    PrefManager::setCurrentBrush(ID);
  } else if (status == STATUS_VIDEO) {
    AdsManager* ads = AdsManager::Instance();
    if (!ads || !ads->isRewardVideoReady()) {
      // The offline tip has priority; the no-ads tip is tried only when showIfOffline returns
      // false.
      if (!NoInternetTips::showIfOffline())
        if (NoAdsTips* tip = NoAdsTips::Instance()) tip->show();
    } else {
      // The prefix plus the ID names this request, and onVideoReward compares against the same
      // text.
      ads->showRewardVideo(videoPrefix + ID);
    }
  }
}

void BrushUiVideoItem::onVideoReward(std::string videoFrom) {
  // The event reaches every subscribed entry, so all but the one whose text matches leave here. An
  // empty ID is refused first, since it would match the bare prefix.
  if (ID.empty() || videoFrom != videoPrefix + ID) return;
  // The unlock is recorded before the brush is put on, so the current brush is already an owned
  // one. The status change then removes the ad icon and makes later clicks simply wear the brush.
  PrefManager::unlockProgressBrush(ID);
  PrefManager::setCurrentBrush(ID);
  status = STATUS_GETED;
  updateStatus();
}
