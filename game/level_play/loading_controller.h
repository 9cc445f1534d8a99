#pragma once
// The loading scene's controller. For now it only leaves for the level of the stored index,
// directly (no cover): the start-up tasks and the compliance gate come later.
#include "engine/assets/fields.h"
#include "game/level_play/base_controller.h"

class LoadingController : public BaseController {
 public:
  LoadingController() { setHooks(0); }
  static void describe(eng::Fields<LoadingController>& f);

  void start() override;
  void startGame();
};
