#pragma once
// The ice tool: whatever freezable object the beam's forward ray reaches reacts with its own
// toIce, at the press and at every drag, so a sweep freezes everything it crosses. The beam
// also removes locks. Nothing is remembered between events.
//
// Beam template: "Effects/BeamIce" (a Velk_Laser_new1), set in "Hand/HandICE".
#include "engine/assets/fields.h"
#include "engine/assets/refs.h"
#include "engine/core/object.h"
#include "game/actors/effects/velk_laser_new1.h"
#include "game/tools/hand.h"

class HandIce : public Hand {
 public:
  // Declared alongside the scale tool's; the ice tool does not use them.
  static constexpr float minScale = 0.6f;
  static constexpr float scaleSpeed = 0.4f;

  HandIce() { setHooks(0); }
  static void describe(eng::Fields<HandIce>& f);

  void onPointerDown() override;
  void onDrag() override;
  void onPointerUp() override;

  void updateDir(bool formDown);
  // Casts the forward ray and applies the tool to its first hit.
  void check();

  // Data.
  eng::PrefabRef laserPrefab;
  eng::Ref<eng::GameObject> shootAnchor;
  eng::Ref<eng::GameObject> hand;

  // State.
  eng::Ref<Velk_Laser_new1> laser;

 private:
  void createBeam();
  bool warnedNoBeam_ = false;
};
