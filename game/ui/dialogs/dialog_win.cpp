/*
 * Takes the player from a won level to the next one. start() stores the hero progress and the new
 * level number itself and leaves the visible effects to tweens, timers and the updateVideoAddNum()
 * routine. That routine refreshes adsMultFactor each frame until stopMark() freezes it, so the
 * amount on the button is the amount onRewardVideo() later pays. Both reward paths end in pay(),
 * which accepts one payout and then hands over to goNext().
 */
#include "game/ui/dialogs/dialog_win.h"

#include <cmath>
#include <string>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "game/data/brush_manager.h"
#include "game/data/coin_manager.h"
#include "game/data/pref_manager.h"
#include "game/level_play/level_manager.h"
#include "game/monetisation/ads_manager.h"
#include "game/monetisation/no_ads_tips.h"
#include "game/startup/analytics_imp.h"
#include "game/ui/dialog_controller.h"
#include "game/ui/dialogs/dialog_unlock_man.h"
#include "game/ui/no_internet_tips.h"

namespace {

void setActive(eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get()) g->setActive(on);
}

// A missing picture is logged and returned as null, which updateProgressManStatus() passes on to
// setSprite().
std::shared_ptr<eng::Sprite> loadSprite(eng::Engine& e, const std::string& path) {
  auto sprite = e.resources().load<eng::Sprite>(path);
  if (!sprite) eng::logError("kvt DialogWin: no picture {}", path);
  return sprite;
}

}  // namespace

void DialogWin::describe(eng::Fields<DialogWin>& f) {
  f.base<Dialog>();
  f.field("multFactor", &DialogWin::multFactor);
  f.field("segmentItems", &DialogWin::segmentItems);
  f.field("pointer", &DialogWin::pointer);
  f.field("pointerAnimator", &DialogWin::pointerAnimator);
  f.field("adsBtn", &DialogWin::adsBtn);
  f.field("nextBtn", &DialogWin::nextBtn);
  f.field("videoAddNumTxt", &DialogWin::videoAddNumTxt);
  f.field("baseAddNumTxt", &DialogWin::baseAddNumTxt);
  f.field("adsIcon", &DialogWin::adsIcon);
  f.field("manProgressBg", &DialogWin::manProgressBg);
  f.field("manProgressImg", &DialogWin::manProgressImg);
  f.field("manProgressTxt", &DialogWin::manProgressTxt);
  f.field("secondContentObj", &DialogWin::secondContentObj);
  f.field("bonusCoinCount", &DialogWin::bonusCoinCount);
  f.method("onRewardAds", &DialogWin::onRewardAds);
  f.method("onNext", &DialogWin::onNext);
}

void DialogWin::awake() {
  Dialog::awake();
  if (AdsManager* ads = AdsManager::Instance())
    ads->onRewardVideoComplete.add(this, &DialogWin::onRewardVideo);
}

void DialogWin::onDestroy() {
  if (AdsManager* ads = AdsManager::existing())
    ads->onRewardVideoComplete.remove(this, &DialogWin::onRewardVideo);
}

void DialogWin::start() {
  Dialog::start();
  if (eng::Text* txt = baseAddNumTxt.get()) txt->setText(std::to_string(rewardCoins()));
  double delay = 2.0;
  if (updateProgressManStatus()) {
    setActive(secondContentObj, false);
    engine().timers().after(
        0.5,
        [this] {
          eng::GameObject* second = secondContentObj.get();
          if (!second) return;
          second->setActive(true);
          second->transform().setLocalScale({0, 0, 0});
          // The tween holds a Ref instead of the raw pointer, so a step that runs after the object
          // is destroyed finds null and does nothing.
          eng::Ref<eng::GameObject> ref(second);
          engine().tweens().value(
              0, 1, 0.15,
              [ref](float v) {
                if (eng::GameObject* g = ref.get()) g->transform().setLocalScale({v, v, v});
              },
              this);
        },
        this);
    // The second content appears after 0.5 s, so the next button still comes two seconds behind
    // it.
    delay = 2.5;
  } else if (eng::GameObject* second = secondContentObj.get()) {
    second->setActive(true);
    if (auto* a = second->getComponent<eng::Animator>()) a->setEnabled(true);
  }
  startRoutine("updateVideoAddNum", updateVideoAddNum());
  // Tested before the increment below: level 0 is the first level, where the next button is not
  // switched on and onRewardAds() pays without a video.
  if (PrefManager::getCurrentLevel() != 0) {
    engine().timers().after(
        delay,
        [this] {
          if (eng::Button* b = nextBtn.get()) b->gameObject().setActive(true);
        },
        this);
  } else {
    isFistLevel = true;
    setActive(adsIcon, false);
  }
  // The level counts as passed now, before any coins are paid.
  PrefManager::setCurrentLevel(PrefManager::getCurrentLevel() + 1);
  if (AdsManager* ads = AdsManager::Instance()) ads->showInterstitial("level");
  AnalyticsImp::zhuce();
}

void DialogWin::showProgress(float value) {
  if (eng::Image* img = manProgressImg.get()) img->setFillAmount(value);
  // The percentage is cut, not rounded: 0.456 shows as 45%.
  if (eng::Text* txt = manProgressTxt.get())
    txt->setText(std::to_string(static_cast<int>(value * 100)) + "%");
}

bool DialogWin::updateProgressManStatus() {
  const std::vector<std::string> all = BrushManager::Instance().getAllProgressBrush();
  const int index = PrefManager::getProgressManIndex();
  // An index past the end means that no hero is left to fill. The bar is hidden, and start() then
  // shows the second content at once.
  if (index < 0 || index >= static_cast<int>(all.size())) {
    if (eng::Image* bg = manProgressBg.get()) bg->gameObject().setActive(false);
    return false;
  }
  const std::string id = all[static_cast<size_t>(index)];
  if (eng::Image* bg = manProgressBg.get())
    bg->setSprite(loadSprite(engine(), "ManProgress/JY-" + id));
  if (eng::Image* img = manProgressImg.get())
    img->setSprite(loadSprite(engine(), "ManProgress/JY-" + id + "-2"));
  const float p = PrefManager::getProgressManValue();
  // Each win adds a tenth: 0.3 becomes 0.4, and 0.9 becomes 1.0, which is full.
  float end = std::clamp(p + 0.1f, 0.0f, 1.0f);
  showProgress(p);
  // Repeated float additions need not land exactly on 1, hence the tolerance.
  const bool full = std::fabs(end - 1.0f) < 1e-5f;
  // Stored before the animation, so leaving early loses nothing.
  if (full) {
    // The next win starts the next hero from zero, whether or not the player accepts this one.
    PrefManager::setProgressManValue(0);
    PrefManager::setProgressManIndex(index + 1);
  } else {
    PrefManager::setProgressManValue(end);
  }
  auto& tween = engine().tweens().value(
      p, end, manProgressTime, [this](float v) { showProgress(v); }, this);
  tween.setEase(eng::Ease::Linear);
  if (full) {
    // Captures id by value, because the stored index already points at the next hero.
    tween.onComplete([id] {
      DialogController* dc = DialogController::instance();
      if (!dc) return;
      Dialog* d = dc->GetDialog(DialogType::unlockMan, "");
      if (auto* man = dynamic_cast<DialogUnlockMan*>(d)) man->manID = id;
      dc->ShowDialog(d, DialogShow::OVER_CURRENT);
    });
  }
  return true;
}

void DialogWin::readPointer() {
  if (eng::GameObject* p = pointer.get()) {
    const float x = p->transform().position().x;
    // Only indices present in both lists are used, so lists of unequal length are not read past
    // their end.
    const size_t n = std::min(segmentItems.size(), multFactor.size());
    // Walks from right to left and takes the first segment at or left of the pointer, so
    // segmentItems has to run left to right. With the default factors and segments at x 0, 100 and
    // so on up to 600, a pointer at 350 passes over 600, 500 and 400, stops at 300 and picks 8.
    // Left of every segment, the earlier factor stays.
    for (size_t i = n; i-- > 0;) {
      eng::GameObject* seg = segmentItems[i].get();
      if (seg && x >= seg->transform().position().x) {
        adsMultFactor = multFactor[i];
        break;
      }
    }
  }
  if (eng::Text* t = videoAddNumTxt.get())
    t->setText(std::to_string(adsMultFactor * rewardCoins()));
}

eng::Routine DialogWin::updateVideoAddNum() {
  while (canUpdateVideoAddNum) {
    readPointer();
    co_await eng::nextFrame();
  }
}

void DialogWin::stopMark() {
  canUpdateVideoAddNum = false;
  if (eng::Animator* a = pointerAnimator.get()) a->setEnabled(false);
}

void DialogWin::onRewardAds() {
  if (isFistLevel) {
    stopMark();
    onRewardVideo(kVideoFrom);
    return;
  }
  AdsManager* ads = AdsManager::Instance();
  if (!ads || !ads->isRewardVideoReady()) {
    // Without a ready video the pointer keeps moving, so the player can try again. The offline
    // notice takes the place of the no-video tip.
    if (NoInternetTips::showIfOffline()) return;
    if (NoAdsTips* tip = NoAdsTips::Instance()) tip->show();
    return;
  }
  // Frozen before the video starts, because the payout is computed from adsMultFactor only when
  // the video completes.
  stopMark();
  ads->showRewardVideo(kVideoFrom);
}

void DialogWin::onRewardVideo(std::string videoFrom) {
  // The hero offer opened over this dialog reports through the same event, and its video must not
  // pay coins here.
  if (videoFrom != kVideoFrom) return;
  pay(adsMultFactor * rewardCoins());
}

void DialogWin::onNext() {
  pay(rewardCoins());
}

void DialogWin::pay(int coins) {
  // Both buttons go dead as the first payout starts, so no reward is paid twice.
  if (paying_) return;
  paying_ = true;
  if (eng::Button* b = adsBtn.get()) b->setInteractable(false);
  if (eng::Button* b = nextBtn.get()) b->setInteractable(false);
  if (CoinManager* cm = CoinManager::Instance()) {
    // goNext() is static and the callback captures nothing, so it does not depend on this dialog
    // still existing when the payout ends.
    cm->addCoin(coins, [] { goNext(); });
    return;
  }
  // A scene without the coin payout still pays and moves on, only without the fly-in.
  eng::logError("kvt DialogWin: no coin manager in this scene; paying {} at once", coins);
  PrefManager::setcoin(PrefManager::getcoin() + coins);
  goNext();
}

void DialogWin::goNext() {
  LevelManager::Instance().goToCurrentLevel(true);
}
