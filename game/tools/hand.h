#pragma once
// Base of every tool: the hand that floats in the level and fires its beam at the touch
// point. The level controller forwards the touch surface's press, drag and release here.
// Tool prefabs ("Hand/HandMOVE", "Hand/HandSCALE") carry the tool on the root; children
// hold the hand model, the shoot anchor (fingertip) and optionally the animator.
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class Hand : public eng::Component {
 public:
  Hand() { setHooks(0); }
  static void describe(eng::Fields<Hand>& f);

  // Short buzz, then "Shoot" when there is an animator.
  virtual void onPointerDown();
  virtual void onDrag() {}
  // "Idle" when there is an animator.
  virtual void onPointerUp();

  // Optional; triggers "Shoot" and "Idle".
  eng::Ref<eng::Animator> animator;

  // Seconds a put-away beam lingers (fading) before its object goes.
  static constexpr double kBeamLinger = 1.0;
  // Length of the forward ray of the scale and ice tools.
  static constexpr float kForwardRayLength = 100.0f;

 protected:
  // The point on z = 0 under the pointer, read anew at every event.
  static eng::Vec3 touchPos();
  // Every layer but "MONEY": coins never block a beam.
  uint32_t beamMask() const;
  // Turns `hand` so its forward axis points at `point`, world up kept as up.
  static void lookAt(eng::GameObject* hand, eng::Vec3 point);
  // The shoot anchor's position, or the tool's own when the anchor is missing.
  eng::Vec3 anchorPosition(const eng::Ref<eng::GameObject>& anchor) const;
};
