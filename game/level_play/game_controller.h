#pragma once
// Runs one attempt at a level: puts the current tool in the hand, forwards the touch
// surface's press, drag and release to it, puts the chosen skin on the hero and the door,
// ends the attempt at the first win or fail, and serves the level's buttons.
#include <string>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/text.h"
#include "game/level_play/base_controller.h"
#include "game/level_play/hand_btn_status.h"
#include "game/level_play/hand_manager.h"

class Hand;

class GameController : public BaseController {
 public:
  // The z of the plane that touches are placed on.
  static constexpr float Depth = 0.0f;

  static void describe(eng::Fields<GameController>& f);

  // The controller created last, while it lives.
  static GameController* Instance() { return instance_.get(); }

  // Creation step and level start.
  void awake() override;
  void start() override;
  void onDestroy() override;

  void changeHand(HandManager::HandType handType);
  // A tool name in any letter case; anything else leaves the current tool.
  void clickChangeHand(const std::string& handStr);

  void onPointerDown();
  void onDrag();
  void onPointerUp();

  // The world point under the pointer on the plane z = Depth.
  static eng::Vec3 getRealTouchPos();
  static eng::Vec3 getTouchPos(bool fromOnDown);

  void onSkipClick();
  void onReplay();
  void onVideoReward(std::string videoFrom);
  // Only the first of the two counts for an attempt.
  void onWin();
  void onFail();
  // Swaps hero and door for the current brush's, while the attempt runs.
  void onManChanged();
  void checkPromotion();
  eng::Routine checkPromotionAfterFirstFrame();
  void onDebugBtnClick();

  // "level" + the index padded to three digits.
  static std::string GetGALevelIndex(int lvelIndex);

  // Data fields.
  std::vector<eng::Ref<HandBtnStatus>> handBtn;
  eng::Ref<eng::GameObject> handDraw;
  eng::Ref<eng::Text> levelTxt;
  eng::Ref<eng::GameObject> SkipAdsIcon;
  eng::Ref<eng::GameObject> hintObj;  // optional
  // Optional: where the tools rest instead of their prefab's place, for a level whose pieces
  // would show through the hand there.
  eng::Ref<eng::GameObject> handRest;

  // The attempt.
  eng::Ref<Hand> hand;
  int bonusCoinCount = 0;
  bool isOver = false;
  int debugClickCount = 0;
  HandManager::HandType currentHandType = HandManager::HandType::MOVE;

  // For the process's whole run.
  static inline bool isNewSkillOpen = false;  // the draw tool: a build switch, off
  static inline bool showHintObj = false;
  static inline bool isBonus = false;
  // Back to the process's start values (tests).
  static void resetStaticsForTests();

 private:
  bool inBonusScene() const;
  static eng::Ref<GameController> instance_;
};
