/*
 * Presents one tool, chosen by its type, with a matching picture and localized description, and
 * offers a video for it. A finished video with this dialog's tag closes it; the close button comes
 * back after a delay. This class does not grant the tool itself.
 */
#include "game/ui/dialogs/dialog_unlock.h"

#include "engine/core/engine.h"
#include "game/localization/localization_manager.h"
#include "game/monetisation/ads_manager.h"

void DialogUnlock::describe(eng::Fields<DialogUnlock>& f) {
  f.base<Dialog>();
  // The data name "handType" differs from the member's name, so it must be kept if the member is
  // renamed.
  f.field("handType", &DialogUnlock::type);
  f.field("shortcut", &DialogUnlock::shortcut);
  f.field("desc", &DialogUnlock::desc);
  f.field("scaleIcon", &DialogUnlock::scaleIcon);
  f.field("iceIcon", &DialogUnlock::iceIcon);
  f.field("drawIcon", &DialogUnlock::drawIcon);
  f.field("closeBtn", &DialogUnlock::closeBtn);
}

void DialogUnlock::awake() {
  Dialog::awake();
  if (AdsManager* ads = AdsManager::Instance())
    ads->onRewardVideoComplete.add(this, &DialogUnlock::onVideReward);
}

void DialogUnlock::onDestroy() {
  if (AdsManager* ads = AdsManager::existing())
    ads->onRewardVideoComplete.remove(this, &DialogUnlock::onVideReward);
}

void DialogUnlock::start() {
  Dialog::start();
  const eng::Asset<eng::Sprite>* icon = nullptr;
  const char* key = nullptr;
  // The type has to be set before start, as it is read only here. MOVE leaves both pointers null,
  // so the picture and text keep what the layout gave them.
  switch (type) {
    case HandManager::HandType::SCALE:
      icon = &scaleIcon;
      key = "desc_scale";
      break;
    case HandManager::HandType::ICE:
      icon = &iceIcon;
      key = "desc_ice";
      break;
    case HandManager::HandType::DRAW:
      icon = &drawIcon;
      key = "desc_draw";
      break;
    case HandManager::HandType::MOVE:
      break;
  }
  if (icon)
    if (eng::Image* img = shortcut.get()) {
      img->setSprite(icon->value);
      // Must follow setSprite, because the native size is that of the sprite now shown.
      img->setNativeSize();
    }
  if (key)
    if (eng::Text* txt = desc.get())
      txt->setText(LocalizationManager::Instance().getLocalizeString(key));
  // Until the close button shows, the player can only watch the video or wait.
  if (eng::GameObject* btn = closeBtn.get()) btn->setActive(false);
  engine().timers().after(
      kCloseDelay,
      [this] {
        if (eng::GameObject* btn = closeBtn.get()) btn->setActive(true);
      },
      this);
}

void DialogUnlock::onVideReward(std::string videoFrom) {
  if (videoFrom == kVideoFrom) Close();
}
