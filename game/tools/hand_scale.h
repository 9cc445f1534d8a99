#pragma once
// The scale tool: while the finger is down, whatever shrinkable object the beam rests on
// shrinks toward 60 % of its starting width and is held still. The beam also removes locks.
// Shrinking runs late in every frame, whether or not the finger moves.
//
// Beam template: "Effects/BeamParticle" (a Velk_Laser2_new), set in "Hand/HandSCALE".
#include "engine/assets/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/actors/effects/velk_laser2_new.h"
#include "game/tools/hand.h"

class HandScale : public Hand {
 public:
  static constexpr float minScale = 0.6f;
  static constexpr float scaleSpeed = 0.4f;

  HandScale() { setHooks(kLateUpdate); }
  static void describe(eng::Fields<HandScale>& f);

  void lateUpdate() override;
  void onDisable() override;

  void onPointerDown() override;
  void onDrag() override;
  void onPointerUp() override;

  void updateDir(bool fromOnDown);
  void dismissLine();

  // State.
  eng::Ref<Velk_Laser2_new> laser;
  bool inDrag = false;
};
