#pragma once
// The run of six shooting scenes made for recording play. The gun tool hands the armed hero
// his gun; from then on every press and drag aims and every release fires. When the last
// Enemy2 dies and the hero still lives 3 s later, the next scene of the run follows.
// No level number, analytics, ads or dialogs; nothing is stored.
//
// Scenes "ForVideoShoot1" to "ForVideoShoot6" (UI prefab "Video/ShootUI").
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "engine/core/timers.h"
#include "game/level_play/base_controller.h"
#include "game/level_play/hand_btn_status.h"

class Hand;
class ManShoot;

class GameControllerForVideoShoot : public BaseController {
 public:
  static constexpr double kAdvanceDelay = 3.0;
  // Scene numbers in play order.
  static constexpr std::array<int, 6> levels{1, 2, 3, 4, 5, 6};
  // How far the run has gone, for as long as the process lives.
  static inline int32_t levelIndex = 0;

  static void describe(eng::Fields<GameControllerForVideoShoot>& f);

  // The controller created last, while it lives.
  static GameControllerForVideoShoot* Instance() { return instance_.get(); }

  void awake() override;
  void start() override;
  void onDestroy() override;

  void changeHand(std::string handStr);
  void onPointerDown();
  void onDrag();
  void onPointerUp();
  void onReplay();
  void onSkip();
  // Called by every Enemy2 as it dies.
  void onEnemyDead();

  // The scene that follows the current one in the run.
  static std::string nextSceneName();
  static void resetForTests() { levelIndex = 0; }

  std::vector<eng::Ref<HandBtnStatus>> handBtn;
  eng::Ref<Hand> hand;
  eng::Ref<ManShoot> manShoot;

 private:
  bool heroArmed() const;
  bool heroAlive() const;
  void advance();

  eng::TimerHandle advanceTimer_;
  static eng::Ref<GameControllerForVideoShoot> instance_;
};
