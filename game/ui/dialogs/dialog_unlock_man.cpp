/*
 * Offers a hero in exchange for a rewarded video and grants it when that video completes. start()
 * gives the video button the tag videoPrefix + manID, and onVideReward() compares the same string
 * to recognise its own video, so manID has to be set before start() runs. A match unlocks and
 * selects the hero, then replaces this dialog with DialogUnlockMan2.
 */
#include "game/ui/dialogs/dialog_unlock_man.h"

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "game/data/pref_manager.h"
#include "game/monetisation/ads_manager.h"
#include "game/ui/dialog_controller.h"
#include "game/ui/dialogs/dialog_unlock_man2.h"

void showManPortrait(eng::Image* img, const std::string& id) {
  if (!img) return;
  auto sprite = img->engine().resources().load<eng::Sprite>("ManUI/" + id);
  if (!sprite) eng::logError("kvt no portrait ManUI/{}", id);
  // A missing portrait is still passed on as null; the picture set before is not kept on purpose.
  img->setSprite(sprite);
}

void DialogUnlockMan::describe(eng::Fields<DialogUnlockMan>& f) {
  f.base<Dialog>();
  f.field("shortcut", &DialogUnlockMan::shortcut);
  f.field("closeBtn2", &DialogUnlockMan::closeBtn2);
  f.field("videoBtn", &DialogUnlockMan::videoBtn);
  f.field("manID", &DialogUnlockMan::manID);
}

void DialogUnlockMan::awake() {
  Dialog::awake();
  if (AdsManager* ads = AdsManager::Instance())
    ads->onRewardVideoComplete.add(this, &DialogUnlockMan::onVideReward);
}

void DialogUnlockMan::onDestroy() {
  if (AdsManager* ads = AdsManager::existing())
    ads->onRewardVideoComplete.remove(this, &DialogUnlockMan::onVideReward);
}

void DialogUnlockMan::start() {
  Dialog::start();
  if (TarnVideoBtn* v = videoBtn.get()) v->videoFrom = videoPrefix + manID;
  showManPortrait(shortcut.get(), manID);
  if (eng::GameObject* c = closeBtn2.get()) c->setActive(false);
  engine().timers().after(
      kCloseDelay,
      [this] {
        if (eng::GameObject* c = closeBtn2.get()) c->setActive(true);
      },
      this);
}

void DialogUnlockMan::onVideReward(std::string videoFrom) {
  // Completions of other videos arrive here too: with manID "7" only "winUnlockMan7" passes. An
  // empty manID is refused, or the bare prefix would match.
  if (manID.empty() || videoFrom != videoPrefix + manID) return;
  // Copied first, because Close() may end this object and manID with it.
  const std::string id = manID;
  PrefManager::unlockProgressBrush(id);
  PrefManager::setCurrentBrush(id);
  Close();
  DialogController* dc = DialogController::instance();
  if (!dc) return;
  Dialog* d = dc->GetDialog(DialogType::unlockMan2, "");
  if (auto* man2 = dynamic_cast<DialogUnlockMan2*>(d)) man2->manID = id;
  dc->ShowDialog(d, DialogShow::OVER_CURRENT);
}
