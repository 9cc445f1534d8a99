#pragma once
// The ice tool: whatever freezable object the beam's forward ray reaches reacts with its own
// toIce, at the press and at every drag, so a sweep freezes everything it crosses. The beam
// also removes locks. Nothing is remembered between events.
//
// Beam template: "Effects/BeamIce" (a Velk_Laser_new1), set in "Hand/HandICE".
#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "game/actors/effects/velk_laser_new1.h"
#include "game/tools/hand.h"

class HandIce : public Hand {
 public:
  HandIce() { setHooks(0); }
  static void describe(eng::Fields<HandIce>& f);

  void onPointerDown() override;
  void onDrag() override;
  void onPointerUp() override;

  void updateDir(bool formDown);
  // Casts the forward ray and applies the tool to its first hit.
  void check();

  // State.
  eng::Ref<Velk_Laser_new1> laser;
};
