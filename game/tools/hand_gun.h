#pragma once
// The gun tool of the shooting scenes: its beam carries a gun at its tip, and the moment the
// beam reaches the armed hero (a ray on "MAN" only, so nothing in between blocks it) he takes
// the gun and starts aiming, and the tool's gesture ends. Not one of the tool-bar kinds.
//
// Beam template "Shoot/BeamGun" (a Velk_Laser_new1 with the gun model at "Hit/Gun"), set in
// "Hand/HandGun".
#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "game/actors/effects/velk_laser_new1.h"
#include "game/tools/hand.h"

class HandGun : public Hand {
 public:
  HandGun() { setHooks(0); }
  static void describe(eng::Fields<HandGun>& f);

  void onPointerDown() override;
  void onDrag() override;
  void onPointerUp() override;

  void checkTouch();
  void updateHandLine();
  void dismissLine();

  // State.
  eng::Ref<Velk_Laser_new1> laser;
};
