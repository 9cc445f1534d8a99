#pragma once
// The win screen and the hub of the reward loop. As it opens it counts the level as passed,
// asks for the level interstitial and fills the progress hero by a tenth; a full bar offers
// that hero. A pointer sweeps a bar of multipliers: the video button pays the base reward
// times the multiplier under it, the next button the base reward; either payout's end loads
// the next level. On the first level the multiplied reward is free and there is no next.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui/dialog.h"

class DialogWin : public Dialog {
 public:
  static constexpr int baseCoinCount = 30;
  static constexpr double manProgressTime = 0.5;
  static constexpr const char* kVideoFrom = "wincoinsmultiplierrv";

  static void describe(eng::Fields<DialogWin>& f);

  void awake() override;
  void start() override;
  void onDestroy() override;

  // Fills the current progress hero; false when every progress hero has been offered.
  bool updateProgressManStatus();
  eng::Routine updateVideoAddNum();
  // Reads the multiplier under the pointer and shows what the video would pay.
  void readPointer();
  void stopMark();
  void onRewardAds();
  void onRewardVideo(std::string videoFrom);
  void onNext();
  static void goNext();
  int rewardCoins() const { return bonusCoinCount + baseCoinCount; }

  std::vector<int> multFactor = {2, 3, 5, 8, 5, 3, 2};
  std::vector<eng::Ref<eng::GameObject>> segmentItems;
  eng::Ref<eng::GameObject> pointer;
  eng::Ref<eng::Animator> pointerAnimator;
  eng::Ref<eng::Button> adsBtn;
  eng::Ref<eng::Button> nextBtn;
  eng::Ref<eng::Text> videoAddNumTxt;
  eng::Ref<eng::Text> baseAddNumTxt;
  eng::Ref<eng::GameObject> adsIcon;
  eng::Ref<eng::Image> manProgressBg;
  eng::Ref<eng::Image> manProgressImg;
  eng::Ref<eng::Text> manProgressTxt;
  eng::Ref<eng::GameObject> secondContentObj;
  int bonusCoinCount = 0;
  bool canUpdateVideoAddNum = true;
  int adsMultFactor = 0;
  bool isFistLevel = false;

 private:
  void pay(int coins);
  void showProgress(float value);
  bool paying_ = false;
};
