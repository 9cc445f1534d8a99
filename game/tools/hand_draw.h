#pragma once
// The draw tool: the finger draws a solid line that cannot pass through objects (its pen
// stops 0.2 in front of whatever it meets) and falls as one body when the finger lifts.
// A line never starts on an object; a press on a lock removes the lock instead.
//
// Beam template "Effects/BeamLine", line template "Hand/Draw/Line"; set in "Hand/HandDRAW".
#include "engine/assets/fields.h"
#include "engine/assets/refs.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"
#include "game/actors/effects/velk_laser_new1.h"
#include "game/tools/draw_obj.h"
#include "game/tools/hand.h"

class HandDraw : public Hand {
 public:
  // How far in front of an obstacle the pen stops.
  static constexpr float kObstacleGap = 0.2f;

  HandDraw() { setHooks(0); }
  static void describe(eng::Fields<HandDraw>& f);

  void onPointerDown() override;
  void onDrag() override;
  void onPointerUp() override;

  // Does the aim ray toward the finger hit anything (coins aside)?
  bool isPointerOnCollider();
  // Removes a lock that is the aim ray's first hit.
  void checkReleaseMan();
  void updateHandLine();
  void dismissLine();

  // Data.
  eng::PrefabRef linePrefab;

  // State.
  eng::Ref<Velk_Laser_new1> laser;
  eng::Vec3 lastPos;
  eng::Ref<DrawObj> currentDrawObj;

 private:
  bool aimHit(eng::RaycastHit& hit) const;
  void startLine();
};
