#pragma once
// The skin screen. Tab 1: ordinary brushes, worn when owned, won by a 500-coin random draw
// among the locked ones (never the VIP "9"); a "skincoin" video pays 300 towards it. Tab 2:
// progress brushes, a video each once their turn has passed. The dialog sets its entries up
// before any entry runs its first frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/assets/refs.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ui/dialog.h"

class BrushUiItem;

class DialogPens : public Dialog {
 public:
  static constexpr int UNLOCK_COIN = 500;
  static constexpr int VIDEO_COIN_ADD = 300;
  static constexpr const char* kVideoFrom = "skincoin";

  static void describe(eng::Fields<DialogPens>& f);

  void awake() override;
  void start() override;
  void onDestroy() override;

  // Runs once; entries call it from their own first frame, so set-up always comes first.
  void init();
  void initProgressBrush();
  bool isBrushUnlocked(const std::string& brushID) const;
  void updateBtnStatus();
  bool isCurrentPageHasLockItem() const;
  void getRandomBrush();
  eng::Routine showRandomAnim(std::vector<BrushUiItem*> candidates);
  eng::Routine showUnlockEffect(BrushUiItem* entry);
  void unlockItem(BrushUiItem* item);
  void onBrushUnlocked();
  void onVideoReward(std::string videoFrom);
  void selectTab(bool selectTab1);
  void selectTab1() { selectTab(true); }
  void selectTab2() { selectTab(false); }

  eng::Ref<eng::Button> randomGetBtn;
  eng::Asset<eng::Sprite> unlockItemBg;
  eng::Asset<eng::Sprite> lockItemBg;
  eng::Asset<eng::Sprite> lockItemBg2;
  eng::Ref<eng::GameObject> group;
  eng::Ref<eng::GameObject> group2;
  eng::PrefabRef unlockEffect;
  eng::Ref<eng::GameObject> raycastBlock;
  eng::Ref<eng::GameObject> tab1Content;
  eng::Ref<eng::GameObject> tab2Content;
  eng::Ref<eng::Image> tab1;
  eng::Ref<eng::Image> tab2;
  eng::Asset<eng::Sprite> tabSelectedImg;
  eng::Asset<eng::Sprite> tabUnselectedImg;
  eng::Ref<eng::Text> tab1Txt;
  eng::Ref<eng::Text> tab2Txt;
  eng::Color tabSelectedColor{1, 1, 1, 1};
  eng::Color tabUnselectedColor{0.4f, 0.3f, 0.25f, 1};
  std::vector<std::string> unlockedBrushes;
  std::vector<std::string> allBrushes;
  bool drawing = false;  // a draw runs; its coins are already spent

 private:
  std::vector<BrushUiItem*> items() const;
  bool inited_ = false;
};
